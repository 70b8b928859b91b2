#include "lumetta/imaging/DoublerChunks.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "lumetta/imaging/WorkerPool.h"

namespace vela::core::doubler {

namespace {

// Rows are dealt out in chunks rather than fixed bands: a worker that
// joins late, or is kept off its core by other work, then simply takes
// fewer chunks instead of holding up the whole picture. The last rows go
// in smaller chunks, so that the threads finish close together.
constexpr int kChunkRows = 16;
constexpr int kTailChunkRows = 4;
// Rows per thread dealt out in small chunks at the end.
constexpr int kTailRowsPerThread = 16;

// What the calling thread and the pool workers share; it lives on the
// caller's stack, and the lease keeps workers out of it once it returns.
struct ChunkWork final : PoolTask {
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
    int bulkChunks = 0;                // of kChunkRows; the rest of kTailChunkRows
    std::vector<RowDoubler> doublers;  // one per thread
    Buffer<int16_t> ownRows;           // one cell row (gx, gy) per thread
    Buffer<int16_t> scratch;           // for computing cell rows, per thread
    size_t scratchSize = 0;
    std::atomic<int> next = 0;

    void DealChunks(int threads);
    int FirstRow(int chunk) const;
    void Run(int thread) override;
    void DoubleChunk(int thread, int chunk);
};

void ChunkWork::DealChunks(int threads) {
    const int tail = threads > 1 ? kTailRowsPerThread * threads : 0;
    bulkChunks = std::max(0, setup.height - tail) / kChunkRows;
    const int tailRows = setup.height - bulkChunks * kChunkRows;
    chunks = bulkChunks + (tailRows + kTailChunkRows - 1) / kTailChunkRows;
}

int ChunkWork::FirstRow(int chunk) const {
    return chunk <= bulkChunks ? chunk * kChunkRows
                               : bulkChunks * kChunkRows + (chunk - bulkChunks) * kTailChunkRows;
}

void ChunkWork::DoubleChunk(int thread, int chunk) {
    RowDoubler& rows = doublers[thread];
    const int first = FirstRow(chunk);
    const int end = std::min(setup.height, FirstRow(chunk + 1));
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
    for (int chunk; (chunk = next.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
        DoubleChunk(thread, chunk);
    }
}

}  // namespace

void PrepareChunkHelpers(int threads) {
    if (threads > 1) {
        WorkerPool::Instance().Prepare(threads - 1);
    }
}

bool DoubleInChunks(const PaddedPicture& source, int16_t* gx, int16_t* gy, bool computeGradients,
                    const DoublerSetup& setup, uint8_t* destination, int stride, int threads) {
    ChunkWork work;
    // Ended before the work: the end waits for the workers inside to finish
    // the chunks they took.
    WorkerPool::Lease lease(threads - 1);
    try {
        work.source = source;
        work.gx = gx;
        work.gy = gy;
        work.cellsPerRow = static_cast<size_t>(source.width) - 1;
        work.cellRows = source.height - 1;
        work.computeGradients = computeGradients;
        work.setup = setup;
        work.destination = destination;
        work.stride = stride;
        const int own = lease.Helpers() + 1;
        work.DealChunks(own);
        work.doublers.reserve(own);
        for (int i = 0; i < own; ++i) {
            work.doublers.emplace_back(source, GradientMaps{gx, gy, source.width - 1}, setup);
        }
        work.ownRows.resize(2 * work.cellsPerRow * own);
        work.scratchSize = GradientScratchSize(source);
        work.scratch.resize(work.scratchSize * own);
    } catch (const std::bad_alloc&) {
        return false;
    }
    lease.Open(work);
    work.Run(0);
    return true;
}

}  // namespace vela::core::doubler
