#pragma once

#include <cstdint>
#include <vector>

#include "lumetta/imaging/Buffer.h"
#include "lumetta/imaging/DoublerRows.h"
#include "lumetta/imaging/VelaApi.h"

namespace vela::core::processor {

// State and the generic operations shared by every processor: parameter
// checks, the source, the gradient maps and the rows held after
// ProcessRowPair. The picture algorithms belong to the derived processors;
// here they fail.
class CVelaProcessor : public vela::api::processor::IVelaProcessor {
public:
    CVelaProcessor() = default;
    CVelaProcessor(const CVelaProcessor&) = delete;
    CVelaProcessor& operator=(const CVelaProcessor&) = delete;

    bool Init(int inputExponent, int outputExponent, int top, int left, int width, int height,
              unsigned char mode, int sharpness, int noise, int bandFrom, int bandTo) override;
    void Destroy(bool freeMemory) override;
    void Release() override;
    bool GetRow(int outputRow, unsigned char* destination) override;
    bool SetSource(int width, int height, int stride, const unsigned char* bytes) override;
    bool ProcessRowPair(int outputRow) override;
    const unsigned char* ProcessAll() override;
    bool ProcessInto(int outputWidth, int outputHeight, int outputStride, int outputSize,
                     unsigned char* destination) override;
    int GetBorder() const override;
    bool Validate() const override;
    bool ComputeGradients() override;
    void Reset() override;

protected:
    ~CVelaProcessor() override = default;

    // Bytes per output row in the buffers the processor owns (rows padded to
    // a multiple of 4 bytes).
    int OwnStride() const;
    // Source set, and the region with its border inside it.
    bool SourceCoversRegion() const;
    // Sizes the gradient maps for the source (false without a source or
    // memory).
    bool AllocateGradients();
    doubler::PaddedPicture PaddedSource() const;

    bool m_bConfigured = false;
    int m_nBorder = 0;
    int m_nInputExponent = 0;
    int m_nOutputExponent = 0;
    int m_nTop = 0;
    int m_nLeft = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    unsigned char m_byMode = 0;
    int m_nSharpness = 0;
    int m_nNoise = 0;
    int m_nBandFrom = 0;
    int m_nBandTo = 0;
    int m_nBandActive = 0;
    int m_nOutputWidth = 0;
    int m_nOutputHeight = 0;
    int m_nOutputStride = 0;
    std::vector<uint8_t> m_output;
    int m_nFirstRow = -1;
    int m_nLastRow = -1;
    int m_nSourceWidth = 0;
    int m_nSourceHeight = 0;
    int m_nSourceStride = 0;
    const uint8_t* m_pSource = nullptr;
    Buffer<int16_t> m_gradientX;
    Buffer<int16_t> m_gradientY;
    bool m_bGradientsReady = false;
    // Counts changes of configuration and source, so that derived
    // processors know when state they keep for them is stale.
    unsigned m_nGeneration = 0;
};

}  // namespace vela::core::processor
