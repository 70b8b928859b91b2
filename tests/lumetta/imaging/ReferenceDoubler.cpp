/*
 * Produces, in plain integer code, the bytes the doubler is expected to write. Double first pads
 * the source by two replicated pixels with Pad, because every later read uses padded coordinates.
 * For each source pixel it then takes the 3 x 3 neighbourhood and lets ClassOf pick an
 * interpolation class from the four cell gradients around it. It writes four output pixels: class
 * -1 copies the centre pixel into all four. Any other class filters with that class's kernel,
 * optionally blends in the smooth kernel by sharpness, and passes the result through Limit, which
 * clamps it to the range of the neighbours.
 */
#include "ReferenceDoubler.h"

#include <algorithm>
#include <cstdlib>

#include "lumetta/imaging/DoublerTables.h"

namespace reference {

namespace {

using vela::core::doubler::KernelsOfClass;
using vela::core::doubler::QuantiseDirection;
using vela::core::doubler::SmoothKernels;

struct Vec {
    int x;
    int y;
};

// The source with two replicated pixels on every side, as plain ints.
struct Padded {
    int width;
    int height;
    std::vector<int> values;  // 3 per pixel
    // Row-major with three ints per pixel and no row padding, unlike Picture, whose rows use
    // stride.
    int At(int x, int y, int c) const { return values[(y * width + x) * 3 + c]; }
};

Padded Pad(const Picture& source) {
    Padded p{source.width + 4, source.height + 4, {}};
    p.values.resize(static_cast<size_t>(p.width) * p.height * 3);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Clamping copies the nearest edge pixel into the border. With a source 5 pixels wide,
            // padded x 0 and 1 read source column 0, and padded x 7 and 8 read column 4.
            const int sx = std::clamp(x - 2, 0, source.width - 1);
            const int sy = std::clamp(y - 2, 0, source.height - 1);
            for (int c = 0; c < 3; ++c) {
                p.values[(y * p.width + x) * 3 + c] = source.Pixel(sx, sy)[c];
            }
        }
    }
    return p;
}

int Luma(const Padded& p, int x, int y) {
    // Only channels 1 and 2 count, and channel 0 is ignored. Integer division drops the half, so 3
    // and 4 give 3.
    return (p.At(x, y, 1) + p.At(x, y, 2)) / 2;
}

// a and b are the cell's top pair, c and d the bottom pair. x is the sum of the two horizontal
// differences and y the sum of the two vertical ones, each shifted right by 2. For example, a = c
// = 10 and b = d = 30 give x = 40 >> 2 = 10 and y = 0.
Vec CellGradient(const Padded& p, int x, int y) {
    const int a = Luma(p, x, y), b = Luma(p, x + 1, y);
    const int c = Luma(p, x, y + 1), d = Luma(p, x + 1, y + 1);
    return {(b + d - a - c) >> 2, ((c - a) + (d - b)) >> 2};
}

// Interpolation class, or -1 where the pixel keeps its replicated block.
int ClassOf(const Padded& p, int px, int py) {
    // A cell at (x, y) covers pixels x..x+1 and y..y+1, so these four cells share the corner (px,
    // py) and together cover the 3 x 3 neighbourhood.
    const Vec tl = CellGradient(p, px - 1, py - 1), tr = CellGradient(p, px, py - 1);
    const Vec bl = CellGradient(p, px - 1, py), br = CellGradient(p, px, py);
    const Vec cells[4] = {tl, tr, bl, br};
    int magnitude = 0;
    Vec sum{0, 0};
    for (const Vec& v : cells) {
        magnitude += std::abs(v.x) + std::abs(v.y);
        sum.x += v.x;
        sum.y += v.y;
    }
    // A near-flat neighbourhood returns -1, and Double then leaves the centre pixel replicated in
    // all four output pixels.
    if (magnitude <= 4) {
        return -1;
    }
    // Weak or mutually cancelling gradients give class 9. For example, magnitude 20 with a summed
    // vector of length 20 gives 40 < 48.
    if (std::abs(sum.x) + std::abs(sum.y) + magnitude < 48) {
        return 9;
    }
    // The four-cell sum is halved to match the scale of the two-cell pairs that follow: top,
    // bottom, left and right. The longest vector by squared length wins. Because the comparison is
    // strict, a tie keeps the earlier candidate, so the halved sum wins any tie.
    const Vec candidates[5] = {{sum.x >> 1, sum.y >> 1},
                               {tl.x + tr.x, tl.y + tr.y},
                               {bl.x + br.x, bl.y + br.y},
                               {tl.x + bl.x, tl.y + bl.y},
                               {tr.x + br.x, tr.y + br.y}};
    Vec best = candidates[0];
    for (const Vec& v : candidates) {
        if (v.x * v.x + v.y * v.y > best.x * best.x + best.y * best.y) {
            best = v;
        }
    }
    return QuantiseDirection(best.x, best.y);
}

