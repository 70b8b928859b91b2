#include "lumetta/imaging/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vela::core::doubler {

namespace {

// How long a worker with nothing to do stays awake. Longer than the gap
// between two pictures doubled back to back (the caller's own preparation),
// short enough that an idle program wastes no noticeable CPU.
constexpr std::chrono::microseconds kSpinTime{2000};
// Pauses between two looks at the clock while spinning.
constexpr int kPausesPerClockRead = 64;

// Lets the other hyper-thread of the core run while this one spins.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// A worker beyond one per core would only take CPU from the caller.
int MostHelpers() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores) - 1;
}

}  // namespace

WorkerPool& WorkerPool::Instance() {
    // Never destroyed, so that a picture doubled while the program exits
    // still finds it; the workers are stopped and joined at exit instead.
    static WorkerPool* const pool = [] {
        auto* created = new WorkerPool();
        std::atexit([] { Instance().Shutdown(); });
        return created;
    }();
    return *pool;
}

int WorkerPool::Start(int helpers) {
    helpers = std::min(helpers, MostHelpers());
    if (helpers <= 0) {
        return 0;
    }
    if (started_.load(std::memory_order_acquire) < helpers) {
        std::lock_guard lock(startMutex_);
        while (!stopping_.load() && static_cast<int>(threads_.size()) < helpers) {
            // A worker the system refuses only leaves more work to the others.
            try {
                const int worker = static_cast<int>(threads_.size()) + 1;
                threads_.emplace_back([this, worker] { Work(worker); });
            } catch (const std::exception&) {
                break;
            }
            started_.store(static_cast<int>(threads_.size()), std::memory_order_release);
        }
    }
    return std::min(helpers, started_.load(std::memory_order_acquire));
}

void WorkerPool::Prepare(int helpers) {
    Start(helpers);
    if (sleepers_.load() > 0) {
        {
            std::lock_guard lock(sleepMutex_);
            nudges_.fetch_add(1);
        }
        wake_.notify_all();
    }
}

uint64_t WorkerPool::NextTurn(uint64_t seen) {
    const auto newTurn = [&] {
        const uint64_t turn = open_.load();
        return turn != 0 && turn != seen ? turn : 0;
    };
    for (;;) {
        const auto until = std::chrono::steady_clock::now() + kSpinTime;
        for (int pauses = 1;; ++pauses) {
            if (stopping_.load(std::memory_order_relaxed)) {
                return 0;
            }
            if (const uint64_t turn = newTurn()) {
                return turn;
            }
            Pause();
            if (pauses % kPausesPerClockRead == 0 && std::chrono::steady_clock::now() > until) {
                break;
            }
        }
        // Counted as a sleeper before looking once more, so that a caller
        // opening a turn either is seen here or sees the sleeper and wakes it.
        std::unique_lock lock(sleepMutex_);
        sleepers_.fetch_add(1);
        const uint32_t nudges = nudges_.load();
        uint64_t turn = 0;
        wake_.wait(lock, [&] {
            return stopping_.load() || (turn = newTurn()) != 0 || nudges_.load() != nudges;
        });
        sleepers_.fetch_sub(1);
        if (stopping_.load()) {
            return 0;
        }
        if (turn != 0) {
            return turn;
        }
        // Nudged: the caller is about to hand in work, so spin again.
    }
}

void WorkerPool::Work(int worker) {
    for (uint64_t seen = 0; (seen = NextTurn(seen)) != 0;) {
        // Entering is announced before the turn is checked, so that a caller
        // closing it either is seen here or waits for this worker to leave.
        inside_.fetch_add(1);
        if (open_.load() == seen && worker <= helpers_) {
            task_->Run(worker);
        }
        inside_.fetch_sub(1, std::memory_order_release);
    }
}

void WorkerPool::Shutdown() {
    std::lock_guard start(startMutex_);
    {
        std::lock_guard lock(sleepMutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
    started_.store(0, std::memory_order_release);
}

WorkerPool::Lease::Lease(int helpers) : pool_(Instance()) {
    if (helpers > 0 && !pool_.busy_.exchange(true, std::memory_order_acquire)) {
        helpers_ = pool_.Start(helpers);
        if (helpers_ == 0) {
            pool_.busy_.store(false, std::memory_order_release);
        }
    }
}

void WorkerPool::Lease::Open(PoolTask& task) {
    if (helpers_ == 0) {
        return;
    }
    pool_.task_ = &task;
    pool_.helpers_ = helpers_;
    pool_.open_.store(++pool_.turns_);
    // Pairs with the sleeper count in NextTurn.
    if (pool_.sleepers_.load() > 0) {
        { std::lock_guard lock(pool_.sleepMutex_); }
        pool_.wake_.notify_all();
    }
}

WorkerPool::Lease::~Lease() {
    if (helpers_ == 0) {
        return;
    }
    pool_.open_.store(0);
    // Workers inside finish the piece of work they took; that is short.
    for (int pauses = 1; pool_.inside_.load(std::memory_order_acquire) != 0; ++pauses) {
        if (pauses % kPausesPerClockRead == 0) {
            std::this_thread::yield();
        } else {
            Pause();
        }
    }
    pool_.busy_.store(false, std::memory_order_release);
}

}  // namespace vela::core::doubler
