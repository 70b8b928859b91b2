#pragma once
// Windows bitmap (BMP) files from packed DIBs: a 14-byte file header, then the
// DIB (BITMAPINFOHEADER, colour table, pixels) unchanged.

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Bytes of the colour table: 4 per entry; biClrUsed entries when set, else a
// full table for 8 bits per pixel or fewer, else none.
std::uint32_t DibColorTableBytes(std::uint16_t bitCount, std::uint32_t colorsUsed);

// The whole file for a DIB of `size` bytes. Empty when the DIB is shorter than
// its own header says, so that nothing past its end is ever written.
QByteArray BitmapFileBytes(const unsigned char* dib, std::size_t size);
