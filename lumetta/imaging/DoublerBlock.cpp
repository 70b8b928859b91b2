#include "lumetta/imaging/DoublerBlock.h"

#include <algorithm>
#include <cstdlib>

namespace vela::core::doubler {

namespace {

int SquaredLength(int gx, int gy) {
    return gx * gx + gy * gy;
}

// Mode 1: thin lines and corners, which a single gradient direction
// describes badly. Returns -1 when none of the patterns is present.
int LineOrCornerClass(const CellGradients& g) {
    const int leftGx = g.gx[0] + g.gx[2];
    const int rightGx = g.gx[1] + g.gx[3];
    const int topGy = g.gy[0] + g.gy[1];
    const int bottomGy = g.gy[2] + g.gy[3];
    const int sumGx = leftGx + rightGx;
    const int sumGy = topGy + bottomGy;

    // Opposing gradients on both axes: a corner. The strongest of the four
    // cells tells which corner of the neighbourhood it is.
    const int horizontalProduct = leftGx * rightGx;
    const int verticalProduct = topGy * bottomGy;
    const int strongest =
        std::max({std::abs(leftGx), std::abs(rightGx), std::abs(topGy), std::abs(bottomGy)});
    const bool strongPair = strongest > 64;
    const bool bothOppose = (horizontalProduct < -1024 && verticalProduct < -256) ||
                            (verticalProduct < -1024 && horizontalProduct < -256);
    if (strongPair && bothOppose && std::abs(sumGx) < 16 && std::abs(sumGy) < 16) {
        int corner = 0;
        for (int cell = 1; cell < 4; ++cell) {
            if (SquaredLength(g.gx[cell], g.gy[cell]) > SquaredLength(g.gx[corner], g.gy[corner])) {
                corner = cell;
            }
        }
        return kFirstCornerClass + corner;
    }

    // A thin line along one axis: strong gradient on one axis, little on
    // the other.
    if (std::abs(sumGx) > 16 && std::abs(sumGy) * 4 < std::abs(sumGx)) {
        return sumGx > 0 ? 2 : 6;
    }
    if (std::abs(sumGy) > 16 && std::abs(sumGx) * 4 < std::abs(sumGy)) {
        return sumGy > 0 ? 2 : 6;
    }

    // A diagonal line: agreeing gradients in the cells of one diagonal with
    // small cross components.
    const int mainProduct = g.gx[0] * g.gx[3] + g.gy[0] * g.gy[3];
    const int antiProduct = g.gx[1] * g.gx[2] + g.gy[1] * g.gy[2];
    const bool mainDominant = mainProduct >= antiProduct;
    const int product = mainDominant ? mainProduct : antiProduct;
    const int crossGx = mainDominant ? g.gx[1] + g.gx[2] : g.gx[0] + g.gx[3];
    const int crossGy = mainDominant ? g.gy[1] + g.gy[2] : g.gy[0] + g.gy[3];
    const int crossLimit = std::abs(sumGx) + std::abs(sumGy);
    if (product > 4096 && (std::abs(crossGx) + std::abs(crossGy)) * 8 < crossLimit) {
        const int along = mainDominant ? g.gx[0] + g.gx[3] : g.gx[1] + g.gx[2];
        return kFirstCornerClass + (mainDominant ? 0 : 2) + (along < 0 ? 1 : 0);
    }
    return -1;
}

// Smallest channel of a pixel and the three offsets above it.
struct Decomposed {
    int low;
    int offset[3];
};

Decomposed Decompose(const int* channels) {
    Decomposed d;
    d.low = std::min({channels[0], channels[1], channels[2]});
    for (int c = 0; c < 3; ++c) {
        d.offset[c] = channels[c] - d.low;
    }
    return d;
}

// Limits a new sub-pixel to what its two neighbours X, Y and the centre
// allow: its lowest channel and its offsets (the hue) first, then each
// channel, so that edges stay sharp without overshoot or colour fringes.
void LimitToNeighbours(const int* value, const uint8_t* x, const uint8_t* y, const uint8_t* centre,
                       uint8_t* out) {
    int px[3], py[3], pc[3];
    for (int c = 0; c < 3; ++c) {
        px[c] = x[c];
        py[c] = y[c];
        pc[c] = centre[c];
    }
    const Decomposed dx = Decompose(px), dy = Decompose(py), dc = Decompose(pc);
    Decomposed n = Decompose(value);
    n.low =
        std::clamp(n.low, std::min({dx.low, dy.low, dc.low}), std::max({dx.low, dy.low, dc.low}));
    for (int c = 0; c < 3; ++c) {
        const int offset =
            std::clamp(n.offset[c], std::min({dx.offset[c], dy.offset[c], dc.offset[c]}),
                       std::max({dx.offset[c], dy.offset[c], dc.offset[c]}));
        const int channel = std::clamp(offset + n.low, 0, 255);
        out[c] = static_cast<uint8_t>(
            std::clamp(channel, std::min({px[c], py[c], pc[c]}), std::max({px[c], py[c], pc[c]})));
    }
}

// Edge-preserving limiter: the diagonal neighbour joins the range when it
// lies within 64 levels of the centre (it is on the same side of an edge),
// and a value may leave a range wider than 16 levels by up to 16 levels,
// which keeps fine texture that the plain limiter flattens.
void LimitEdgePreserving(const int* value, const uint8_t* x, const uint8_t* y,
                         const uint8_t* centre, const uint8_t* diagonal, uint8_t* out) {
    for (int c = 0; c < 3; ++c) {
        int low = std::min({x[c], y[c], centre[c]});
        int high = std::max({x[c], y[c], centre[c]});
        if (std::abs(diagonal[c] - centre[c]) <= 64) {
            low = std::min<int>(low, diagonal[c]);
            high = std::max<int>(high, diagonal[c]);
        }
        const int tolerance = high - low > 16 ? 16 : 0;
        const int limited = std::clamp(value[c], low - tolerance, high + tolerance);
        out[c] = static_cast<uint8_t>(std::clamp(limited, 0, 255));
    }
}

// Class 0..8 from the strongest of five summed gradient vectors.
int DirectionalClass(const CellGradients& g) {
    // Candidates: the whole neighbourhood (halved to the scale of a pair),
    // then the top, bottom, left and right pairs of cells.
    const int candidates[5][2] = {
        {(g.gx[0] + g.gx[1] + g.gx[2] + g.gx[3]) >> 1,
         (g.gy[0] + g.gy[1] + g.gy[2] + g.gy[3]) >> 1},
        {g.gx[0] + g.gx[1], g.gy[0] + g.gy[1]},
        {g.gx[2] + g.gx[3], g.gy[2] + g.gy[3]},
        {g.gx[0] + g.gx[2], g.gy[0] + g.gy[2]},
        {g.gx[1] + g.gx[3], g.gy[1] + g.gy[3]},
    };
    int best = 0;
    int bestLength = SquaredLength(candidates[0][0], candidates[0][1]);
    for (int i = 1; i < 5; ++i) {
        const int length = SquaredLength(candidates[i][0], candidates[i][1]);
        if (length > bestLength) {
            best = i;
            bestLength = length;
        }
    }
    return QuantiseDirection(candidates[best][0], candidates[best][1]);
}

}  // namespace

uint8_t ClassifyPixel(const CellGradients& g, const Thresholds& thresholds, int mode) {
    int magnitude = 0;
    int sumGx = 0;
    int sumGy = 0;
    for (int cell = 0; cell < 4; ++cell) {
        magnitude += std::abs(g.gx[cell]) + std::abs(g.gy[cell]);
        sumGx += g.gx[cell];
        sumGy += g.gy[cell];
    }
    if (magnitude <= thresholds.flatness) {
        return kFlat;
    }
    if (std::abs(sumGx) + std::abs(sumGy) + magnitude < 2 * thresholds.edgeHigh) {
        return kClassSmoothArea;
    }
    if (mode == 1 && magnitude > thresholds.strength) {
        const int special = LineOrCornerClass(g);
        if (special >= 0) {
            return static_cast<uint8_t>(special);
        }
    }
    return static_cast<uint8_t>(DirectionalClass(g));
}

int NoiseSource::Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7fff);
}

