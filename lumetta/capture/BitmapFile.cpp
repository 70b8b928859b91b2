#include "lumetta/capture/BitmapFile.h"

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

std::uint32_t ReadLittleEndian(const unsigned char* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

}  // namespace

std::uint32_t DibColorTableBytes(std::uint16_t bitCount, std::uint32_t colorsUsed) {
    if (colorsUsed != 0) {
        return 4 * colorsUsed;
    }
    return bitCount <= 8 ? 4u << bitCount : 0;
}

QByteArray BitmapFileBytes(const unsigned char* dib, std::size_t size) {
    if (dib == nullptr || size < kInfoHeaderSize) {
        return {};
    }
    const std::uint32_t headerSize = ReadLittleEndian(dib, 4);
    const auto width = static_cast<std::int32_t>(ReadLittleEndian(dib + 4, 4));
    const auto height = static_cast<std::int32_t>(ReadLittleEndian(dib + 8, 4));
    const auto bitCount = static_cast<std::uint16_t>(ReadLittleEndian(dib + 14, 2));
    std::uint32_t imageSize = ReadLittleEndian(dib + 20, 4);
    const std::uint32_t colorsUsed = ReadLittleEndian(dib + 32, 4);
    if (headerSize < kInfoHeaderSize || bitCount == 0 || bitCount > 32 || colorsUsed > 256) {
        return {};
    }
    if (imageSize == 0) {
        // Uncompressed pictures may leave the size out: whole padded rows.
        const std::uint64_t stride =
            ((static_cast<std::uint64_t>(width < 0 ? -width : width) * bitCount + 31) / 32) * 4;
        const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
        if (stride * rows > 0xFFFFFFFFu) {
            return {};
        }
        imageSize = static_cast<std::uint32_t>(stride * rows);
    }
    const std::uint64_t pixelOffset = kFileHeaderSize + static_cast<std::uint64_t>(headerSize) +
                                      DibColorTableBytes(bitCount, colorsUsed);
    const std::uint64_t fileSize = pixelOffset + imageSize;
    if (fileSize - kFileHeaderSize > size || fileSize > 0xFFFFFFFFu) {
        return {};
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(fileSize));
    bytes.append("BM", 2);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(fileSize), 4);
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(pixelOffset), 4);
    bytes.append(reinterpret_cast<const char*>(dib),
                 static_cast<qsizetype>(fileSize - kFileHeaderSize));
    return bytes;
}
