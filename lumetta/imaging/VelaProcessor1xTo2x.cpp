#include "lumetta/imaging/VelaProcessor1xTo2x.h"

#include <algorithm>
#include <new>
#include <thread>
#include <vector>

#include "lumetta/imaging/DoublerRows.h"

namespace vela::core::processor {

namespace {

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
    m_nBorder = kDoublerBorder;
    // The output is always twice the region; the exponents only tune how
    // readily edges are followed.
    m_bDoubled = true;
    m_nOutputWidth = 2 * width;
    m_nOutputHeight = 2 * height;
    m_nOutputStride = OwnStride();
    m_nStrengthLimit = kStrengthLimit;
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
    m_nFlatThreshold = m_nEdgeThresholdLow = m_nEdgeThresholdHigh = m_nStrengthLimit = 0;
    m_bDoubled = false;
}

void CVelaProcessor_1x_To_2x::SetThreadCount(int threads) {
    m_nThreads = std::max(1, threads);
}

bool CVelaProcessor_1x_To_2x::ReadyToProcess() {
    if (!Validate() || !SourceCoversRegion()) {
        return false;
    }
    return m_bGradientsReady || ComputeGradients();
}

namespace {

doubler::DoublerSetup MakeSetup(int border, int top, int left, int width, int height, int mode,
                                int sharpness, int noise, int bandFrom, int bandTo,
                                const doubler::Thresholds& thresholds) {
    doubler::DoublerSetup setup;
    setup.border = border;
    setup.top = top;
    setup.left = left;
    setup.width = width;
    setup.height = height;
    // The band is given in percent of the region's width; both 0 means all.
    setup.bandBegin = 0;
    setup.bandEnd = width;
    if (bandFrom != 0 || bandTo != 0) {
        setup.bandBegin = static_cast<int>(static_cast<long long>(width) * bandFrom / 100);
        setup.bandEnd = static_cast<int>(static_cast<long long>(width) * bandTo / 100);
    }
    setup.mode = mode;
    setup.sharpness = sharpness;
    setup.noise = noise;
    setup.thresholds = thresholds;
    return setup;
}

}  // namespace

bool CVelaProcessor_1x_To_2x::DoubleAll(unsigned char* destination, int stride) {
    const doubler::PaddedPicture source{m_pSource, m_nSourceWidth, m_nSourceHeight,
                                        m_nSourceStride};
    const doubler::GradientMaps gradients{m_gradientX.data(), m_gradientY.data(),
                                          m_nSourceWidth - 1};
    const doubler::DoublerSetup setup = MakeSetup(
        m_nBorder, m_nTop, m_nLeft, m_nWidth, m_nHeight, m_byMode, m_nSharpness, m_nNoise,
        m_nBandFrom, m_nBandTo,
        {m_nFlatThreshold, m_nEdgeThresholdLow, m_nEdgeThresholdHigh, m_nStrengthLimit});
    const int threads = m_nNoise > 0 ? 1 : std::min(m_nThreads, m_nHeight);
    try {
        std::vector<doubler::RowDoubler> doublers;
        doublers.reserve(threads);
        for (int i = 0; i < threads; ++i) {
            doublers.emplace_back(source, gradients, setup);
        }
        auto band = [&](int i) {
            const int first = static_cast<int>(static_cast<long long>(m_nHeight) * i / threads);
            const int end = static_cast<int>(static_cast<long long>(m_nHeight) * (i + 1) / threads);
            doublers[i].Double(first, end, destination + static_cast<size_t>(2 * first) * stride,
                               stride);
        };
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);
        for (int i = 1; i < threads; ++i) {
            workers.emplace_back(band, i);
        }
        band(0);
        for (std::thread& worker : workers) {
            worker.join();
        }
    } catch (const std::exception&) {
        // Out of memory, or no thread could be started.
        return false;
    }
    return true;
}

bool CVelaProcessor_1x_To_2x::ProcessRowPair(int outputRow) {
    if (outputRow < 0 || outputRow % 2 != 0 || outputRow >= m_nOutputHeight ||
        !ReadyToProcess()) {
        return false;
    }
    try {
        m_output.resize(static_cast<size_t>(2) * m_nOutputStride);
        const doubler::PaddedPicture source{m_pSource, m_nSourceWidth, m_nSourceHeight,
                                            m_nSourceStride};
        const doubler::GradientMaps gradients{m_gradientX.data(), m_gradientY.data(),
                                              m_nSourceWidth - 1};
        doubler::RowDoubler rows(
            source, gradients,
            MakeSetup(m_nBorder, m_nTop, m_nLeft, m_nWidth, m_nHeight, m_byMode, m_nSharpness,
                      m_nNoise, m_nBandFrom, m_nBandTo,
                      {m_nFlatThreshold, m_nEdgeThresholdLow, m_nEdgeThresholdHigh,
                       m_nStrengthLimit}));
        rows.Double(outputRow / 2, outputRow / 2 + 1, m_output.data(), m_nOutputStride);
    } catch (const std::bad_alloc&) {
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
