#include "lumetta/imaging/DoublerSimd.h"

#include <algorithm>

#include "lumetta/imaging/DoublerBlock.h"
#include "lumetta/imaging/DoublerTables.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DOUBLER_HAVE_AVX2_PATH 1
#endif

namespace vela::core::doubler {

#if DOUBLER_HAVE_AVX2_PATH

namespace {

#define AVX2_FUNCTION __attribute__((target("avx2")))

// Kernel weights as 32-bit pairs of taps, the layout _mm256_madd_epi16
// multiplies with pairs of pixels: (TL, TC), (TR, ML), (C, MR), (BL, BC),
// (BR, 0). `byClass` holds classes 0..7 for a lane-wise look-up, class 8
// shares class 0, and class 9 is the same for every lane.
constexpr int kPairs = 5;
constexpr Tap kPairTaps[kPairs][2] = {{TL, TC}, {TR, ML}, {C, MR}, {BL, BC}, {BR, kTapCount}};

struct SimdTables {
    alignas(32) int32_t byClass[kSubPixelCount][kPairs][8];
    alignas(32) int32_t smoothArea[kSubPixelCount][kPairs][2][8];
    // Rows of the top-left kernels (its own row, the middle row, the far
    // row, each left to right) of the smooth class, whose centre weight is
    // kept as its difference to 256, and of the smoothing kernel.
    int16_t smoothAreaRows[3][3];
    int16_t smoothingRows[3][3];
    // Byte shuffles that interleave the blue, green and red values of 16
    // output pixels (8 left and 8 right sub-pixels per 128-bit lane) into
    // three 16-byte chunks of a row.
    alignas(32) int8_t interleave[3][3][32];
    // The reverse: byte shuffles that gather one channel of 16 pixels from
    // each of the three 16-byte chunks they occupy.
    alignas(16) int8_t deinterleave[3][3][16];
    // The direction table, 32 bits per entry for gathering.
    int32_t directions[33 * 33];
};

int32_t PairWeight(const Kernel& kernel, int pair) {
    const int first = kernel[kPairTaps[pair][0]];
    const int second = kPairTaps[pair][1] == kTapCount ? 0 : kernel[kPairTaps[pair][1]];
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16));
}

SimdTables BuildTables() {
    SimdTables t{};
    for (int sub = 0; sub < kSubPixelCount; ++sub) {
        for (int pair = 0; pair < kPairs; ++pair) {
            for (int cls = 0; cls < 8; ++cls) {
                t.byClass[sub][pair][cls] = PairWeight((*KernelsOfClass(cls))[sub], pair);
            }
            for (int half = 0; half < 2; ++half) {
                for (int lane = 0; lane < 8; ++lane) {
                    t.smoothArea[sub][pair][half][lane] =
                        PairWeight((*KernelsOfClass(kClassSmoothArea))[sub], pair);
                }
            }
        }
    }
    for (int tap = 0; tap < kTapCount; ++tap) {
        const int smoothArea = (*KernelsOfClass(kClassSmoothArea))[kTopLeft][tap];
        t.smoothAreaRows[tap / 3][tap % 3] =
            static_cast<int16_t>(tap == C ? smoothArea - 256 : smoothArea);
        t.smoothingRows[tap / 3][tap % 3] = SmoothKernels()[kTopLeft][tap];
    }
    // Output byte n of a 48-byte run is channel n % 3 of output pixel n / 3;
    // output pixel p is source pixel p / 2, left or right sub-pixel p % 2,
    // which sits at byte (p % 2) x 8 + p / 2 of the packed channel vector.
    for (int chunk = 0; chunk < 3; ++chunk) {
        for (int channel = 0; channel < 3; ++channel) {
            for (int i = 0; i < 16; ++i) {
                const int n = chunk * 16 + i;
                const int p = n / 3;
                const int8_t index =
                    n % 3 == channel ? static_cast<int8_t>((p % 2) * 8 + p / 2) : int8_t{-128};
                t.interleave[chunk][channel][i] = index;
                t.interleave[chunk][channel][i + 16] = index;
            }
        }
    }
    for (int channel = 0; channel < 3; ++channel) {
        for (int chunk = 0; chunk < 3; ++chunk) {
            for (int i = 0; i < 16; ++i) {
                const int n = 3 * i + channel;
                t.deinterleave[channel][chunk][i] =
                    n / 16 == chunk ? static_cast<int8_t>(n % 16) : int8_t{-128};
            }
        }
    }
    const DirectionTable& directions = Directions();
    for (int row = 0; row < 33; ++row) {
        for (int column = 0; column < 33; ++column) {
            t.directions[row * 33 + column] = directions[row][column];
        }
    }
    return t;
}