// Clamps a new value to the neighbours' range: the lowest channel and the
// offsets above it first, then every channel.
void Limit(int value[3], const int* x, const int* y, const int* centre) {
    // Worked example: centre (100,110,120), side (90,95,100) and vertical (110,115,130) give
    // lowest channels 90 to 110. A value (130,135,140) has its low clamped from 130 to 110. The
    // offsets 0, 5 and 10 fall within the neighbours' offset ranges 0..0, 5..10 and 10..20, so the
    // result is (110,115,120).
    const int* around[3] = {x, y, centre};
    auto low = [](const int* v) { return std::min({v[0], v[1], v[2]}); };
    int lowMin = 255, lowMax = 0;
    for (const int* p : around) {
        lowMin = std::min(lowMin, low(p));
        lowMax = std::max(lowMax, low(p));
    }
    const int newLow = std::clamp(low(value), lowMin, lowMax);
    // oldLow is taken before the loop because the loop overwrites value[c], and each channel's
    // offset must be measured from the unmodified value.
    const int oldLow = low(value);
    for (int c = 0; c < 3; ++c) {
        int offsetMin = 255, offsetMax = 0, channelMin = 255, channelMax = 0;
        for (const int* p : around) {
            offsetMin = std::min(offsetMin, p[c] - low(p));
            offsetMax = std::max(offsetMax, p[c] - low(p));
            channelMin = std::min(channelMin, p[c]);
            channelMax = std::max(channelMax, p[c]);
        }
        const int offset = std::clamp(value[c] - oldLow, offsetMin, offsetMax);
        // The result is first brought into 0..255 and then into the range this channel has among
        // the three neighbours.
        value[c] = std::clamp(std::clamp(offset + newLow, 0, 255), channelMin, channelMax);
    }
}

}  // namespace

Picture MakePicture(int width, int height, uint8_t fill) {
    // The expression rounds 3 * width up to a multiple of 4. For example, width 5 gives 15 bytes
    // and a stride of 16.
    Picture p{width, height, (3 * width + 3) / 4 * 4, {}};
    p.bytes.assign(static_cast<size_t>(p.stride) * height, fill);
    return p;
}

// The output is twice the source in each direction, and only source pixels are visited. Each
// source pixel writes its own 2 x 2 block.
Picture Double(const Picture& source, int sharpness) {
    const Padded p = Pad(source);
    Picture out = MakePicture(2 * source.width, 2 * source.height);
    const auto& smooth = SmoothKernels();
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const int px = x + 2, py = y + 2;
            int taps[9][3];
            for (int t = 0; t < 9; ++t) {
                for (int c = 0; c < 3; ++c) {
                    // Taps are row-major: t % 3 is the column and t / 3 the row. So tap 4 is the
                    // centre, 1 above, 3 left, 5 right and 7 below.
                    taps[t][c] = p.At(px - 1 + t % 3, py - 1 + t / 3, c);
                }
            }
            const int cls = ClassOf(p, px, py);
            for (int sub = 0; sub < 4; ++sub) {
                int value[3];
                for (int c = 0; c < 3; ++c) {
                    value[c] = taps[4][c];
                }
                if (cls >= 0) {
                    // sub selects the output pixel within the block: 0 top-left, 1 top-right, 2
                    // bottom-left, 3 bottom-right. This matches the write position below.
                    const auto& kernel = (*KernelsOfClass(cls))[sub];
                    for (int c = 0; c < 3; ++c) {
                        int v = 0, s = 0;
                        for (int t = 0; t < 9; ++t) {
                            v += kernel[t] * taps[t][c];
                            s += smooth[sub][t] * taps[t][c];
                        }
                        // The kernels sum to 256, so the shift restores the pixel's level.
                        v >>= 8;
                        if (sharpness > 0) {
                            // The blend is in sixteenths. With sharpness 4, a class result of 100
                            // and a smooth result of 120 give (1200 + 480) >> 4 = 105.
                            v = (v * (16 - sharpness) + sharpness * (s >> 8)) >> 4;
                        }
                        value[c] = v;
                    }
                    // Left or right neighbour, then the one above or below.
                    const int side = sub % 2 == 0 ? 3 : 5;
                    // Top sub-pixels are limited by the pixel above and bottom ones by the pixel
                    // below.
                    const int vertical = sub < 2 ? 1 : 7;
                    Limit(value, taps[side], taps[vertical], taps[4]);
                }
                // Row 2y + sub / 2 and column 2x + sub % 2, with three bytes per pixel.
                uint8_t* o = &out.bytes[(2 * y + sub / 2) * out.stride + 3 * (2 * x + sub % 2)];
                for (int c = 0; c < 3; ++c) {
                    o[c] = static_cast<uint8_t>(value[c]);
                }
            }
        }
    }
    return out;
}

}  // namespace reference
