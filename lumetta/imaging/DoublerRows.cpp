#include "lumetta/imaging/DoublerRows.h"

#include <algorithm>
#include <cstring>

namespace vela::core::doubler {

size_t GradientScratchSize(const PaddedPicture& source) {
    return 4 * static_cast<size_t>(source.width);
}

void ComputeGradientMaps(const PaddedPicture& source, int firstRow, int endRow, int16_t* gx,
                         int16_t* gy, int16_t* scratch) {
    const int cells = source.width - 1;
    // Luminance estimate (green + red) / 2 of the two pixel rows of a cell
    // row; the lower row becomes the next upper one.
    int16_t* upper = scratch;
    int16_t* lower = upper + source.width;
    int16_t* green = lower + source.width;
    int16_t* red = green + source.width;
    auto readRow = [&](int y, int16_t* out) {
        SplitPixels(source.bytes + static_cast<size_t>(y) * source.stride, source.width, nullptr,
                    green, red, nullptr);
        for (int x = 0; x < source.width; ++x) {
            out[x] = static_cast<int16_t>((green[x] + red[x]) >> 1);
        }
    };
    readRow(firstRow, upper);
    for (int y = firstRow; y < endRow; ++y) {
        readRow(y + 1, lower);
        int16_t* gxRow = gx + static_cast<size_t>(y - firstRow) * cells;
        int16_t* gyRow = gy + static_cast<size_t>(y - firstRow) * cells;
        for (int x = 0; x < cells; ++x) {
            const int a = upper[x], b = upper[x + 1], c = lower[x], d = lower[x + 1];
            gxRow[x] = static_cast<int16_t>((b + d - a - c) >> 2);
            gyRow[x] = static_cast<int16_t>(((c - a) + (d - b)) >> 2);
        }
        std::swap(upper, lower);
    }
}

RowDoubler::RowDoubler(const PaddedPicture& source, const GradientMaps& gradients,
                       const DoublerSetup& setup)
    : source_(source),
      gradients_(gradients),
      setup_(setup),
      simd_(setup.allowSimd && setup.mode != 1 && setup.noise == 0 && SimdAvailable()),
      classes_(setup.width) {
    if (simd_) {
        // The column left and right of the region, and room for a full
        // vector past the last pixel.
        planeWidth_ = (setup.width + 2 + 15) / 16 * 16 + 16;
        planes_.resize(static_cast<size_t>(3) * 4 * planeWidth_);
    }
}

const int16_t* RowDoubler::Planes(int paddedRow) {
    const int slot = paddedRow % 3;
    int16_t* planes = planes_.data() + static_cast<size_t>(slot) * 4 * planeWidth_;
    if (planeRows_[slot] != paddedRow) {
        planeRows_[slot] = paddedRow;
        const uint8_t* pixel = source_.bytes + static_cast<size_t>(paddedRow) * source_.stride +
                               3 * static_cast<size_t>(setup_.left + setup_.border - 1);
        SplitPixels(pixel, setup_.width + 2, planes, planes + planeWidth_, planes + 2 * planeWidth_,
                    planes + 3 * planeWidth_);
    }
    return planes;
}

void RowDoubler::ClassifyRow(int row) {
    // The pixel's padded position is (px, py); the four cells touching it
    // have their top-left corners at (px - 1 .. px, py - 1 .. py).
    const int py = setup_.top + row + setup_.border;
    const size_t firstCell = static_cast<size_t>(setup_.left + setup_.border - 1);
    auto cellRow = [&](int y, const int16_t* map, const int16_t* ownRow) {
        return (y == ownRow_ ? ownRow : map + static_cast<size_t>(y) * gradients_.width) +
               firstCell;
    };
    const CellRows cells{cellRow(py - 1, gradients_.gx, ownGx_),
                         cellRow(py - 1, gradients_.gy, ownGy_), cellRow(py, gradients_.gx, ownGx_),
                         cellRow(py, gradients_.gy, ownGy_)};
    int x = 0;
    if (simd_) {
        x = setup_.width / 16 * 16;
        ClassifyRowSimd(cells, x, setup_.thresholds.flatness, setup_.thresholds.edgeHigh,
                        classes_.data());
    }
    for (; x < setup_.width; ++x) {
        const CellGradients around = {
            {cells.upperGx[x], cells.upperGx[x + 1], cells.lowerGx[x], cells.lowerGx[x + 1]},
            {cells.upperGy[x], cells.upperGy[x + 1], cells.lowerGy[x], cells.lowerGy[x + 1]}};
        classes_[x] = ClassifyPixel(around, setup_.thresholds, setup_.mode);
    }
    // Outside the band the replicated blocks stay.
    std::fill(classes_.begin(), classes_.begin() + setup_.bandBegin, kFlat);
    std::fill(classes_.begin() + std::max(setup_.bandBegin, setup_.bandEnd), classes_.end(), kFlat);
}

void RowDoubler::UseOwnCellRow(int cellRow, const int16_t* gx, const int16_t* gy) {
    ownRow_ = cellRow;
    ownGx_ = gx;
    ownGy_ = gy;
}

void RowDoubler::DoublePixels(int from, int to, const uint8_t* above, const uint8_t* mid,
                              const uint8_t* below, uint8_t* top, uint8_t* bottom) {
    for (int x = from; x < to; ++x) {
        const int offset = 3 * x;
        if (classes_[x] == kFlat) {
            // Replication: the pixel fills its whole 2 x 2 block.
            for (uint8_t* out : {top + 2 * offset, bottom + 2 * offset}) {
                std::memcpy(out, mid + offset, 3);
                std::memcpy(out + 3, mid + offset, 3);
            }
            continue;
        }
        ComputeBlock(above + offset, mid + offset, below + offset, classes_[x], setup_.sharpness,
                     setup_.mode, setup_.noise, noise_, top + 2 * offset, bottom + 2 * offset);
    }
}

void RowDoubler::Double(int firstRow, int endRow, uint8_t* output, int outputStride) {
    const size_t firstColumn = 3 * static_cast<size_t>(setup_.left + setup_.border);
    const int vectorPixels = simd_ ? setup_.width / 16 * 16 : 0;
    for (int row = firstRow; row < endRow; ++row) {
        const int py = setup_.top + row + setup_.border;
        const uint8_t* mid = source_.bytes + static_cast<size_t>(py) * source_.stride + firstColumn;
        uint8_t* top = output + static_cast<size_t>(2 * (row - firstRow)) * outputStride;
        uint8_t* bottom = top + outputStride;
        ClassifyRow(row);
        if (vectorPixels > 0) {
            auto planeRow = [this](int paddedRow) {
                const int16_t* planes = Planes(paddedRow);
                return PlaneRow{{planes, planes + planeWidth_, planes + 2 * planeWidth_},
                                planes + 3 * planeWidth_};
            };
            const PlaneRow above = planeRow(py - 1), centre = planeRow(py),
                           below = planeRow(py + 1);
            DoubleBlocksSimd(above, centre, below, classes_.data(), vectorPixels, setup_.sharpness,
                             top, bottom);
        }
        DoublePixels(vectorPixels, setup_.width, mid - source_.stride, mid, mid + source_.stride,
                     top, bottom);
    }
}

}  // namespace vela::core::doubler