const SimdTables& Tables() {
    static const SimdTables tables = BuildTables();
    return tables;
}

AVX2_FUNCTION inline __m256i Load(const int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

AVX2_FUNCTION inline __m256i Clamp(__m256i v, __m256i low, __m256i high) {
    return _mm256_min_epi16(_mm256_max_epi16(v, low), high);
}

AVX2_FUNCTION inline __m256i Min3(__m256i a, __m256i b, __m256i c) {
    return _mm256_min_epi16(a, _mm256_min_epi16(b, c));
}

// Smallest and largest of the three neighbours that limit each sub-pixel:
// left or right, above or below, and the centre.
struct NeighbourRanges {
    AVX2_FUNCTION NeighbourRanges(__m256i l, __m256i r, __m256i u, __m256i d, __m256i c)
        : left(l), right(r), up(u), down(d), centre(c) {
        const __m256i upLow = _mm256_min_epi16(u, c), upHigh = _mm256_max_epi16(u, c);
        const __m256i downLow = _mm256_min_epi16(d, c), downHigh = _mm256_max_epi16(d, c);
        low[kTopLeft] = _mm256_min_epi16(upLow, l);
        high[kTopLeft] = _mm256_max_epi16(upHigh, l);
        low[kTopRight] = _mm256_min_epi16(upLow, r);
        high[kTopRight] = _mm256_max_epi16(upHigh, r);
        low[kBottomLeft] = _mm256_min_epi16(downLow, l);
        high[kBottomLeft] = _mm256_max_epi16(downHigh, l);
        low[kBottomRight] = _mm256_min_epi16(downLow, r);
        high[kBottomRight] = _mm256_max_epi16(downHigh, r);
    }
    __m256i left, right, up, down, centre;
    __m256i low[kSubPixelCount];
    __m256i high[kSubPixelCount];
};

// Squared lengths of 16 vectors, as two halves of 32-bit values in the
// lane order of the 16-bit unpack instructions.
AVX2_FUNCTION inline void SquaredLengths(__m256i gx, __m256i gy, __m256i& low, __m256i& high) {
    const __m256i l = _mm256_unpacklo_epi16(gx, gy);
    const __m256i h = _mm256_unpackhi_epi16(gx, gy);
    low = _mm256_madd_epi16(l, l);
    high = _mm256_madd_epi16(h, h);
}

AVX2_FUNCTION void ClassifyAvx2(const CellRows& cells, int count, int flatness, int edgeHigh,
                                uint8_t* classes) {
    const SimdTables& tables = Tables();
    const __m256i zero = _mm256_setzero_si256();
    for (int x = 0; x < count; x += 16) {
        const __m256i ax = Load(cells.upperGx + x), ay = Load(cells.upperGy + x);
        const __m256i bx = Load(cells.upperGx + x + 1), by = Load(cells.upperGy + x + 1);
        const __m256i cx = Load(cells.lowerGx + x), cy = Load(cells.lowerGy + x);
        const __m256i dx = Load(cells.lowerGx + x + 1), dy = Load(cells.lowerGy + x + 1);
        const __m256i magnitude = _mm256_add_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_abs_epi16(ax), _mm256_abs_epi16(ay)),
                             _mm256_add_epi16(_mm256_abs_epi16(bx), _mm256_abs_epi16(by))),
            _mm256_add_epi16(_mm256_add_epi16(_mm256_abs_epi16(cx), _mm256_abs_epi16(cy)),
                             _mm256_add_epi16(_mm256_abs_epi16(dx), _mm256_abs_epi16(dy))));
        const __m256i topX = _mm256_add_epi16(ax, bx), topY = _mm256_add_epi16(ay, by);
        const __m256i bottomX = _mm256_add_epi16(cx, dx), bottomY = _mm256_add_epi16(cy, dy);
        const __m256i sumX = _mm256_add_epi16(topX, bottomX);
        const __m256i sumY = _mm256_add_epi16(topY, bottomY);
        const __m256i notFlat = _mm256_cmpgt_epi16(magnitude, _mm256_set1_epi16(flatness));
        const __m256i isSmooth = _mm256_cmpgt_epi16(
            _mm256_set1_epi16(2 * edgeHigh),
            _mm256_add_epi16(_mm256_add_epi16(_mm256_abs_epi16(sumX), _mm256_abs_epi16(sumY)),
                             magnitude));

        // The strongest of the five candidates; ties keep the earlier one.
        __m256i bestX = _mm256_srai_epi16(sumX, 1), bestY = _mm256_srai_epi16(sumY, 1);
        __m256i bestLow, bestHigh;
        SquaredLengths(bestX, bestY, bestLow, bestHigh);
        const __m256i candidates[4][2] = {{topX, topY},
                                          {bottomX, bottomY},
                                          {_mm256_add_epi16(ax, cx), _mm256_add_epi16(ay, cy)},
                                          {_mm256_add_epi16(bx, dx), _mm256_add_epi16(by, dy)}};
        for (const auto& candidate : candidates) {
            __m256i low, high;
            SquaredLengths(candidate[0], candidate[1], low, high);
            const __m256i better = _mm256_packs_epi32(_mm256_cmpgt_epi32(low, bestLow),
                                                      _mm256_cmpgt_epi32(high, bestHigh));
            bestLow = _mm256_max_epi32(bestLow, low);
            bestHigh = _mm256_max_epi32(bestHigh, high);
            bestX = _mm256_blendv_epi8(bestX, candidate[0], better);
            bestY = _mm256_blendv_epi8(bestY, candidate[1], better);
        }

        // Direction look-up position, as QuantiseDirection computes it.
        const __m256i flip = _mm256_cmpgt_epi16(zero, bestY);
        __m256i gx = _mm256_sub_epi16(_mm256_xor_si256(bestX, flip), flip);
        __m256i gy = _mm256_abs_epi16(bestY);
        const __m256i isNegative = _mm256_cmpgt_epi16(zero, gx);
        gx = _mm256_abs_epi16(gx);
        const __m256i below63 = _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(63), gx),
                                                 _mm256_cmpgt_epi16(_mm256_set1_epi16(63), gy));
        const __m256i below127 = _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_set1_epi16(127), gx),
                                                  _mm256_cmpgt_epi16(_mm256_set1_epi16(127), gy));
        gx = _mm256_blendv_epi8(_mm256_blendv_epi8(gx, _mm256_slli_epi16(gx, 1), below127),
                                _mm256_slli_epi16(gx, 2), below63);
        gy = _mm256_blendv_epi8(_mm256_blendv_epi8(gy, _mm256_slli_epi16(gy, 1), below127),
                                _mm256_slli_epi16(gy, 2), below63);
        const __m256i four = _mm256_set1_epi16(4), last = _mm256_set1_epi16(32);
        const __m256i row =
            _mm256_min_epi16(_mm256_srai_epi16(_mm256_add_epi16(gy, four), 3), last);
        const __m256i column =
            _mm256_min_epi16(_mm256_srai_epi16(_mm256_add_epi16(gx, four), 3), last);
        const __m256i index =
            _mm256_add_epi16(_mm256_mullo_epi16(row, _mm256_set1_epi16(33)), column);
        const __m256i lowValues = _mm256_i32gather_epi32(
            tables.directions, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(index)), 4);
        const __m256i highValues = _mm256_i32gather_epi32(
            tables.directions, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(index, 1)), 4);
        // Packing works within 128-bit lanes; the permute restores the order.
        const __m256i value = _mm256_permute4x64_epi64(_mm256_packs_epi32(lowValues, highValues),
                                                       _MM_SHUFFLE(3, 1, 2, 0));
        __m256i cls =
            _mm256_blendv_epi8(value, _mm256_sub_epi16(_mm256_set1_epi16(8), value), isNegative);
        cls = _mm256_blendv_epi8(cls, _mm256_set1_epi16(kClassSmoothArea), isSmooth);
        cls = _mm256_blendv_epi8(_mm256_set1_epi16(kFlat), cls, notFlat);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(classes + x),
            _mm_packus_epi16(_mm256_castsi256_si128(cls), _mm256_extracti128_si256(cls, 1)));
    }
}

