#pragma once

#include <cstdint>

// Vector paths of the doubler for the plain limiter without noise (the
// configuration photos use), 16 pixels at a time with AVX2. They give exactly the bytes of the
// portable path; callers use them only when SimdAvailable() says so and
// finish the last (fewer than 16) pixels of a row on the portable path.
namespace vela::core::doubler {

bool SimdAvailable();

// Gradient-map rows around a pixel row: `upper` holds the cells above the
// pixels, `lower` the cells below; index 0 is the cell left of pixel 0.
struct CellRows {
    const int16_t* upperGx;
    const int16_t* upperGy;
    const int16_t* lowerGx;
    const int16_t* lowerGy;
};

// Classes of `count` pixels (a multiple of 16), as ClassifyPixel gives them
// outside the edge-preserving mode.
void ClassifyRowSimd(const CellRows& cells, int count, int flatness, int edgeHigh,
                     uint8_t* classes);

// One source row split into 16-bit planes: blue, green, red and the
// smallest of the three. Index 0 is the column left of pixel 0.
struct PlaneRow {
    const int16_t* channel[3];
    const int16_t* low;
};

// Splits `count` BGR pixels into 16-bit planes of blue, green, red and the
// smallest of the three (any of them may be nullptr). Works on any CPU; the
// vector path is used where available.
void SplitPixels(const uint8_t* pixels, int count, int16_t* blue, int16_t* green, int16_t* red,
                 int16_t* low);

// Output blocks of `count` pixels (a multiple of 16) into two output rows.
void DoubleBlocksSimd(const PlaneRow& above, const PlaneRow& mid, const PlaneRow& below,
                      const uint8_t* classes, int count, int sharpness, uint8_t* top,
                      uint8_t* bottom);

}  // namespace vela::core::doubler
