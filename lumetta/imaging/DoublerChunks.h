#pragma once

#include <cstdint>

#include "lumetta/imaging/DoublerRows.h"

namespace vela::core::doubler {

// Gets the process's worker threads ready for a picture to be doubled on
// `threads` threads soon: on some systems a thread takes a millisecond to
// start or wake, and doing that now hides it behind the caller's
// preparation (building the padded source).
void PrepareChunkHelpers(int threads);

// Doubles every row of the region into `destination` on the calling thread
// and up to `threads` - 1 pool workers. When `computeGradients` is set the
// gradient maps gx and gy are filled on the way. Returns false when memory
// ran out.
bool DoubleInChunks(const PaddedPicture& source, int16_t* gx, int16_t* gy, bool computeGradients,
                    const DoublerSetup& setup, uint8_t* destination, int stride, int threads);

}  // namespace vela::core::doubler