AVX2_FUNCTION int SplitPixelsAvx2(const uint8_t* pixels, int count, int16_t* blue, int16_t* green,
                                  int16_t* red, int16_t* low) {
    const SimdTables& tables = Tables();
    int16_t* planes[3] = {blue, green, red};
    int x = 0;
    for (; x + 16 <= count; x += 16, pixels += 48) {
        const __m128i chunks[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 32))};
        __m128i channels[3];
        for (int c = 0; c < 3; ++c) {
            channels[c] = _mm_setzero_si128();
            for (int chunk = 0; chunk < 3; ++chunk) {
                const __m128i order =
                    _mm_load_si128(reinterpret_cast<const __m128i*>(tables.deinterleave[c][chunk]));
                channels[c] = _mm_or_si128(channels[c], _mm_shuffle_epi8(chunks[chunk], order));
            }
            if (planes[c] != nullptr) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[c] + x),
                                    _mm256_cvtepu8_epi16(channels[c]));
            }
        }
        if (low != nullptr) {
            const __m128i smallest =
                _mm_min_epu8(channels[0], _mm_min_epu8(channels[1], channels[2]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(low + x),
                                _mm256_cvtepu8_epi16(smallest));
        }
    }
    return x;
}

// Writes 16 pixels' left and right sub-pixels (16-bit, one vector per
// channel) as 96 interleaved bytes.
AVX2_FUNCTION inline void StoreInterleaved(const __m256i* left, const __m256i* right,
                                           const SimdTables& tables, uint8_t* out) {
    __m256i packed[3];
    for (int c = 0; c < 3; ++c) {
        packed[c] = _mm256_packus_epi16(left[c], right[c]);
    }
    __m256i chunks[3];
    for (int chunk = 0; chunk < 3; ++chunk) {
        __m256i bytes = _mm256_setzero_si256();
        for (int c = 0; c < 3; ++c) {
            const __m256i order =
                _mm256_load_si256(reinterpret_cast<const __m256i*>(tables.interleave[chunk][c]));
            bytes = _mm256_or_si256(bytes, _mm256_shuffle_epi8(packed[c], order));
        }
        chunks[chunk] = bytes;
    }
    for (int chunk = 0; chunk < 3; ++chunk) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk),
                         _mm256_castsi256_si128(chunks[chunk]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 48 + 16 * chunk),
                         _mm256_extracti128_si256(chunks[chunk], 1));
    }
}

