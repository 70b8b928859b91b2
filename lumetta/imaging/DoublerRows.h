#pragma once

#include <cstdint>
#include <vector>

#include "lumetta/imaging/Buffer.h"
#include "lumetta/imaging/DoublerBlock.h"
#include "lumetta/imaging/DoublerSimd.h"

// Doubles a run of source rows: every source row becomes a pair of output
// rows. A band of rows is independent of every other band, so bands can be
// doubled by several threads at once, each with its own RowDoubler.
namespace vela::core::doubler {

// The padded source: `border` replicated pixels on every side.
struct PaddedPicture {
    const uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};

// Horizontal and vertical gradient per 2 x 2 cell of the padded source;
// `width` cells per row.
struct GradientMaps {
    const int16_t* gx = nullptr;
    const int16_t* gy = nullptr;
    int width = 0;
};

struct DoublerSetup {
    int border = 2;
    int top = 0;  // region of the unpadded source
    int left = 0;
    int width = 0;
    int height = 0;
    int bandBegin = 0;  // columns of the region that are interpolated
    int bandEnd = 0;
    int mode = 0;
    int sharpness = 0;
    int noise = 0;
    Thresholds thresholds;
    // The vector path is taken where the CPU and the configuration allow.
    bool allowSimd = true;
};

class RowDoubler {
public:
    // Takes all memory it needs here, none per row (may throw bad_alloc).
    RowDoubler(const PaddedPicture& source, const GradientMaps& gradients,
               const DoublerSetup& setup);

    // Doubles region rows [firstRow, endRow) into output rows starting at
    // `output` (which holds output row 2 x firstRow).
    void Double(int firstRow, int endRow, uint8_t* output, int outputStride);

    // Reads one row of gradient cells from elsewhere than the maps: a band
    // computes the row it shares with the next band on its own, so that the
    // two never wait for each other or write the same cells.
    void UseOwnCellRow(int cellRow, const int16_t* gx, const int16_t* gy);

private:
    void ClassifyRow(int row);
    void DoublePixels(int from, int to, const uint8_t* above, const uint8_t* mid,
                      const uint8_t* below, uint8_t* top, uint8_t* bottom);
    // 16-bit planes of a padded source row, converted once per band.
    const int16_t* Planes(int paddedRow);

    PaddedPicture m_source;
    GradientMaps m_gradients;
    DoublerSetup m_setup;
    bool m_bSimd = false;
    std::vector<uint8_t> m_classes;
    NoiseSource m_noise;
    // Three rows of planes (blue, green, red, smallest), reused in turn.
    int m_nPlaneWidth = 0;
    Buffer<int16_t> m_planes;
    int m_planeRows[3] = {-1, -1, -1};
    int m_nOwnRow = -1;
    const int16_t* m_pOwnGx = nullptr;
    const int16_t* m_pOwnGy = nullptr;
};

// Computes rows [firstRow, endRow) of the gradient maps of a padded source
// (width - 1 cells per row, height - 1 rows) into gx and gy, which hold
// these rows from firstRow on. `scratch` holds GradientScratchSize values.
void ComputeGradientMaps(const PaddedPicture& source, int firstRow, int endRow, int16_t* gx,
                         int16_t* gy, int16_t* scratch);
size_t GradientScratchSize(const PaddedPicture& source);

}  // namespace vela::core::doubler
