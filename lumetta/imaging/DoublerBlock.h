#pragma once

#include <cstdint>

#include "lumetta/imaging/DoublerTables.h"

// One source pixel of the edge-directed doubler: its interpolation class
// from the gradient maps, and its 2 x 2 output block from its 3 x 3
// neighbourhood. This is the portable path; it handles every mode.
namespace vela::core::doubler {

// Class of a pixel that keeps its replicated block.
constexpr uint8_t kFlat = 255;

struct Thresholds {
    int flatness = 0;  // magnitude sum at or below which a pixel stays replicated
    int edgeLow = 0;   // first edge threshold
    int edgeHigh = 0;  // second edge threshold; twice it separates class 9
    int strength = 0;  // magnitude sum above which thin lines and corners are looked for
};

// Gradients of the four 2 x 2 cells around a pixel: top-left, top-right,
// bottom-left, bottom-right.
struct CellGradients {
    int gx[4];
    int gy[4];
};

// Interpolation class of a pixel, or kFlat. Mode 1 looks for thin lines and
// corners before falling back to the direction of the strongest gradient.
uint8_t ClassifyPixel(const CellGradients& cells, const Thresholds& thresholds, int mode);

// Deterministic stand-in for rand(): values 0..32767.
struct NoiseSource {
    uint32_t state = 1;
    int Next();
};

// Computes the 2 x 2 block of the pixel whose BGR bytes start at mid; above
// and below point at the same column of the neighbouring padded rows. The
// block goes to top[0..5] and bottom[0..5].
void ComputeBlock(const uint8_t* above, const uint8_t* mid, const uint8_t* below,
                  int interpolationClass, int sharpness, int mode, int noise,
                  NoiseSource& noiseSource, uint8_t* top, uint8_t* bottom);

}  // namespace vela::core::doubler
