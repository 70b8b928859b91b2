#include "lumetta/imaging/DoublePicture.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lumetta/imaging/Buffer.h"
#include "lumetta/imaging/VelaFactory.h"
#include "lumetta/imaging/VelaProcessor1xTo2x.h"
#include "lumetta/imaging/WorkerPool.h"
#include "platform/dshow/Dib.h"

namespace {

using vela::api::_factory::IFactory;
using vela::api::processor::IVelaProcessor;

// Copies the source into the middle of a picture `border` pixels larger on
// every side, repeating the outermost pixels and rows outwards. The rows
// are copied in bands, shared with pool workers where the picture is
// doubled on several threads: the copy is the one step before the doubling
// that would otherwise leave them idle.
class PaddedCopy final : public vela::core::doubler::PoolTask {
public:
    PaddedCopy(int width, int height, int stride, const unsigned char* source, int border,
               int paddedStride, unsigned char* padded)
        : width_(width),
          height_(height),
          stride_(stride),
          source_(source),
          border_(border),
          paddedStride_(paddedStride),
          padded_(padded) {}

    void Build(int threads) {
        {
            vela::core::doubler::WorkerPool::Lease lease(threads - 1);
            lease.Open(*this);
            Run(0);
        }
        const size_t paddedRow = static_cast<size_t>(width_ + 2 * border_) * 3;
        const unsigned char* first = padded_ + static_cast<size_t>(border_) * paddedStride_;
        const unsigned char* last =
            padded_ + static_cast<size_t>(border_ + height_ - 1) * paddedStride_;
        for (int i = 0; i < border_; ++i) {
            std::memcpy(padded_ + static_cast<size_t>(i) * paddedStride_, first, paddedRow);
            std::memcpy(padded_ + static_cast<size_t>(border_ + height_ + i) * paddedStride_, last,
                        paddedRow);
        }
    }

    void Run(int) override {
        for (int band; (band = next_.fetch_add(1, std::memory_order_relaxed)) < kBands;) {
            CopyRows(static_cast<int>(static_cast<long long>(height_) * band / kBands),
                     static_cast<int>(static_cast<long long>(height_) * (band + 1) / kBands));
        }
    }

private:
    static constexpr int kBands = 8;

    void CopyRows(int firstRow, int endRow) const {
        const size_t rowBytes = static_cast<size_t>(width_) * 3;
        for (int y = firstRow; y < endRow; ++y) {
            const unsigned char* in = source_ + static_cast<size_t>(y) * stride_;
            unsigned char* out = padded_ + static_cast<size_t>(y + border_) * paddedStride_;
            std::memcpy(out + 3 * border_, in, rowBytes);
            for (int i = 0; i < border_; ++i) {
                std::memcpy(out + 3 * i, in, 3);
                std::memcpy(out + 3 * (border_ + width_ + i), in + rowBytes - 3, 3);
            }
        }
    }

    int width_, height_, stride_;
    const unsigned char* source_;
    int border_, paddedStride_;
    unsigned char* padded_;
    std::atomic<int> next_ = 0;
};

}  // namespace

bool DoublePicture(int width, int height, int sourceStride, int sourceSize,
                   const unsigned char* source, int outputWidth, int outputHeight, int outputStride,
                   int outputSize, unsigned char* output) {
    // One thread: the camera keeps running while a picture is doubled, so a
    // caller asks for bands only where a core is left for it.
    return DoublePictureInBands(width, height, sourceStride, sourceSize, source, outputWidth,
                                outputHeight, outputStride, outputSize, output, 1);
}

bool DoublePictureInBands(int width, int height, int sourceStride, int sourceSize,
                          const unsigned char* source, int outputWidth, int outputHeight,
                          int outputStride, int outputSize, unsigned char* output, int threads) {
    if (width <= 0 || height <= 0 || outputWidth <= 0 || outputHeight <= 0 || sourceSize <= 0 ||
        outputSize <= 0 || sourceStride < 0 || outputStride < 0 || source == nullptr ||
        output == nullptr) {
        return false;
    }
    if (sourceStride == 0) {
        sourceStride = static_cast<int>(dib::DibStride(width));
    }
    if (outputStride == 0) {
        outputStride = static_cast<int>(dib::DibStride(outputWidth));
    }
    // Rows shorter than their pixels would overlap and let reads run past
    // the buffer, so they are refused as well as buffers that are too small.
    if (static_cast<long long>(sourceStride) < 3LL * width ||
        static_cast<long long>(height) * sourceStride > sourceSize ||
        static_cast<long long>(outputStride) < 3LL * outputWidth ||
        static_cast<long long>(outputHeight) * outputStride > outputSize) {
        return false;
    }

    std::unique_ptr<IFactory, vela::api::ReleaseDeleter> factory(
        new (std::nothrow) vela::core::_factory::CFactory());
    if (!factory) {
        return false;
    }
    std::unique_ptr<IVelaProcessor, vela::api::ReleaseDeleter> processor(factory->Create(1, 2));
    if (!processor || !processor->Init(1, 0, 0, 0, width, height, 0, 4, 0, 0, 0)) {
        return false;
    }
    if (auto* doubler =
            dynamic_cast<vela::core::processor::CVelaProcessor_1x_To_2x*>(processor.get())) {
        doubler->SetThreadCount(threads);
    }

    const int border = processor->GetBorder();
    const long long paddedWidth = static_cast<long long>(width) + 2 * border;
    const long long paddedHeight = static_cast<long long>(height) + 2 * border;
    const int paddedStride = static_cast<int>(dib::DibStride(paddedWidth));
    vela::core::Buffer<unsigned char> padded;
    try {
        padded.resize(static_cast<size_t>(paddedStride) * paddedHeight);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PaddedCopy(width, height, sourceStride, source, border, paddedStride, padded.data())
        .Build(threads);

    return processor->SetSource(static_cast<int>(paddedWidth), static_cast<int>(paddedHeight),
                                paddedStride, padded.data()) &&
           processor->ProcessInto(outputWidth, outputHeight, outputStride, outputSize, output);
}
