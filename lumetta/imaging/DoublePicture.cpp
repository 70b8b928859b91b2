#include "lumetta/imaging/DoublePicture.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lumetta/imaging/Buffer.h"
#include "lumetta/imaging/VelaFactory.h"
#include "lumetta/imaging/VelaProcessor1xTo2x.h"

namespace {

using vela::api::_factory::IFactory;
using vela::api::processor::IVelaProcessor;

int PaddedStride(long long width) {
    return static_cast<int>((width * 3 + 3) & ~3LL);
}

// Copies the source into the middle of a picture `border` pixels larger on
// every side, repeating the outermost pixels and rows outwards.
void BuildPaddedCopy(int width, int height, int stride, const unsigned char* source, int border,
                     int paddedStride, unsigned char* padded) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = source + static_cast<size_t>(y) * stride;
        unsigned char* out = padded + static_cast<size_t>(y + border) * paddedStride;
        std::memcpy(out + 3 * border, in, rowBytes);
        for (int i = 0; i < border; ++i) {
            std::memcpy(out + 3 * i, in, 3);
            std::memcpy(out + 3 * (border + width + i), in + rowBytes - 3, 3);
        }
    }
    const size_t paddedRow = static_cast<size_t>(width + 2 * border) * 3;
    const unsigned char* first = padded + static_cast<size_t>(border) * paddedStride;
    const unsigned char* last = padded + static_cast<size_t>(border + height - 1) * paddedStride;
    for (int i = 0; i < border; ++i) {
        std::memcpy(padded + static_cast<size_t>(i) * paddedStride, first, paddedRow);
        std::memcpy(padded + static_cast<size_t>(border + height + i) * paddedStride, last,
                    paddedRow);
    }
}

}  // namespace

bool DoublePicture(int width, int height, int sourceStride, int sourceSize,
                   const unsigned char* source, int outputWidth, int outputHeight, int outputStride,
                   int outputSize, unsigned char* output) {
    // One thread: a photo is doubled while the camera keeps running, and a
    // burst saves photos from a worker of its own.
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
        sourceStride = PaddedStride(width);
    }
    if (outputStride == 0) {
        outputStride = PaddedStride(outputWidth);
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
    const int paddedStride = PaddedStride(paddedWidth);
    vela::core::Buffer<unsigned char> padded;
    try {
        padded.resize(static_cast<size_t>(paddedStride) * paddedHeight);
    } catch (const std::bad_alloc&) {
        return false;
    }
    BuildPaddedCopy(width, height, sourceStride, source, border, paddedStride, padded.data());

    return processor->SetSource(static_cast<int>(paddedWidth), static_cast<int>(paddedHeight),
                                paddedStride, padded.data()) &&
           processor->ProcessInto(outputWidth, outputHeight, outputStride, outputSize, output);
}