// Class kernels of mixed classes: pairs of taps times per-lane pairs of
// weights, summed in 32 bits.
AVX2_FUNCTION inline void MixedClassValues(const __m256i* taps, const __m256i* weights,
                                           __m256i* values) {
    __m256i pairs[kPairs][2];
    for (int pair = 0; pair < kPairs; ++pair) {
        const __m256i first = taps[kPairTaps[pair][0]];
        const __m256i second =
            kPairTaps[pair][1] == kTapCount ? _mm256_setzero_si256() : taps[kPairTaps[pair][1]];
        pairs[pair][0] = _mm256_unpacklo_epi16(first, second);
        pairs[pair][1] = _mm256_unpackhi_epi16(first, second);
    }
    for (int sub = 0; sub < kSubPixelCount; ++sub) {
        const __m256i* w = weights + sub * kPairs * 2;
        __m256i low = _mm256_madd_epi16(pairs[0][0], w[0]);
        __m256i high = _mm256_madd_epi16(pairs[0][1], w[1]);
        for (int pair = 1; pair < kPairs; ++pair) {
            low = _mm256_add_epi32(low, _mm256_madd_epi16(pairs[pair][0], w[2 * pair]));
            high = _mm256_add_epi32(high, _mm256_madd_epi16(pairs[pair][1], w[2 * pair + 1]));
        }
        values[sub] = _mm256_packs_epi32(_mm256_srai_epi32(low, 8), _mm256_srai_epi32(high, 8));
    }
}

