/*
 * Builds a BMP file from a packed DIB by putting a 14-byte file header in front of it. The
 * header's own sizes are checked against the buffer before anything is copied, and the DIB follows
 * the header unchanged.
 */
#include "lumetta/capture/BitmapFile.h"

#include <cstdlib>

#include "platform/dshow/Dib.h"

using namespace dib;

std::uint32_t DibColorTableBytes(std::uint16_t bitCount, std::uint32_t colorsUsed) {
    if (colorsUsed != 0) {
        return 4 * colorsUsed;
    }
    // For example, 8 bits per pixel gives 4 << 8 = 1024 bytes (256 entries), 1 bit gives 8 bytes,
    // and 24 bits gives none.
    return bitCount <= 8 ? 4u << bitCount : 0;
}

QByteArray BitmapFileBytes(const unsigned char* dib, std::size_t size) {
    if (dib == nullptr || size < kInfoHeaderSize) {
        return {};
    }
    const BITMAPINFOHEADER header = GetInfoHeader(dib);
    const std::uint16_t bitCount = header.biBitCount;
    const std::uint32_t colorsUsed = header.biClrUsed;
    std::uint32_t imageSize = header.biSizeImage;
    // Depths above 32 bits and tables of more than 256 entries are refused, so the colour table
    // never adds more than 1024 bytes.
    if (header.biSize < kInfoHeaderSize || bitCount == 0 || bitCount > 32 || colorsUsed > 256) {
        return {};
    }
    if (imageSize == 0) {
        // Uncompressed pictures may leave the size out: whole padded rows.
        // Taken in 64 bits, where even the most negative side has a size,
        // and checked before multiplying, so that no product can wrap.
        const std::int64_t stride = DibStride(std::llabs(header.biWidth), bitCount);
        const std::int64_t rows = std::llabs(header.biHeight);
        // This check keeps stride * rows at or below 0xFFFFFFFF, so the product fits the 32-bit
        // image size.
        if (rows != 0 && stride > 0xFFFFFFFF / rows) {
            return {};
        }
        imageSize = static_cast<std::uint32_t>(stride * rows);
    }
    // For a 24-bit DIB with a 40-byte header: 14 + 40 + 0 = 54.
    const std::uint64_t pixelOffset = kFileHeaderSize + static_cast<std::uint64_t>(header.biSize) +
                                      DibColorTableBytes(bitCount, colorsUsed);
    const std::uint64_t fileSize = pixelOffset + imageSize;
    // fileSize minus the file header is the DIB length that the header claims, so it must fit the
    // given buffer. The BMP size field also holds only 32 bits.
    if (fileSize - kFileHeaderSize > size || fileSize > 0xFFFFFFFFu) {
        return {};
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(fileSize));
    bytes.append("BM", 2);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(fileSize), 4);
    // The two reserved 16-bit fields, both zero.
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(pixelOffset), 4);
    bytes.append(reinterpret_cast<const char*>(dib),
                 static_cast<qsizetype>(fileSize - kFileHeaderSize));
    return bytes;
}
