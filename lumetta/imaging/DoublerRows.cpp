#include "lumetta/imaging/DoublerRows.h"

#include <cstring>

namespace vela::core::doubler {

void ComputeGradientMaps(const PaddedPicture& source, int16_t* gx, int16_t* gy) {
    const int cells = source.width - 1;
    for (int y = 0; y + 1 < source.height; ++y) {
        const uint8_t* upper = source.bytes + static_cast<size_t>(y) * source.stride;
        const uint8_t* lower = upper + source.stride;
        int16_t* gxRow = gx + static_cast<size_t>(y) * cells;
        int16_t* gyRow = gy + static_cast<size_t>(y) * cells;
        // Luminance estimate (green + red) / 2 of the cell's left column.
        int a = (upper[1] + upper[2]) >> 1;
        int c = (lower[1] + lower[2]) >> 1;
        for (int x = 0; x < cells; ++x) {
            const int b = (upper[3 * x + 4] + upper[3 * x + 5]) >> 1;
            const int d = (lower[3 * x + 4] + lower[3 * x + 5]) >> 1;
            gxRow[x] = static_cast<int16_t>((b + d - a - c) >> 2);
            gyRow[x] = static_cast<int16_t>(((c - a) + (d - b)) >> 2);
            a = b;
            c = d;
        }
    }
}

RowDoubler::RowDoubler(const PaddedPicture& source, const GradientMaps& gradients,
                       const DoublerSetup& setup)
    : source_(source), gradients_(gradients), setup_(setup), classes_(setup.width) {}

void RowDoubler::ClassifyRow(int row) {
    // The pixel's padded position is (px, py); the four cells touching it
    // have their top-left corners at (px - 1 .. px, py - 1 .. py).
    const int py = setup_.top + row + setup_.border;
    const size_t upperCells = static_cast<size_t>(py - 1) * gradients_.width;
    const size_t lowerCells = upperCells + gradients_.width;
    for (int x = 0; x < setup_.width; ++x) {
        if (x < setup_.bandBegin || x >= setup_.bandEnd) {
            classes_[x] = kFlat;
            continue;
        }
        const size_t cx = static_cast<size_t>(setup_.left + x + setup_.border - 1);
        CellGradients cells;
        const size_t index[4] = {upperCells + cx, upperCells + cx + 1, lowerCells + cx,
                                 lowerCells + cx + 1};
        for (int i = 0; i < 4; ++i) {
            cells.gx[i] = gradients_.gx[index[i]];
            cells.gy[i] = gradients_.gy[index[i]];
        }
        classes_[x] = ClassifyPixel(cells, setup_.thresholds, setup_.mode);
    }
}

void RowDoubler::DoubleRowPortable(const uint8_t* above, const uint8_t* mid, const uint8_t* below,
                                   uint8_t* top, uint8_t* bottom) {
    for (int x = 0; x < setup_.width; ++x) {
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
    for (int row = firstRow; row < endRow; ++row) {
        const int py = setup_.top + row + setup_.border;
        const uint8_t* mid = source_.bytes + static_cast<size_t>(py) * source_.stride + firstColumn;
        uint8_t* top = output + static_cast<size_t>(2 * (row - firstRow)) * outputStride;
        ClassifyRow(row);
        DoubleRowPortable(mid - source_.stride, mid, mid + source_.stride, top,
                          top + outputStride);
    }
}

}  // namespace vela::core::doubler
