#pragma once

#include <cstdint>

#include "ReferenceDoubler.h"

// Pictures the doubler is tested on, all generated so that nothing is
// downloaded and every run sees the same bytes.
namespace testpictures {

// Independent random bytes in every channel.
reference::Picture Random(int width, int height, uint32_t seed);

// A two-coloured half-plane whose edge passes through the centre at the
// given angle (degrees), with sharp, aliased boundaries.
reference::Picture HardEdge(int width, int height, int degrees);

// A landscape-like scene: sky gradient, sun, layered hills with texture,
// a lake with reflections, trees and a little camera noise.
reference::Picture Photograph(int width, int height);

}  // namespace testpictures