// Rows of a mirrored kernel (see below) with every weight broadcast to all
// lanes, prepared once per row of blocks.
struct KernelRows {
    AVX2_FUNCTION explicit KernelRows(const int16_t (*rows)[3]) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                weight[row][column] = _mm256_set1_epi16(rows[row][column]);
            }
        }
    }
    __m256i weight[3][3];  // own row, middle row, far row; left to right
};

AVX2_FUNCTION inline __m256i RowFilter(__m256i left, __m256i centre, __m256i right,
                                       const __m256i* w) {
    return _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(left, w[0]), _mm256_mullo_epi16(centre, w[1])),
        _mm256_mullo_epi16(right, w[2]));
}

// Sums of a kernel whose four sub-pixel versions are mirror images of the
// top-left one, given by its rows: ten row filters serve all four. The sums
// are taken modulo 2^16, which is exact whenever the true sum fits 16 bits.
AVX2_FUNCTION inline void MirroredKernelSums(const __m256i* taps, const KernelRows& rows,
                                             __m256i* sums) {
    const __m256i* near = rows.weight[0];  // the row on the sub-pixel's own side
    const __m256i* middle = rows.weight[1];
    const __m256i* far = rows.weight[2];
    const __m256i middleLeft = RowFilter(taps[ML], taps[C], taps[MR], middle);
    const __m256i middleRight = RowFilter(taps[MR], taps[C], taps[ML], middle);
    sums[kTopLeft] = _mm256_add_epi16(
        _mm256_add_epi16(RowFilter(taps[TL], taps[TC], taps[TR], near), middleLeft),
        RowFilter(taps[BL], taps[BC], taps[BR], far));
    sums[kTopRight] = _mm256_add_epi16(
        _mm256_add_epi16(RowFilter(taps[TR], taps[TC], taps[TL], near), middleRight),
        RowFilter(taps[BR], taps[BC], taps[BL], far));
    sums[kBottomLeft] =
        _mm256_add_epi16(_mm256_add_epi16(RowFilter(taps[TL], taps[TC], taps[TR], far), middleLeft),
                         RowFilter(taps[BL], taps[BC], taps[BR], near));
    sums[kBottomRight] = _mm256_add_epi16(
        _mm256_add_epi16(RowFilter(taps[TR], taps[TC], taps[TL], far), middleRight),
        RowFilter(taps[BR], taps[BC], taps[BL], near));
}

// The smooth class in 16 bits: with its centre weight written as 256 - 8,
// the value is C + ((sum of the kernel with centre weight -8) >> 8), and
// that sum lies within 16 bits.
AVX2_FUNCTION inline void SmoothAreaValues(const __m256i* taps, const KernelRows& rows,
                                           __m256i* values) {
    MirroredKernelSums(taps, rows, values);
    for (int sub = 0; sub < kSubPixelCount; ++sub) {
        values[sub] = _mm256_add_epi16(taps[C], _mm256_srai_epi16(values[sub], 8));
    }
}

// The smoothing kernels blended in by the sharpness. Their weights are
// positive and sum to 256, so their sums fit 16 unsigned bits.
AVX2_FUNCTION inline void SmoothingValues(const __m256i* taps, const KernelRows& rows,
                                          __m256i* values) {
    MirroredKernelSums(taps, rows, values);
    for (int sub = 0; sub < kSubPixelCount; ++sub) {
        values[sub] = _mm256_srli_epi16(values[sub], 8);
    }
}

