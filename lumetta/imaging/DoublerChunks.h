#pragma once

#include <cstdint>
#include <memory>

#include "lumetta/imaging/DoublerRows.h"

namespace vela::core::doubler {

// Helper threads for one doubling of a whole region, started ahead of the
// work: on some systems a new thread takes a millisecond to get going, and
// starting the helpers early hides that behind the caller's preparation
// (building the padded source). Until the work comes they yield their core.
class ChunkHelpers {
public:
    // Starts up to `helpers` threads (fewer when the system refuses some).
    explicit ChunkHelpers(int helpers);
    // Sends helpers that got no work home.
    ~ChunkHelpers();
    ChunkHelpers(const ChunkHelpers&) = delete;
    ChunkHelpers& operator=(const ChunkHelpers&) = delete;

    // Doubles every row of the region into `destination` on the calling
    // thread and the helpers; once only. When `computeGradients` is set the
    // gradient maps gx and gy are filled on the way. Returns false when
    // memory ran out.
    bool DoubleAll(const PaddedPicture& source, int16_t* gx, int16_t* gy, bool computeGradients,
                   const DoublerSetup& setup, uint8_t* destination, int stride);

private:
    struct Board;
    std::shared_ptr<Board> board_;
    int helpers_ = 0;
};

}  // namespace vela::core::doubler
