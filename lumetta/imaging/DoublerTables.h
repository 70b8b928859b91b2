#pragma once

#include <array>
#include <cstdint>

// Fixed tables of the edge-directed doubler: the interpolation kernels and
// the quantisation of gradient directions.
namespace vela::core::doubler {

// Neighbours of a source pixel, in the order the kernels list their weights.
enum Tap { TL, TC, TR, ML, C, MR, BL, BC, BR, kTapCount };

// The four output sub-pixels of a source pixel's 2 x 2 block.
enum SubPixel { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kSubPixelCount };

using Kernel = std::array<int16_t, kTapCount>;
using KernelSet = std::array<Kernel, kSubPixelCount>;

// Interpolation classes: 0..8 follow the quantised gradient direction (8 and
// 0 share a kernel), 9 is smooth without a dominant direction, 21..24 are the
// corner and diagonal-line classes of the edge-preserving mode.
constexpr int kClassSmoothArea = 9;
constexpr int kFirstCornerClass = 21;
constexpr int kLastCornerClass = 24;

// Kernels of one class (weights sum to 256); nullptr for an unknown class.
const KernelSet* KernelsOfClass(int interpolationClass);

// The smoothing kernels blended in by the sharpness setting.
const KernelSet& SmoothKernels();

// The 33 x 33 direction table: the angle of (8 x column, 8 x row) from the
// horizontal, as 0..4 in steps of 22.5 degrees.
using DirectionTable = std::array<std::array<uint8_t, 33>, 33>;
const DirectionTable& Directions();

// Direction 0..8 of a gradient vector (0 and 8 horizontal, 4 vertical).
int QuantiseDirection(int gx, int gy);

}  // namespace vela::core::doubler
