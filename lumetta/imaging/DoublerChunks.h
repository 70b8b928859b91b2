#pragma once

#include <cstdint>

#include "lumetta/imaging/DoublerRows.h"

namespace vela::core::doubler {

// Doubles every row of the region into `destination`, on up to `threads`
// threads (the calling one included). When `computeGradients` is set the
// gradient maps gx and gy are filled on the way. Returns false when memory
// ran out.
bool DoubleInChunks(const PaddedPicture& source, int16_t* gx, int16_t* gy, bool computeGradients,
                    const DoublerSetup& setup, int threads, uint8_t* destination, int stride);

}  // namespace vela::core::doubler