void ComputeBlock(const uint8_t* above, const uint8_t* mid, const uint8_t* below,
                  int interpolationClass, int sharpness, int mode, int noise,
                  NoiseSource& noiseSource, uint8_t* top, uint8_t* bottom) {
    const uint8_t* taps[kTapCount] = {above - 3, above,     above + 3, mid - 3,  mid,
                                      mid + 3,   below - 3, below,     below + 3};
    const KernelSet& kernels = *KernelsOfClass(interpolationClass);
    const KernelSet& smooth = SmoothKernels();
    // Neighbours that limit each sub-pixel, and its diagonal neighbour.
    static constexpr Tap kLimiters[kSubPixelCount][3] = {
        {ML, TC, TL}, {MR, TC, TR}, {ML, BC, BL}, {MR, BC, BR}};
    uint8_t* destinations[kSubPixelCount] = {top, top + 3, bottom, bottom + 3};

    for (int sub = 0; sub < kSubPixelCount; ++sub) {
        int value[3];
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            int smoothSum = 0;
            for (int t = 0; t < kTapCount; ++t) {
                sum += kernels[sub][t] * taps[t][c];
                smoothSum += smooth[sub][t] * taps[t][c];
            }
            int v = sum >> 8;
            if (sharpness > 0) {
                v = (v * (16 - sharpness) + sharpness * (smoothSum >> 8)) >> 4;
            }
            if (noise > 0) {
                v += noiseSource.Next() * (noise + 1) / 32767 - noise / 2;
            }
            value[c] = v;
        }
        const Tap* limiter = kLimiters[sub];
        if (mode == 1) {
            LimitEdgePreserving(value, taps[limiter[0]], taps[limiter[1]], mid, taps[limiter[2]],
                                destinations[sub]);
        } else {
            LimitToNeighbours(value, taps[limiter[0]], taps[limiter[1]], mid, destinations[sub]);
        }
    }
}

}  // namespace vela::core::doubler