AVX2_FUNCTION void DoubleBlocksAvx2(const PlaneRow& above, const PlaneRow& mid,
                                    const PlaneRow& below, const uint8_t* classes, int count,
                                    int sharpness, uint8_t* top, uint8_t* bottom) {
    const SimdTables& tables = Tables();
    const KernelRows smoothAreaRows(tables.smoothAreaRows);
    const KernelRows smoothingRows(tables.smoothingRows);
    const __m256i keep = _mm256_set1_epi16(static_cast<int16_t>(16 - sharpness));
    const __m256i blend = _mm256_set1_epi16(static_cast<int16_t>(sharpness));
    // Class bytes in the lane order of the 16-bit unpack instructions:
    // pixels 0-3 and 8-11 first, then 4-7 and 12-15.
    const __m128i unpackOrder = _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15);

    for (int x = 0; x < count; x += 16) {
        const __m128i classBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + x));
        const __m128i flatBytes =
            _mm_cmpeq_epi8(classBytes, _mm_set1_epi8(static_cast<char>(kFlat)));
        if (_mm_movemask_epi8(flatBytes) == 0xFFFF) {
            // A flat run: every block is its pixel, replicated.
            __m256i centre[3];
            for (int c = 0; c < 3; ++c) {
                centre[c] = Load(mid.channel[c] + x + 1);
            }
            StoreInterleaved(centre, centre, tables, top + 6 * x);
            StoreInterleaved(centre, centre, tables, bottom + 6 * x);
            continue;
        }
        const __m256i flat = _mm256_cvtepi8_epi16(flatBytes);

        // Weights per lane for the pixels' classes; runs of the smooth class
        // (by far the most frequent in photos) take a shorter path.
        const __m256i* weights;
        __m256i mixed[kSubPixelCount * kPairs * 2];
        const __m128i smoothOrFlat =
            _mm_or_si128(flatBytes, _mm_cmpeq_epi8(classBytes, _mm_set1_epi8(kClassSmoothArea)));
        if (_mm_movemask_epi8(smoothOrFlat) == 0xFFFF) {
            weights = nullptr;
        } else {
            const __m128i ordered = _mm_shuffle_epi8(classBytes, unpackOrder);
            const __m256i classLow = _mm256_cvtepu8_epi32(ordered);
            const __m256i classHigh = _mm256_cvtepu8_epi32(_mm_srli_si128(ordered, 8));
            const __m256i nine = _mm256_set1_epi32(kClassSmoothArea), seven = _mm256_set1_epi32(7);
            const __m256i nineLow = _mm256_cmpeq_epi32(classLow, nine);
            const __m256i nineHigh = _mm256_cmpeq_epi32(classHigh, nine);
            const __m256i lookupLow = _mm256_and_si256(classLow, seven);
            const __m256i lookupHigh = _mm256_and_si256(classHigh, seven);
            const __m256i* smoothArea = reinterpret_cast<const __m256i*>(tables.smoothArea);
            for (int sub = 0; sub < kSubPixelCount; ++sub) {
                for (int pair = 0; pair < kPairs; ++pair) {
                    const int at = (sub * kPairs + pair) * 2;
                    const __m256i byClass = _mm256_load_si256(
                        reinterpret_cast<const __m256i*>(tables.byClass[sub][pair]));
                    mixed[at] = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(byClass, lookupLow),
                                                   smoothArea[at], nineLow);
                    mixed[at + 1] =
                        _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(byClass, lookupHigh),
                                           smoothArea[at + 1], nineHigh);
                }
            }
            weights = mixed;
        }

        // New values per sub-pixel and channel, before limiting.
        __m256i value[kSubPixelCount][3];
        for (int c = 0; c < 3; ++c) {
            const __m256i taps[kTapCount] = {
                Load(above.channel[c] + x),     Load(above.channel[c] + x + 1),
                Load(above.channel[c] + x + 2), Load(mid.channel[c] + x),
                Load(mid.channel[c] + x + 1),   Load(mid.channel[c] + x + 2),
                Load(below.channel[c] + x),     Load(below.channel[c] + x + 1),
                Load(below.channel[c] + x + 2)};
            __m256i v[kSubPixelCount], s[kSubPixelCount];
            if (weights == nullptr) {
                SmoothAreaValues(taps, smoothAreaRows, v);
            } else {
                MixedClassValues(taps, weights, v);
            }
            SmoothingValues(taps, smoothingRows, s);
            for (int sub = 0; sub < kSubPixelCount; ++sub) {
                value[sub][c] =
                    _mm256_srai_epi16(_mm256_add_epi16(_mm256_mullo_epi16(v[sub], keep),
                                                       _mm256_mullo_epi16(s[sub], blend)),
                                      4);
            }
        }

        // Limiting to the neighbours: left or right, above or below, and
        // the centre. Ranges over the vertical neighbour and the centre are
        // shared by the two sub-pixels of a row.
        const NeighbourRanges lows(Load(mid.low + x), Load(mid.low + x + 2),
                                   Load(above.low + x + 1), Load(below.low + x + 1),
                                   Load(mid.low + x + 1));
        __m256i newLow[kSubPixelCount], low[kSubPixelCount];
        for (int sub = 0; sub < kSubPixelCount; ++sub) {
            newLow[sub] = Min3(value[sub][0], value[sub][1], value[sub][2]);
            low[sub] = Clamp(newLow[sub], lows.low[sub], lows.high[sub]);
        }
        __m256i limited[kSubPixelCount][3];
        for (int c = 0; c < 3; ++c) {
            const __m256i left = Load(mid.channel[c] + x), right = Load(mid.channel[c] + x + 2);
            const __m256i up = Load(above.channel[c] + x + 1);
            const __m256i down = Load(below.channel[c] + x + 1);
            const __m256i centre = Load(mid.channel[c] + x + 1);
            const NeighbourRanges channels(left, right, up, down, centre);
            const NeighbourRanges offsets(
                _mm256_sub_epi16(left, lows.left), _mm256_sub_epi16(right, lows.right),
                _mm256_sub_epi16(up, lows.up), _mm256_sub_epi16(down, lows.down),
                _mm256_sub_epi16(centre, lows.centre));
            for (int sub = 0; sub < kSubPixelCount; ++sub) {
                const __m256i offset = Clamp(_mm256_sub_epi16(value[sub][c], newLow[sub]),
                                             offsets.low[sub], offsets.high[sub]);
                // Clamping into the channel range (inside 0..255) also does
                // the clamp to 0..255.
                const __m256i channel = Clamp(_mm256_add_epi16(offset, low[sub]), channels.low[sub],
                                              channels.high[sub]);
                limited[sub][c] = _mm256_blendv_epi8(channel, centre, flat);
            }
        }
        StoreInterleaved(limited[kTopLeft], limited[kTopRight], tables, top + 6 * x);
        StoreInterleaved(limited[kBottomLeft], limited[kBottomRight], tables, bottom + 6 * x);
    }
}

}  // namespace

