/*
 * Holds the fixed weights of the doubler and the table that turns a gradient into a direction
 * step. Each kernel set gives one 3 x 3 kernel per output sub-pixel, and each kernel's weights add
 * up to 256. KernelsOfClass picks a set by class number: 0..9 through one array, 21..24 through a
 * second, and nullptr for anything else. QuantiseDirection folds a gradient into the upper
 * half-plane and scales it to a cell of the direction table. It mirrors the cell's 0..4 step for
 * negative x, so results run 0..8. The table is built on its first use and then shared.
 */
#include "lumetta/imaging/DoublerTables.h"

#include <cmath>
#include <cstdlib>

namespace vela::core::doubler {

namespace {

// Weights in tap order TL, TC, TR, ML, C, MR, BL, BC, BR; the sub-pixels in
// the order top-left, top-right, bottom-left, bottom-right.
constexpr KernelSet kHorizontal = {{
    {-9, 78, -26, -25, 315, -77, 0, 0, 0},
    {-26, 78, -9, -77, 315, -25, 0, 0, 0},
    {0, 0, 0, -25, 315, -77, -9, 78, -26},
    {0, 0, 0, -77, 315, -25, -26, 78, -9},
}};
constexpr KernelSet kClass1 = {{
    {-90, 136, 0, 20, 204, -20, 76, -20, -50},
    {-70, 20, 96, 0, 224, -20, 0, 76, -70},
    {-70, 76, 0, -20, 224, 0, 96, 20, -70},
    {-50, -20, 76, -20, 204, 20, 0, 136, -90},
}};
constexpr KernelSet kClass2 = {{
    {-102, 112, 25, 112, 186, -20, 25, -20, -62},
    {-82, -12, 129, 4, 286, -12, 21, 4, -82},
    {-82, 4, 21, -12, 286, 4, 129, -12, -82},
    {-62, -20, 25, -20, 186, 112, 25, 112, -102},
}};
constexpr KernelSet kClass3 = {{
    {-90, 20, 76, 136, 204, -20, 0, -20, -50},
    {-70, -20, 96, 76, 224, 20, 0, 0, -70},
    {-70, 0, 0, 20, 224, 76, 96, -20, -70},
    {-50, -20, 0, -20, 204, 136, 76, 20, -90},
}};
constexpr KernelSet kClass4 = {{
    {-9, -25, 0, 78, 315, 0, -26, -77, 0},
    {0, -25, -9, 0, 315, 78, 0, -77, -26},
    {-26, -77, 0, 78, 315, 0, -9, -25, 0},
    {0, -77, -26, 0, 315, 78, 0, -25, -9},
}};
constexpr KernelSet kClass5 = {{
    {96, -20, -70, 20, 224, 76, -70, 0, 0},
    {76, 20, -90, -20, 204, 136, -50, -20, 0},
    {0, -20, -50, 136, 204, -20, -90, 20, 76},
    {0, 0, -70, 76, 224, 20, -70, -20, 96},
}};
constexpr KernelSet kClass6 = {{
    {129, -12, -82, -12, 286, 4, -82, 4, 21},
    {25, 112, -102, -20, 186, 112, -62, -20, 25},
    {25, -20, -62, 112, 186, -20, -102, 112, 25},
    {21, 4, -82, 4, 286, -12, -82, -12, 129},
}};
constexpr KernelSet kClass7 = {{
    {96, 20, -70, -20, 224, 0, -70, 76, 0},
    {0, 136, -90, -20, 204, 20, -50, -20, 76},
    {76, -20, -50, 20, 204, -20, -90, 136, 0},
    {0, 76, -70, 0, 224, -20, -70, 20, 96},
}};
// Each sub-pixel keeps 248 on the centre and leans toward the taps on its own side; for example,
// top-left puts 42 on TC and ML and -30 on MR and BC.
constexpr KernelSet kClass9 = {{
    {4, 42, -10, 42, 248, -30, -10, -30, 0},
    {-10, 42, 4, -30, 248, 42, 0, -30, -10},
    {-10, -30, 0, 42, 248, -30, 4, 42, -10},
    {0, -30, -10, -30, 248, 42, -10, 42, 4},
}};
// The corner sets keep 160 on the centre and use only a few taps. Row one here sums as -96 + 192 +
// 160 + 96 - 96 = 256.
constexpr KernelSet kClass21 = {{
    {-96, 192, 0, 0, 160, 0, 96, -96, 0},
    {0, 0, 96, 0, 160, 0, 0, 96, -96},
    {-96, 96, 0, 0, 160, 0, 96, 0, 0},
    {0, -96, 96, 0, 160, 0, 0, 192, -96},
}};
constexpr KernelSet kClass22 = {{
    {-96, 0, 96, 192, 160, -96, 0, 0, 0},
    {-96, 0, 96, 96, 160, 0, 0, 0, 0},
    {0, 0, 0, 0, 160, 96, 96, 0, -96},
    {0, 0, 0, -96, 160, 192, 96, 0, -96},
}};
constexpr KernelSet kClass23 = {{
    {96, 0, -96, 0, 160, 96, 0, 0, 0},
    {96, 0, -96, -96, 160, 192, 0, 0, 0},
    {0, 0, 0, 192, 160, -96, -96, 0, 96},
    {0, 0, 0, 96, 160, 0, -96, 0, 96},
}};
constexpr KernelSet kClass24 = {{
    {96, 0, 0, 0, 160, 0, -96, 96, 0},
    {0, 192, -96, 0, 160, 0, 0, -96, 96},
    {96, -96, 0, 0, 160, 0, -96, 192, 0},
    {0, 96, -96, 0, 160, 0, 0, 0, 96},
}};
constexpr KernelSet kSmooth = {{
    {27, 50, 7, 50, 91, 11, 7, 11, 2},
    {7, 50, 27, 11, 91, 50, 2, 11, 7},
    {7, 11, 2, 50, 91, 11, 27, 50, 7},
    {2, 11, 7, 11, 91, 50, 7, 50, 27},
}};

// Row stands for y and column for x, so the 33 cells cover 0..256 in steps of 8 on each axis.
DirectionTable BuildDirections() {
    // Each cell stands for the gradient at its centre, (8 x column, 8 x row);
    // its angle from the horizontal is cut at 5, 35, 55 and 85 degrees.
    DirectionTable table{};
    for (int row = 0; row < 33; ++row) {
        for (int column = 0; column < 33; ++column) {
            // Cell (0, 0) gives atan2(0, 0) = 0 and so counts as horizontal. Row 1, column 2 gives
            // about 26.6 degrees, which is step 1.
            const double degrees = std::atan2(8.0 * row, 8.0 * column) * 180.0 / M_PI;
            // Step 4 stays for angles from 85 to 90 degrees, that is, vertical.
            uint8_t value = 4;
            if (degrees < 5.0) {
                value = 0;
            } else if (degrees < 35.0) {
                value = 1;
            } else if (degrees < 55.0) {
                value = 2;
            } else if (degrees < 85.0) {
                value = 3;
            }
            table[row][column] = value;
        }
    }
    return table;
}

}  // namespace

const KernelSet* KernelsOfClass(int interpolationClass) {
    // Direction 8 is the mirror of horizontal, so index 8 reuses the horizontal set.
    static constexpr const KernelSet* kByClass[] = {
        &kHorizontal, &kClass1, &kClass2, &kClass3,     &kClass4,
        &kClass5,     &kClass6, &kClass7, &kHorizontal, &kClass9,
    };
    if (interpolationClass >= 0 && interpolationClass <= kClassSmoothArea) {
        return kByClass[interpolationClass];
    }
    static constexpr const KernelSet* kCorners[] = {&kClass21, &kClass22, &kClass23, &kClass24};
    if (interpolationClass >= kFirstCornerClass && interpolationClass <= kLastCornerClass) {
        return kCorners[interpolationClass - kFirstCornerClass];
    }
    return nullptr;
}

const KernelSet& SmoothKernels() {
    return kSmooth;
}

const DirectionTable& Directions() {
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time.
    static const DirectionTable table = BuildDirections();
    return table;
}

int QuantiseDirection(int gx, int gy) {
    // Negating both parts keeps the line of the gradient, so a gradient and its opposite give the
    // same step.
    if (gy < 0) {
        gx = -gx;
        gy = -gy;
    }
    // After folding, the sign of x tells whether the angle lies past 90 degrees; that half is read
    // from the table and mirrored as 8 - step.
    const bool negative = gx < 0;
    gx = std::abs(gx);
    // Small gradients are magnified so that their angle is read at a finer
    // step of the table.
    if (gx < 63 && gy < 63) {
        // The factors keep the larger part within the table: below 63, x 4 gives at most 248, and
        // below 127, x 2 gives at most 252.
        gx *= 4;
        gy *= 4;
    } else if (gx < 127 && gy < 127) {
        gx *= 2;
        gy *= 2;
    }
    // Adding 4 rounds to the nearest cell, and anything from 252 up lands on the last cell. For gx
    // = -10, gy = 10: the values scale to 40, 40, the cell is (5, 5), that cell holds 45 degrees
    // and so step 2, and the result is 8 - 2 = 6.
    const int row = gy + 4 >= 32 * 8 ? 32 : (gy + 4) / 8;
    const int column = gx + 4 >= 32 * 8 ? 32 : (gx + 4) / 8;
    const int value = Directions()[row][column];
    return negative ? 8 - value : value;
}

}  // namespace vela::core::doubler
