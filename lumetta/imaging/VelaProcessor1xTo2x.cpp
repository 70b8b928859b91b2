/*
 * Enlarges the region to twice its size by edge-directed doubling. Init runs the base checks and
 * then fixes the output at exactly 2 x the region. It also picks edge thresholds from the
 * difference of the exponents. ProcessRowPair makes two output rows at a time with a RowDoubler.
 * That RowDoubler is kept until m_nGeneration changes. ProcessAll and ProcessInto double the whole
 * region through DoubleAll, into the processor's own buffer or the caller's. Every path first
 * passes ReadyToProcess.
 */
#include "lumetta/imaging/VelaProcessor1xTo2x.h"

#include <algorithm>
#include <new>

#include "lumetta/imaging/DoublerChunks.h"

namespace vela::core::processor {

namespace {

// This margin is needed on each side of the region in the source; SourceCoversRegion checks for
// twice it.
constexpr int kDoublerBorder = 2;
constexpr int kStrengthLimit = 180;

}  // namespace

bool CVelaProcessor_1x_To_2x::Init(int inputExponent, int outputExponent, int top, int left,
                                   int width, int height, unsigned char mode, int sharpness,
                                   int noise, int bandFrom, int bandTo) {
    if (!CVelaProcessor::Init(inputExponent, outputExponent, top, left, width, height, mode,
                              sharpness, noise, bandFrom, bandTo)) {
        return false;
    }
    // The base Init sets the border to 0, so each Init sets it again here.
    m_nBorder = kDoublerBorder;
    // The output is always twice the region; the exponents only tune how
    // readily edges are followed.
    m_bDoubled = true;
    // This replaces the size that the base derived from the exponents. The stride is worked out
    // again because it depends on the width.
    m_nOutputWidth = 2 * width;
    m_nOutputHeight = 2 * height;
    m_nOutputStride = OwnStride();
    m_nStrengthLimit = kStrengthLimit;
    // Exponent differences 0, 1 and 2 give ratios 1, 2 and 4. An output exponent above the input
    // one, or a difference over 2, gives 0 and falls to the default case. For example, (3, 1)
    // gives 4.
    const int ratio = inputExponent >= outputExponent && inputExponent - outputExponent <= 2
                          ? 1 << (inputExponent - outputExponent)
                          : 0;
    switch (ratio) {
        case 1:
            m_nFlatThreshold = 4, m_nEdgeThresholdLow = 20, m_nEdgeThresholdHigh = 27;
            break;
        case 2:
            m_nFlatThreshold = 4, m_nEdgeThresholdLow = 12, m_nEdgeThresholdHigh = 24;
            break;
        case 4:
            m_nFlatThreshold = 2, m_nEdgeThresholdLow = 6, m_nEdgeThresholdHigh = 20;
            break;
        default:
            m_nFlatThreshold = 1, m_nEdgeThresholdLow = 2, m_nEdgeThresholdHigh = 17;
            break;
    }
    return true;
}

bool CVelaProcessor_1x_To_2x::Validate() const {
    return CVelaProcessor::Validate() && m_nBorder == kDoublerBorder && m_bDoubled &&
           m_nOutputWidth == 2 * m_nWidth && m_nOutputHeight == 2 * m_nHeight;
}

void CVelaProcessor_1x_To_2x::Reset() {
    CVelaProcessor::Reset();
    // The RowDoubler was built on the old state, so it is dropped together with that state.
    m_pRowPairs.reset();
    m_nFlatThreshold = m_nEdgeThresholdLow = m_nEdgeThresholdHigh = m_nStrengthLimit = 0;
    m_bDoubled = false;
}

void CVelaProcessor_1x_To_2x::SetThreadCount(int threads) {
    // A count of zero or below is taken as one thread.
    m_nThreads = std::max(1, threads);
    // The helpers get ready now, so that they are running by the time the
    // picture comes.
    doubler::PrepareChunkHelpers(m_nThreads);
}

bool CVelaProcessor_1x_To_2x::ReadyToProcess() {
    // AllocateGradients only sizes the maps and leaves them not ready, so each path still computes
    // the gradients before use.
    return Validate() && SourceCoversRegion() && (m_bGradientsReady || AllocateGradients());
}

doubler::DoublerSetup CVelaProcessor_1x_To_2x::Setup() const {
    doubler::DoublerSetup setup;
    setup.border = m_nBorder;
    setup.top = m_nTop;
    setup.left = m_nLeft;
    setup.width = m_nWidth;
    setup.height = m_nHeight;
    // The band is given in percent of the region's width; both 0 means all.
    setup.bandBegin = 0;
    setup.bandEnd = m_nWidth;
    if (m_nBandActive) {
        // With width 200, from 25 and to 75, the band covers columns 50 up to 150.
        setup.bandBegin = static_cast<int>(static_cast<long long>(m_nWidth) * m_nBandFrom / 100);
        setup.bandEnd = static_cast<int>(static_cast<long long>(m_nWidth) * m_nBandTo / 100);
    }
    setup.mode = m_byMode;
    setup.sharpness = m_nSharpness;
    setup.noise = m_nNoise;
    setup.thresholds = {m_nFlatThreshold, m_nEdgeThresholdLow, m_nEdgeThresholdHigh,
                        m_nStrengthLimit};
    return setup;
}

doubler::GradientMaps CVelaProcessor_1x_To_2x::Gradients() const {
    // The row length is width - 1, matching how AllocateGradients sized the maps.
    return {m_gradientX.data(), m_gradientY.data(), m_nSourceWidth - 1};
}

bool CVelaProcessor_1x_To_2x::DoubleAll(unsigned char* destination, int stride) {
    // With noise the random sequence follows the rows, so the rows stay on
    // one thread.
    const int threads = m_nNoise > 0 ? 1 : m_nThreads;
    // The third argument asks for the gradients to be computed when they are not ready. Once that
    // succeeds they stay valid for later calls with the same source.
    if (!doubler::DoubleInChunks(PaddedSource(), m_gradientX.data(), m_gradientY.data(),
                                 !m_bGradientsReady, Setup(), destination, stride, threads)) {
        return false;
    }
    m_bGradientsReady = true;
    return true;
}

bool CVelaProcessor_1x_To_2x::ProcessRowPair(int outputRow) {
    // Output rows 2k and 2k + 1 both come from source row k, so only even rows start a pair. The
    // gradients are finished for the whole source before the first pair.
    if (outputRow < 0 || outputRow % 2 != 0 || outputRow >= m_nOutputHeight || !ReadyToProcess() ||
        (!m_bGradientsReady && !ComputeGradients())) {
        return false;
    }
    try {
        m_output.resize(static_cast<size_t>(2) * m_nOutputStride);
        // Init, SetSource and Reset each bump the generation, so after any of them the RowDoubler
        // is rebuilt.
        if (!m_pRowPairs || m_nRowPairsGeneration != m_nGeneration) {
            m_pRowPairs =
                std::make_unique<doubler::RowDoubler>(PaddedSource(), Gradients(), Setup());
            m_nRowPairsGeneration = m_nGeneration;
        }
        m_pRowPairs->Double(outputRow / 2, outputRow / 2 + 1, m_output.data(), m_nOutputStride);
    } catch (const std::bad_alloc&) {
        // After a failure no rows are held, so GetRow cannot hand out a pair that was only half
        // made.
        m_nFirstRow = m_nLastRow = -1;
        return false;
    }
    m_nFirstRow = outputRow;
    m_nLastRow = outputRow + 1;
    return true;
}

const unsigned char* CVelaProcessor_1x_To_2x::ProcessAll() {
    if (!ReadyToProcess()) {
        return nullptr;
    }
    try {
        m_output.resize(static_cast<size_t>(m_nOutputStride) * m_nOutputHeight);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The buffer now holds the whole picture instead of a pair, so GetRow is turned off.
    m_nFirstRow = m_nLastRow = -1;
    if (!DoubleAll(m_output.data(), m_nOutputStride)) {
        return nullptr;
    }
    return m_output.data();
}

bool CVelaProcessor_1x_To_2x::ProcessInto(int outputWidth, int outputHeight, int outputStride,
                                          int outputSize, unsigned char* destination) {
    // The destination must be exactly the doubled region, with rows long
    // enough for it, and large enough for every row.
    if (destination == nullptr || outputWidth != m_nOutputWidth ||
        outputHeight != m_nOutputHeight || outputStride < 3LL * outputWidth || outputSize < 0 ||
        static_cast<long long>(outputHeight) * outputStride > outputSize || !ReadyToProcess()) {
        return false;
    }
    return DoubleAll(destination, outputStride);
}

}  // namespace vela::core::processor
