#pragma once

#include <cstdint>
#include <vector>

// A plain, unoptimised doubler written straight from the rules (edge mode 0,
// no noise), against which the program's doubler is compared byte for byte.
namespace reference {

struct Picture {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row, a multiple of 4 unless a test says otherwise
    std::vector<uint8_t> bytes;

    const uint8_t* Pixel(int x, int y) const { return &bytes[y * stride + 3 * x]; }
};

// Rows padded to a multiple of 4 bytes, every byte `fill`.
Picture MakePicture(int width, int height, uint8_t fill = 0);

// Doubled picture (rows padded to a multiple of 4 bytes, padding 0).
Picture Double(const Picture& source, int sharpness = 4);

}  // namespace reference
