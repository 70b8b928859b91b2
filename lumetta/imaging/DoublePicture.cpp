/*
 * Doubles a 24-bit picture: it checks the caller's sizes, creates a doubling processor through the
 * factory, and feeds it a copy of the source grown by the processor's border on every side.
 * DoublePicture is the one-thread form of DoublePictureInBands. PaddedCopy builds the grown copy.
 * Its row bands go out through an atomic counter to the calling thread and to any pool workers the
 * lease lends. The top and bottom border rows are filled only after the lease has ended. The
 * padded buffer stays alive through both SetSource and ProcessInto.
 */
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
        : m_nWidth(width),
          m_nHeight(height),
          m_nStride(stride),
          m_pSource(source),
          m_nBorder(border),
          m_nPaddedStride(paddedStride),
          m_pPadded(padded) {}

    void Build(int threads) {
        {
            // Asks for threads - 1 helpers; with one thread the caller copies every band alone.
            // Ending this block ends the lease, which waits for helpers to finish the bands they
            // took, so every side-padded row is complete before the loop below copies rows out of
            // it.
            vela::core::doubler::WorkerPool::Lease lease(threads - 1);
            lease.Open(*this);
            Run(0);
        }
        // A full padded row, borders included: with width 4 and border 2, that is 8 pixels or 24
        // bytes.
        const size_t paddedRow = static_cast<size_t>(m_nWidth + 2 * m_nBorder) * 3;
        const unsigned char* first = m_pPadded + static_cast<size_t>(m_nBorder) * m_nPaddedStride;
        const unsigned char* last =
            m_pPadded + static_cast<size_t>(m_nBorder + m_nHeight - 1) * m_nPaddedStride;
        // Each top border row repeats the first padded source row, and each bottom border row the
        // last one, so the corners repeat the corner pixels.
        for (int i = 0; i < m_nBorder; ++i) {
            std::memcpy(m_pPadded + static_cast<size_t>(i) * m_nPaddedStride, first, paddedRow);
            std::memcpy(
                m_pPadded + static_cast<size_t>(m_nBorder + m_nHeight + i) * m_nPaddedStride, last,
                paddedRow);
        }
    }

    void Run(int) override {
        for (int band; (band = m_nNextRow.fetch_add(1, std::memory_order_relaxed)) < kBands;) {
            // Band bounds are taken in 64 bits and split the rows as evenly as integer division
            // allows: height 100 gives bands 0..12, 12..25 and so on up to 87..100.
            CopyRows(static_cast<int>(static_cast<long long>(m_nHeight) * band / kBands),
                     static_cast<int>(static_cast<long long>(m_nHeight) * (band + 1) / kBands));
        }
    }

private:
    static constexpr int kBands = 8;

    void CopyRows(int firstRow, int endRow) const {
        const size_t rowBytes = static_cast<size_t>(m_nWidth) * 3;
        for (int y = firstRow; y < endRow; ++y) {
            const unsigned char* in = m_pSource + static_cast<size_t>(y) * m_nStride;
            unsigned char* out = m_pPadded + static_cast<size_t>(y + m_nBorder) * m_nPaddedStride;
            // The row goes in 3 x border bytes from the left. Its first pixel is then repeated
            // border times on the left and its last pixel border times on the right. With width 4
            // and border 2, bytes 0..5 hold pixel 0 twice, bytes 6..17 the row and bytes 18..23
            // pixel 3 twice.
            std::memcpy(out + 3 * m_nBorder, in, rowBytes);
            for (int i = 0; i < m_nBorder; ++i) {
                std::memcpy(out + 3 * i, in, 3);
                std::memcpy(out + 3 * (m_nBorder + m_nWidth + i), in + rowBytes - 3, 3);
            }
        }
    }

    int m_nWidth, m_nHeight, m_nStride;
    const unsigned char* m_pSource;
    int m_nBorder, m_nPaddedStride;
    unsigned char* m_pPadded;
    std::atomic<int> m_nNextRow = 0;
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

    // nothrow new turns lack of memory into a false return, as the header promises, instead of an
    // exception.
    std::unique_ptr<IFactory, vela::api::ReleaseDeleter> factory(
        new (std::nothrow) vela::core::_factory::CFactory());
    if (!factory) {
        return false;
    }
    std::unique_ptr<IVelaProcessor, vela::api::ReleaseDeleter> processor(factory->Create(1, 2));
    if (!processor || !processor->Init(1, 0, 0, 0, width, height, 0, 4, 0, 0, 0)) {
        return false;
    }
    // Only this processor type takes a thread count; any other processor the factory returns runs
    // with its own setting.
    if (auto* doubler =
            dynamic_cast<vela::core::processor::CVelaProcessor_1x_To_2x*>(processor.get())) {
        doubler->SetThreadCount(threads);
    }

    // The padded picture has the border on all four sides, and its rows are rounded up to the DIB
    // stride: width 640 with border 2 gives 644 pixels, or 1932 bytes per row.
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

    // && runs ProcessInto only after SetSource succeeds, and both run while padded is still alive.
    return processor->SetSource(static_cast<int>(paddedWidth), static_cast<int>(paddedHeight),
                                paddedStride, padded.data()) &&
           processor->ProcessInto(outputWidth, outputHeight, outputStride, outputSize, output);
}
