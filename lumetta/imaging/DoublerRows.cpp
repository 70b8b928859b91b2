/*
 * Turns the padded source into per-cell gradient maps and doubles picture rows into pairs of
 * output rows. ComputeGradientMaps fills gx and gy from a luminance estimate. For each row,
 * RowDoubler classifies each region pixel from the four cells around it and writes its 2 x 2
 * block, either replicated or from ComputeBlock. On the vector path, the Simd routines handle the
 * leading multiple of 16 pixels, using 16-bit colour planes cached for three padded rows.
 * UseOwnCellRow lets a chunk read one cell row from a private buffer.
 */
#include "lumetta/imaging/DoublerRows.h"

#include <algorithm>
#include <cstring>

namespace vela::core::doubler {

// Four pixel rows of int16: upper, lower, green and red, laid out in that order by
// ComputeGradientMaps.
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
    // Cell row y spans pixel rows y and y + 1, so endRow may be at most height - 1. Results land
    // at the start of gx and gy, not at row firstRow.
    for (int y = firstRow; y < endRow; ++y) {
        readRow(y + 1, lower);
        int16_t* gxRow = gx + static_cast<size_t>(y - firstRow) * cells;
        int16_t* gyRow = gy + static_cast<size_t>(y - firstRow) * cells;
        for (int x = 0; x < cells; ++x) {
            // Right column minus left column and lower row minus upper row, each summed over the
            // cell and divided by 4: a = c = 10, b = d = 50 gives gx 20 and gy 0.
            const int a = upper[x], b = upper[x + 1], c = lower[x], d = lower[x + 1];
            gxRow[x] = static_cast<int16_t>((b + d - a - c) >> 2);
            gyRow[x] = static_cast<int16_t>(((c - a) + (d - b)) >> 2);
        }
        // The lower row becomes the next upper one, so each pixel row is split only once.
        std::swap(upper, lower);
    }
}

// The vector path is given no mode and no noise, so mode 1 and any noise stay on the portable
// path.
RowDoubler::RowDoubler(const PaddedPicture& source, const GradientMaps& gradients,
                       const DoublerSetup& setup)
    : m_source(source),
      m_gradients(gradients),
      m_setup(setup),
      m_bSimd(setup.allowSimd && setup.mode != 1 && setup.noise == 0 && SimdAvailable()),
      m_classes(setup.width) {
    if (m_bSimd) {
        // The column left and right of the region, and room for a full
        // vector past the last pixel.
        m_nPlaneWidth = (setup.width + 2 + 15) / 16 * 16 + 16;
        m_planes.resize(static_cast<size_t>(3) * 4 * m_nPlaneWidth);
    }
}

const int16_t* RowDoubler::Planes(int paddedRow) {
    // Three consecutive padded rows always fall in different slots, so the next output row reuses
    // two of them without splitting again.
    const int slot = paddedRow % 3;
    int16_t* planes = m_planes.data() + static_cast<size_t>(slot) * 4 * m_nPlaneWidth;
    if (m_planeRows[slot] != paddedRow) {
        m_planeRows[slot] = paddedRow;
        const uint8_t* pixel = m_source.bytes + static_cast<size_t>(paddedRow) * m_source.stride +
                               3 * static_cast<size_t>(m_setup.left + m_setup.border - 1);
        SplitPixels(pixel, m_setup.width + 2, planes, planes + m_nPlaneWidth,
                    planes + 2 * m_nPlaneWidth, planes + 3 * m_nPlaneWidth);
    }
    return planes;
}

