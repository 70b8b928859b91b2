/*
 * Generates pictures in the reference layout from fixed seeds, so every run sees the same bytes.
 * Random fills each channel from a seeded mt19937. HardEdge splits the picture into two colours
 * along a line through its centre. Photograph paints a landscape layer by layer from Fractal,
 * which sums ValueNoise octaves that each interpolate Hash lattice values. Put clamps every colour
 * into byte range before storing it. Row padding is never written, so it stays at the zero that
 * MakePicture fills in.
 */
#include "TestPictures.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace testpictures {

namespace {

// Clamping before the cast keeps out-of-range doubles from converting to a byte. The cast then
// truncates, so 254.9 is stored as 254.
void Put(reference::Picture& p, int x, int y, double b, double g, double r) {
    uint8_t* px = &p.bytes[y * p.stride + 3 * x];
    px[0] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
    px[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
    px[2] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
}

// Smooth value noise in 0..1, the sum of a few octaves of interpolated
// lattice values.
double Hash(int x, int y, int seed) {
    // The arithmetic is unsigned and wraps modulo 2^32, so negative coordinates and seeds mix
    // without overflow. The low 16 bits divided by 65535 give a value from 0 to 1 inclusive.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

// floor maps negative coordinates to the lattice point below them. The weights 3t² - 2t³ return
// exact lattice values at integers and give 0.5 at the midpoint.
double ValueNoise(double x, double y, int seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Hash(ix, iy, seed) * (1 - sx) + Hash(ix + 1, iy, seed) * sx;
    const double bottom = Hash(ix, iy + 1, seed) * (1 - sx) + Hash(ix + 1, iy + 1, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

// Five octaves, each at twice the frequency and half the amplitude with a seed one higher. The
// amplitudes 0.5 down to 0.03125 sum to 0.96875, so the result stays within 0 to 0.96875.
double Fractal(double x, double y, int seed) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 5; ++octave) {
        sum += amplitude * ValueNoise(x, y, seed + octave);
        x *= 2;
        y *= 2;
        amplitude /= 2;
    }
    return sum;
}

}  // namespace

// Only the 3 * width pixel bytes of each row are drawn, in row order. The generator sequence
// therefore depends on width and height as well as on seed.
reference::Picture Random(int width, int height, uint32_t seed) {
    reference::Picture p = reference::MakePicture(width, height);
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) {
            p.bytes[y * p.stride + x] = static_cast<uint8_t>(byte(generator));
        }
    }
    return p;
}

reference::Picture HardEdge(int width, int height, int degrees) {
    reference::Picture p = reference::MakePicture(width, height);
    const double angle = degrees * M_PI / 180.0;
    const double nx = std::cos(angle), ny = std::sin(angle);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A pixel is inside when its offset from the centre has a non-negative projection on
            // (cos, sin), which includes points exactly on the line. At 0 degrees, the columns
            // from width / 2 onwards are inside.
            const bool inside = (x - width / 2.0) * nx + (y - height / 2.0) * ny >= 0;
            if (inside) {
                Put(p, x, y, 30, 200, 240);
            } else {
                Put(p, x, y, 120, 20, 10);
            }
        }
    }
    return p;
}

reference::Picture Photograph(int width, int height) {
    reference::Picture p = reference::MakePicture(width, height);
    // The fixed seed gives every call the same grain. Three draws are taken per pixel, in scan
    // order, so any change to the loop order changes the noise.
    std::mt19937 generator(7);
    std::normal_distribution<double> grain(0.0, 2.5);
    // The noise frequency is tied to the width, so a larger picture shows the same features spread
    // over more pixels.
    const double scale = 8.0 / width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            // Sky: blue at the top, pale at the horizon, with thin clouds.
            double b = 235 - 60 * v, g = 170 + 50 * v, r = 110 + 90 * v;
            // Clouds appear only where the fractal exceeds 0.55, and the excess is tripled.
            const double cloud = std::max(0.0, Fractal(x * scale, y * scale * 3, 11) - 0.55) * 3;
            b += cloud * 40, g += cloud * 70, r += cloud * 120;
            // Sun with a soft halo.
            const double sun = std::hypot(u - 0.75, v - 0.2);
            // u and v are normalised separately, so on a picture that is not square the disc is
            // stretched into an ellipse.
            if (sun < 0.05) {
                b = 200, g = 245, r = 255;
            } else {
                // The halo fades with distance beyond the disc. At 0.05 beyond its edge it adds 50
                // e^-0.6, about 27, to green and red.
                const double halo = std::exp(-(sun - 0.05) * 12) * 50;
                g += halo, r += halo;
            }
            // Two ranges of hills with textured slopes.
            const double far = 0.45 + 0.08 * std::sin(u * 7) + 0.05 * Fractal(u * 6, 0, 3);
            const double near = 0.6 + 0.06 * std::sin(u * 13 + 1) + 0.08 * Fractal(u * 9, 1, 5);
            // Each layer overwrites the colours set before it, so the near hill replaces the far
            // hill, and the lake and trees replace both.
            if (v > far) {
                const double t = Fractal(x * scale * 4, y * scale * 4, 21);
                b = 110 + 30 * t, g = 120 + 40 * t, r = 100 + 20 * t;
            }
            if (v > near) {
                const double t = Fractal(x * scale * 8, y * scale * 8, 31);
                b = 30 + 40 * t, g = 90 + 80 * t, r = 40 + 50 * t;
            }
            // A lake reflecting the sky, with ripples.
            if (v > 0.8 && u > 0.2 && u < 0.7 + 0.1 * std::sin(v * 20)) {
                // The phase depends on the pixel row, so ripples run horizontally, disturbed by a
                // fractal term.
                const double ripple = std::sin(y * 1.7 + 3 * Fractal(u * 20, v * 40, 41));
                b = 200 + 25 * ripple, g = 150 + 20 * ripple, r = 90 + 10 * ripple;
            }
            // Trees: dark trunks and round crowns standing on the near hill.
            for (int tree = 0; tree < 6; ++tree) {
                const double tx = 0.1 + tree * 0.15 + 0.03 * std::sin(tree * 5.0);
                const double base = 0.7 + 0.03 * std::cos(tree * 3.0);
                // A trunk is a column 0.012 wide that rises 0.12 above the tree's base.
                if (std::abs(u - tx) < 0.006 && v < base && v > base - 0.12) {
                    b = 20, g = 35, r = 55;
                }
                // Scaling the horizontal offset by width / height makes the crown round in pixels.
                // Its centre sits 0.14 above the base, just over the top of the trunk.
                if (std::hypot((u - tx) * width / height, v - (base - 0.14)) < 0.05) {
                    const double leaf = Fractal(x * scale * 16, y * scale * 16, 51 + tree);
                    b = 20 + 30 * leaf, g = 70 + 90 * leaf, r = 25 + 40 * leaf;
                }
            }
            // Each channel gets its own grain draw before Put clamps it.
            Put(p, x, y, b + grain(generator), g + grain(generator), r + grain(generator));
        }
    }
    return p;
}

}  // namespace testpictures
