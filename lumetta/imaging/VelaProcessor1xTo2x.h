#pragma once

#include <memory>

#include "lumetta/imaging/DoublerRows.h"
#include "lumetta/imaging/VelaProcessor.h"

namespace vela::core::processor {

// Edge-directed 2x enlargement: every source pixel becomes a 2 x 2 block
// whose values follow the local edge direction, limited to the range of the
// neighbouring pixels so that edges stay sharp without overshoot.
class CVelaProcessor_1x_To_2x : public CVelaProcessor {
public:
    CVelaProcessor_1x_To_2x() = default;

    bool Init(int inputExponent, int outputExponent, int top, int left, int width, int height,
              unsigned char mode, int sharpness, int noise, int bandFrom, int bandTo) override;
    bool ProcessRowPair(int outputRow) override;
    const unsigned char* ProcessAll() override;
    bool ProcessInto(int outputWidth, int outputHeight, int outputStride, int outputSize,
                     unsigned char* destination) override;
    bool Validate() const override;
    void Reset() override;

    // Threads that share ProcessAll and ProcessInto, taking chunks of rows
    // in turn (1 by default). The process's helper threads get ready here
    // already. Pictures with noise use one thread, so that the
    // random sequence does not depend on the thread count.
    void SetThreadCount(int threads);

protected:
    ~CVelaProcessor_1x_To_2x() override = default;

private:
    // Configuration, source and gradient maps (at least allocated) in place.
    bool ReadyToProcess();
    doubler::DoublerSetup Setup() const;
    doubler::GradientMaps Gradients() const;
    // Doubles every row of the region into the destination.
    bool DoubleAll(unsigned char* destination, int stride);

    int m_nFlatThreshold = 0;
    int m_nEdgeThresholdLow = 0;
    int m_nEdgeThresholdHigh = 0;
    int m_nStrengthLimit = 0;
    bool m_bDoubled = false;
    int m_nThreads = 1;
    // Kept from one ProcessRowPair to the next while configuration and
    // source stay the same.
    std::unique_ptr<doubler::RowDoubler> m_pRowPairs;
    unsigned m_nRowPairsGeneration = 0;
};

}  // namespace vela::core::processor
