#include "lumetta/imaging/DoublerChunks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace vela::core::doubler {

namespace {

// Rows are dealt out in chunks rather than fixed bands: a helper thread
// that starts late, or is kept off its core by other work, then simply
// takes fewer chunks instead of holding up the whole picture.
constexpr int kChunkRows = 16;

// How long a helper started ahead of the work waits for it.
constexpr std::chrono::milliseconds kLongestWait{100};

// What the calling thread and its helpers share. Helpers are detached and
// own a reference, so that one starting after the work is done finds no
// chunk left and touches nothing else.
struct ChunkWork {
    PaddedPicture source;
    int16_t* gx = nullptr;
    int16_t* gy = nullptr;
    size_t cellsPerRow = 0;
    int cellRows = 0;
    bool computeGradients = false;
    DoublerSetup setup;
    uint8_t* destination = nullptr;
    int stride = 0;
    int chunks = 0;
    std::vector<RowDoubler> doublers;  // one per thread
    Buffer<int16_t> ownRows;           // one cell row (gx, gy) per thread
    Buffer<int16_t> scratch;           // for computing cell rows, per thread
    size_t scratchSize = 0;
    std::atomic<int> next = 0;
    std::atomic<int> done = 0;

    void Run(int thread);
    void DoubleChunk(int thread, int chunk);
};

void ChunkWork::DoubleChunk(int thread, int chunk) {
    RowDoubler& rows = doublers[thread];
    const int first = chunk * kChunkRows;
    const int end = std::min(setup.height, first + kChunkRows);
    if (computeGradients) {
        // Picture row r reads cell rows top + r + 1 and top + r + 2. A chunk
        // computes the cell rows of its own picture rows into the maps, and
        // the first row of the next chunk on its own, so that no two chunks
        // wait for each other or write the same cells.
        const int cellFirst = chunk == 0 ? 0 : setup.top + first + 1;
        const int cellEnd = chunk == chunks - 1 ? cellRows : setup.top + end + 1;
        int16_t* ownScratch = scratch.data() + scratchSize * thread;
        ComputeGradientMaps(source, cellFirst, cellEnd, gx + cellFirst * cellsPerRow,
                            gy + cellFirst * cellsPerRow, ownScratch);
        if (chunk < chunks - 1) {
            int16_t* ownGx = ownRows.data() + 2 * cellsPerRow * thread;
            int16_t* ownGy = ownGx + cellsPerRow;
            ComputeGradientMaps(source, cellEnd, cellEnd + 1, ownGx, ownGy, ownScratch);
            rows.UseOwnCellRow(cellEnd, ownGx, ownGy);
        } else {
            rows.UseOwnCellRow(-1, nullptr, nullptr);
        }
    }
    rows.Double(first, end, destination + static_cast<size_t>(2 * first) * stride, stride);
}

void ChunkWork::Run(int thread) {
    for (int chunk; (chunk = next.fetch_add(1)) < chunks;) {
        DoubleChunk(thread, chunk);
        done.fetch_add(1, std::memory_order_release);
    }
}

}  // namespace

// Where the calling thread posts the work for the helpers.
struct ChunkHelpers::Board {
    enum State { kWaiting, kPosted, kCancelled };
    std::atomic<int> state = kWaiting;
    std::shared_ptr<ChunkWork> work;  // set before the state turns kPosted
};

ChunkHelpers::ChunkHelpers(int helpers) : board_(std::make_shared<Board>()) {
    for (int i = 1; i <= helpers; ++i) {
        // A helper the system refuses only leaves more chunks to the others.
        try {
            std::thread([board = board_, i] {
                // A helper waits a little while only: work that comes later
                // is done by the threads still there.
                const auto giveUp = std::chrono::steady_clock::now() + kLongestWait;
                int state;
                while ((state = board->state.load(std::memory_order_acquire)) == Board::kWaiting &&
                       std::chrono::steady_clock::now() < giveUp) {
                    std::this_thread::yield();
                }
                if (state == Board::kPosted) {
                    board->work->Run(i);
                }
            }).detach();
        } catch (const std::exception&) {
            break;
        }
        helpers_ = i;
    }
}

ChunkHelpers::~ChunkHelpers() {
    int waiting = Board::kWaiting;
    board_->state.compare_exchange_strong(waiting, Board::kCancelled, std::memory_order_release);
}

bool ChunkHelpers::DoubleAll(const PaddedPicture& source, int16_t* gx, int16_t* gy,
                             bool computeGradients, const DoublerSetup& setup, uint8_t* destination,
                             int stride) {
    std::shared_ptr<ChunkWork> work;
    try {
        work = std::make_shared<ChunkWork>();
        work->source = source;
        work->gx = gx;
        work->gy = gy;
        work->cellsPerRow = static_cast<size_t>(source.width) - 1;
        work->cellRows = source.height - 1;
        work->computeGradients = computeGradients;
        work->setup = setup;
        work->destination = destination;
        work->stride = stride;
        work->chunks = (setup.height + kChunkRows - 1) / kChunkRows;
        const int threads = helpers_ + 1;
        work->doublers.reserve(threads);
        for (int i = 0; i < threads; ++i) {
            work->doublers.emplace_back(source, GradientMaps{gx, gy, source.width - 1}, setup);
        }
        work->ownRows.resize(2 * work->cellsPerRow * threads);
        work->scratchSize = GradientScratchSize(source);
        work->scratch.resize(work->scratchSize * threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
    board_->work = work;
    board_->state.store(Board::kPosted, std::memory_order_release);
    work->Run(0);
    // Chunks that helpers took are finished by them; waiting is short (at
    // most one chunk), so the calling thread stays awake for it.
    while (work->done.load(std::memory_order_acquire) < work->chunks) {
        std::this_thread::yield();
    }
    return true;
}

}  // namespace vela::core::doubler
