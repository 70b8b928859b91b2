#pragma once
// Device-independent bitmaps as the capture graphs, the doubler and the
// bitmap files lay them out: rows padded to whole 4-byte words, a 40-byte
// BITMAPINFOHEADER, all numbers little-endian. Header-only and free of any
// library, so that the picture engines use the same rule as the graphs
// without linking them.

#include <cstdint>

namespace dib {

// Sizes of the file header of a .bmp file and of a BITMAPINFOHEADER.
constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Bytes per row of a picture `width` pixels wide: rows are padded to a
// multiple of 4 bytes. Wide enough for any width a header can state.
constexpr std::int64_t DibStride(std::int64_t width, int bitsPerPixel = 24) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// Writes the low `bytes` bytes of `value`, least significant first.
constexpr void PutLittleEndian(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

constexpr std::uint32_t GetLittleEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// The same onto the end of a byte container (QByteArray, std::string,
// std::vector<char>).
template <typename Bytes>
void AppendLittleEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

struct BITMAPINFOHEADER {
    std::uint32_t biSize = kInfoHeaderSize;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: rows bottom-up
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

// Writes `header` as the kInfoHeaderSize bytes at `at`.
constexpr void PutInfoHeader(const BITMAPINFOHEADER& header, unsigned char* at) {
    PutLittleEndian(at, header.biSize, 4);
    PutLittleEndian(at + 4, static_cast<std::uint32_t>(header.biWidth), 4);
    PutLittleEndian(at + 8, static_cast<std::uint32_t>(header.biHeight), 4);
    PutLittleEndian(at + 12, header.biPlanes, 2);
    PutLittleEndian(at + 14, header.biBitCount, 2);
    PutLittleEndian(at + 16, header.biCompression, 4);
    PutLittleEndian(at + 20, header.biSizeImage, 4);
    PutLittleEndian(at + 24, static_cast<std::uint32_t>(header.biXPelsPerMeter), 4);
    PutLittleEndian(at + 28, static_cast<std::uint32_t>(header.biYPelsPerMeter), 4);
    PutLittleEndian(at + 32, header.biClrUsed, 4);
    PutLittleEndian(at + 36, header.biClrImportant, 4);
}

// Reads the header from the kInfoHeaderSize bytes at `at`.
constexpr BITMAPINFOHEADER GetInfoHeader(const unsigned char* at) {
    BITMAPINFOHEADER header;
    header.biSize = GetLittleEndian(at, 4);
    header.biWidth = static_cast<std::int32_t>(GetLittleEndian(at + 4, 4));
    header.biHeight = static_cast<std::int32_t>(GetLittleEndian(at + 8, 4));
    header.biPlanes = static_cast<std::uint16_t>(GetLittleEndian(at + 12, 2));
    header.biBitCount = static_cast<std::uint16_t>(GetLittleEndian(at + 14, 2));
    header.biCompression = GetLittleEndian(at + 16, 4);
    header.biSizeImage = GetLittleEndian(at + 20, 4);
    header.biXPelsPerMeter = static_cast<std::int32_t>(GetLittleEndian(at + 24, 4));
    header.biYPelsPerMeter = static_cast<std::int32_t>(GetLittleEndian(at + 28, 4));
    header.biClrUsed = GetLittleEndian(at + 32, 4);
    header.biClrImportant = GetLittleEndian(at + 36, 4);
    return header;
}

}  // namespace dib