void RowDoubler::ClassifyRow(int row) {
    // The pixel's padded position is (px, py); the four cells touching it
    // have their top-left corners at (px - 1 .. px, py - 1 .. py).
    const int py = m_setup.top + row + m_setup.border;
    // Index of the cell whose top-left pixel lies left of the region's first pixel, so cells x and
    // x + 1 straddle pixel x.
    const size_t firstCell = static_cast<size_t>(m_setup.left + m_setup.border - 1);
    auto cellRow = [&](int y, const int16_t* map, const int16_t* ownRow) {
        return (y == m_nOwnRow ? ownRow : map + static_cast<size_t>(y) * m_gradients.width) +
               firstCell;
    };
    const CellRows cells{
        cellRow(py - 1, m_gradients.gx, m_pOwnGx), cellRow(py - 1, m_gradients.gy, m_pOwnGy),
        cellRow(py, m_gradients.gx, m_pOwnGx), cellRow(py, m_gradients.gy, m_pOwnGy)};
    int x = 0;
    if (m_bSimd) {
        // Vector code classifies the first multiple of 16 pixels and the loop below does the rest:
        // width 100 gives 0..95, then 96..99.
        x = m_setup.width / 16 * 16;
        ClassifyRowSimd(cells, x, m_setup.thresholds.flatness, m_setup.thresholds.edgeHigh,
                        m_classes.data());
    }
    for (; x < m_setup.width; ++x) {
        const CellGradients around = {
            {cells.upperGx[x], cells.upperGx[x + 1], cells.lowerGx[x], cells.lowerGx[x + 1]},
            {cells.upperGy[x], cells.upperGy[x + 1], cells.lowerGy[x], cells.lowerGy[x + 1]}};
        m_classes[x] = ClassifyPixel(around, m_setup.thresholds, m_setup.mode);
    }
    // Outside the band the replicated blocks stay.
    std::fill(m_classes.begin(), m_classes.begin() + m_setup.bandBegin, kFlat);
    std::fill(m_classes.begin() + std::max(m_setup.bandBegin, m_setup.bandEnd), m_classes.end(),
              kFlat);
}

void RowDoubler::UseOwnCellRow(int cellRow, const int16_t* gx, const int16_t* gy) {
    m_nOwnRow = cellRow;
    m_pOwnGx = gx;
    m_pOwnGy = gy;
}

void RowDoubler::DoublePixels(int from, int to, const uint8_t* above, const uint8_t* mid,
                              const uint8_t* below, uint8_t* top, uint8_t* bottom) {
    for (int x = from; x < to; ++x) {
        const int offset = 3 * x;
        if (m_classes[x] == kFlat) {
            // Replication: the pixel fills its whole 2 x 2 block.
            for (uint8_t* out : {top + 2 * offset, bottom + 2 * offset}) {
                std::memcpy(out, mid + offset, 3);
                std::memcpy(out + 3, mid + offset, 3);
            }
            continue;
        }
        // m_noise carries on across every row this doubler handles, so the noise drawn depends on
        // which rows reach it.
        ComputeBlock(above + offset, mid + offset, below + offset, m_classes[x], m_setup.sharpness,
                     m_setup.mode, m_setup.noise, m_noise, top + 2 * offset, bottom + 2 * offset);
    }
}

void RowDoubler::Double(int firstRow, int endRow, uint8_t* output, int outputStride) {
    const size_t firstColumn = 3 * static_cast<size_t>(m_setup.left + m_setup.border);
    const int vectorPixels = m_bSimd ? m_setup.width / 16 * 16 : 0;
    for (int row = firstRow; row < endRow; ++row) {
        const int py = m_setup.top + row + m_setup.border;
        const uint8_t* mid =
            m_source.bytes + static_cast<size_t>(py) * m_source.stride + firstColumn;
        uint8_t* top = output + static_cast<size_t>(2 * (row - firstRow)) * outputStride;
        uint8_t* bottom = top + outputStride;
        ClassifyRow(row);
        if (vectorPixels > 0) {
            auto planeRow = [this](int paddedRow) {
                const int16_t* planes = Planes(paddedRow);
                return PlaneRow{{planes, planes + m_nPlaneWidth, planes + 2 * m_nPlaneWidth},
                                planes + 3 * m_nPlaneWidth};
            };
            const PlaneRow above = planeRow(py - 1), centre = planeRow(py),
                           below = planeRow(py + 1);
            DoubleBlocksSimd(above, centre, below, m_classes.data(), vectorPixels,
                             m_setup.sharpness, top, bottom);
        }
        // Finishes the pixels the vector path left, with the padded rows just above and below as
        // neighbours. Without the vector path, this call does the whole row.
        DoublePixels(vectorPixels, m_setup.width, mid - m_source.stride, mid, mid + m_source.stride,
                     top, bottom);
    }
}

}  // namespace vela::core::doubler