bool SimdAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

static int SplitPixelsVector(const uint8_t* pixels, int count, int16_t* blue, int16_t* green,
                             int16_t* red, int16_t* low) {
    return SimdAvailable() ? SplitPixelsAvx2(pixels, count, blue, green, red, low) : 0;
}

void ClassifyRowSimd(const CellRows& cells, int count, int flatness, int edgeHigh,
                     uint8_t* classes) {
    ClassifyAvx2(cells, count, flatness, edgeHigh, classes);
}

void DoubleBlocksSimd(const PlaneRow& above, const PlaneRow& mid, const PlaneRow& below,
                      const uint8_t* classes, int count, int sharpness, uint8_t* top,
                      uint8_t* bottom) {
    DoubleBlocksAvx2(above, mid, below, classes, count, sharpness, top, bottom);
}

#else

bool SimdAvailable() {
    return false;
}

static int SplitPixelsVector(const uint8_t*, int, int16_t*, int16_t*, int16_t*, int16_t*) {
    return 0;
}

void ClassifyRowSimd(const CellRows&, int, int, int, uint8_t*) {}

void DoubleBlocksSimd(const PlaneRow&, const PlaneRow&, const PlaneRow&, const uint8_t*, int, int,
                      uint8_t*, uint8_t*) {}

#endif

void SplitPixels(const uint8_t* pixels, int count, int16_t* blue, int16_t* green, int16_t* red,
                 int16_t* low) {
    const int done = SplitPixelsVector(pixels, count, blue, green, red, low);
    pixels += 3 * done;
    for (int x = done; x < count; ++x, pixels += 3) {
        if (blue != nullptr) {
            blue[x] = pixels[0];
        }
        if (green != nullptr) {
            green[x] = pixels[1];
        }
        if (red != nullptr) {
            red[x] = pixels[2];
        }
        if (low != nullptr) {
            low[x] = std::min({pixels[0], pixels[1], pixels[2]});
        }
    }
}

}  // namespace vela::core::doubler
