/*
 * Keeps the state shared by the processors: a checked region and its parameters, a caller-owned
 * source picture, two gradient maps, and output rows held for GetRow. Init checks every parameter
 * and stores the region. On rejection it resets the whole object. SetSource only records the
 * picture and marks the gradients stale. ComputeGradients sizes and fills the maps. Init,
 * SetSource and Reset each bump m_nGeneration, so derived processors can tell when anything they
 * built from this state is out of date. In this class the three Process methods only fail.
 */
#include "lumetta/imaging/VelaProcessor.h"

#include <cstring>
#include <new>

#include "lumetta/imaging/DoublerRows.h"
#include "platform/dshow/Dib.h"

namespace vela::core::processor {

namespace {

// Larger scale exponents would overflow the size arithmetic.
constexpr int kMaxExponent = 8;
// Largest picture side, in pixels, in and out.
constexpr long long kMaxSide = 1 << 20;

}  // namespace

// Every rejection goes through Reset, so a failed call does not leave an earlier configuration in
// place.
bool CVelaProcessor::Init(int inputExponent, int outputExponent, int top, int left, int width,
                          int height, unsigned char mode, int sharpness, int noise, int bandFrom,
                          int bandTo) {
    if (inputExponent < 1 || outputExponent < 0 || inputExponent > kMaxExponent ||
        outputExponent > kMaxExponent || top < 0 || left < 0 || width < 1 || height < 1 ||
        sharpness < 0 || sharpness > 10 || noise < 0 || noise > 10 || bandFrom < 0 ||
        bandFrom > 100 || bandTo < 0 || bandTo > 100) {
        Reset();
        return false;
    }
    // The output side is the side x 2^inputExponent / 2^outputExponent. Width 100 with exponents
    // (1, 0) gives 200. Width 3 with (1, 3) gives 6 >> 3 = 0, which is then rejected. The sum is
    // done in long long, so an int width shifted by up to 8 bits cannot overflow.
    const long long outputWidth =
        (static_cast<long long>(width) << inputExponent) >> outputExponent;
    const long long outputHeight =
        (static_cast<long long>(height) << inputExponent) >> outputExponent;
    if (width > kMaxSide || height > kMaxSide || outputWidth < 1 || outputHeight < 1 ||
        outputWidth > kMaxSide || outputHeight > kMaxSide ||
        static_cast<long long>(left) + width > kMaxSide ||
        static_cast<long long>(top) + height > kMaxSide) {
        Reset();
        return false;
    }
    m_nInputExponent = inputExponent;
    m_nOutputExponent = outputExponent;
    m_nTop = top;
    m_nLeft = left;
    m_nWidth = width;
    m_nHeight = height;
    // Right and bottom are exclusive ends. They fit in int because the check above bounds left +
    // width and top + height by 2^20.
    m_nRight = left + width;
    m_nBottom = top + height;
    m_byMode = mode;
    m_nSharpness = sharpness;
    m_nNoise = noise;
    m_nBandFrom = bandFrom;
    m_nBandTo = bandTo;
    // The band counts as off only when both bounds are 0.
    m_nBandActive = (bandFrom != 0 || bandTo != 0) ? 1 : 0;
    m_nOutputWidth = static_cast<int>(outputWidth);
    m_nOutputHeight = static_cast<int>(outputHeight);
    // OwnStride reads m_nOutputWidth, so this must come after that width is set.
    m_nOutputStride = OwnStride();
    // Held rows have the old size, so they are dropped and GetRow fails until new rows are made.
    m_output.clear();
    m_nFirstRow = m_nLastRow = -1;
    m_bConfigured = true;
    ++m_nGeneration;
    return true;
}

void CVelaProcessor::Destroy(bool freeMemory) {
    Reset();
    if (freeMemory) {
        // clear() alone keeps the capacity; swapping with an empty buffer returns the storage.
        std::vector<uint8_t>().swap(m_output);
        Buffer<int16_t>().swap(m_gradientX);
        Buffer<int16_t>().swap(m_gradientY);
    }
}

void CVelaProcessor::Release() {
    // Delete this is the only way to end the object, because its destructor is protected.
    Destroy(true);
    delete this;
}

bool CVelaProcessor::GetRow(int outputRow, unsigned char* destination) {
    if (destination == nullptr || m_nFirstRow < 0 || outputRow < m_nFirstRow ||
        outputRow > m_nLastRow) {
        return false;
    }
    // Held rows sit one stride apart, starting at m_nFirstRow. Only width x 3 bytes are copied, so
    // the row padding is never written to the caller.
    const size_t offset = static_cast<size_t>(outputRow - m_nFirstRow) * m_nOutputStride;
    std::memcpy(destination, m_output.data() + offset, static_cast<size_t>(m_nOutputWidth) * 3);
    return true;
}

bool CVelaProcessor::SetSource(int width, int height, int stride, const unsigned char* bytes) {
    // A stride shorter than a row would make rows overlap and reads run past
    // the last row.
    if (width <= 0 || height <= 0 || stride <= 0 || bytes == nullptr ||
        static_cast<long long>(width) * 3 > stride) {
        return false;
    }
    m_nSourceWidth = width;
    m_nSourceHeight = height;
    m_nSourceStride = stride;
    m_pSource = bytes;
    // Gradients of an earlier picture no longer match; the maps are kept but marked not ready.
    m_bGradientsReady = false;
    m_nFirstRow = m_nLastRow = -1;
    ++m_nGeneration;
    return true;
}

bool CVelaProcessor::ProcessRowPair(int) {
    return false;
}

const unsigned char* CVelaProcessor::ProcessAll() {
    return nullptr;
}

bool CVelaProcessor::ProcessInto(int, int, int, int, unsigned char*) {
    return false;
}

int CVelaProcessor::GetBorder() const {
    return m_nBorder;
}

bool CVelaProcessor::Validate() const {
    return m_bConfigured && m_nInputExponent >= 1 && m_nOutputExponent >= 0 && m_nTop >= 0 &&
           m_nLeft >= 0 && m_nWidth >= 1 && m_nHeight >= 1 && m_nRight == m_nLeft + m_nWidth &&
           m_nBottom == m_nTop + m_nHeight && m_nSharpness >= 0 && m_nSharpness <= 10 &&
           m_nNoise >= 0 && m_nNoise <= 10 && m_nBandFrom >= 0 && m_nBandFrom <= 100 &&
           m_nBandTo >= 0 && m_nBandTo <= 100 && m_nBorder >= 0;
}

// The maps are sized first and filled over every source row, with scratch that lives only for this
// call. If the scratch cannot be had, the maps stay sized but not ready.
bool CVelaProcessor::ComputeGradients() {
    if (!AllocateGradients()) {
        return false;
    }
    try {
        Buffer<int16_t> scratch(doubler::GradientScratchSize(PaddedSource()));
        doubler::ComputeGradientMaps(PaddedSource(), 0, m_nSourceHeight - 1, m_gradientX.data(),
                                     m_gradientY.data(), scratch.data());
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_bGradientsReady = true;
    return true;
}

bool CVelaProcessor::AllocateGradients() {
    if (m_pSource == nullptr || m_nSourceWidth < 2 || m_nSourceHeight < 2) {
        return false;
    }
    // There is one cell per step between neighbouring pixels on each axis, so a 4 x 3 source has 3
    // x 2 = 6 cells. That is why at least 2 x 2 pixels are needed.
    const size_t cells = static_cast<size_t>(m_nSourceWidth - 1) * (m_nSourceHeight - 1);
    try {
        m_gradientX.resize(cells);
        m_gradientY.resize(cells);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

doubler::PaddedPicture CVelaProcessor::PaddedSource() const {
    return {m_pSource, m_nSourceWidth, m_nSourceHeight, m_nSourceStride};
}

void CVelaProcessor::Reset() {
    m_bConfigured = false;
    m_nBorder = 0;
    m_nInputExponent = m_nOutputExponent = 0;
    m_nTop = m_nLeft = m_nWidth = m_nHeight = m_nRight = m_nBottom = 0;
    m_byMode = 0;
    m_nSharpness = m_nNoise = 0;
    m_nBandFrom = m_nBandTo = m_nBandActive = 0;
    m_nOutputWidth = m_nOutputHeight = m_nOutputStride = 0;
    // clear() keeps the capacity for reuse; Destroy(true) is the call that frees it.
    m_output.clear();
    m_nFirstRow = m_nLastRow = -1;
    m_nSourceWidth = m_nSourceHeight = m_nSourceStride = 0;
    m_pSource = nullptr;
    m_gradientX.clear();
    m_gradientY.clear();
    m_bGradientsReady = false;
    ++m_nGeneration;
}

int CVelaProcessor::OwnStride() const {
    return static_cast<int>(dib::DibStride(m_nOutputWidth));
}

bool CVelaProcessor::SourceCoversRegion() const {
    // The region needs a border-wide margin on both sides of it. With right = 100 and border 2,
    // the source must be at least 104 pixels wide.
    return m_pSource != nullptr &&
           static_cast<long long>(m_nRight) + 2LL * m_nBorder <= m_nSourceWidth &&
           static_cast<long long>(m_nBottom) + 2LL * m_nBorder <= m_nSourceHeight;
}

}  // namespace vela::core::processor
