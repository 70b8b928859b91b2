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
    if (m_nStarted.load(std::memory_order_acquire) < helpers) {
        std::lock_guard lock(m_startMutex);
        while (!m_bStopping.load() && static_cast<int>(m_threads.size()) < helpers) {
            // A worker the system refuses only leaves more work to the others.
            try {
                const int worker = static_cast<int>(m_threads.size()) + 1;
                m_threads.emplace_back([this, worker] { Work(worker); });
            } catch (const std::exception&) {
                break;
            }
            m_nStarted.store(static_cast<int>(m_threads.size()), std::memory_order_release);
        }
    }
    return std::min(helpers, m_nStarted.load(std::memory_order_acquire));
}

void WorkerPool::Prepare(int helpers) {
    Start(helpers);
    if (m_nSleepers.load() > 0) {
        {
            std::lock_guard lock(m_sleepMutex);
            m_nNudges.fetch_add(1);
        }
        m_wake.notify_all();
    }
}

uint64_t WorkerPool::NextTurn(uint64_t seen) {
    const auto newTurn = [&] {
        const uint64_t turn = m_nOpen.load();
        return turn != 0 && turn != seen ? turn : 0;
    };
    for (;;) {
        const auto until = std::chrono::steady_clock::now() + kSpinTime;
        for (int pauses = 1;; ++pauses) {
            if (m_bStopping.load(std::memory_order_relaxed)) {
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
        std::unique_lock lock(m_sleepMutex);
        m_nSleepers.fetch_add(1);
        const uint32_t nudges = m_nNudges.load();
        uint64_t turn = 0;
        m_wake.wait(lock, [&] {
            return m_bStopping.load() || (turn = newTurn()) != 0 || m_nNudges.load() != nudges;
        });
        m_nSleepers.fetch_sub(1);
        if (m_bStopping.load()) {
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
        m_nInside.fetch_add(1);
        if (m_nOpen.load() == seen && worker <= m_nHelpers) {
            m_pTask->Run(worker);
        }
        m_nInside.fetch_sub(1, std::memory_order_release);
    }
}

void WorkerPool::Shutdown() {
    std::lock_guard start(m_startMutex);
    {
        std::lock_guard lock(m_sleepMutex);
        m_bStopping.store(true);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    m_threads.clear();
    m_nStarted.store(0, std::memory_order_release);
}

WorkerPool::Lease::Lease(int helpers) : m_pool(Instance()) {
    if (helpers > 0 && !m_pool.m_bBusy.exchange(true, std::memory_order_acquire)) {
        m_nHelpers = m_pool.Start(helpers);
        if (m_nHelpers == 0) {
            m_pool.m_bBusy.store(false, std::memory_order_release);
        }
    }
}

void WorkerPool::Lease::Open(PoolTask& task) {
    if (m_nHelpers == 0) {
        return;
    }
    m_pool.m_pTask = &task;
    m_pool.m_nHelpers = m_nHelpers;
    m_pool.m_nOpen.store(++m_pool.m_nTurns);
    // Pairs with the sleeper count in NextTurn.
    if (m_pool.m_nSleepers.load() > 0) {
        { std::lock_guard lock(m_pool.m_sleepMutex); }
        m_pool.m_wake.notify_all();
    }
}

WorkerPool::Lease::~Lease() {
    if (m_nHelpers == 0) {
        return;
    }
    m_pool.m_nOpen.store(0);
    // Workers inside finish the piece of work they took; that is short.
    for (int pauses = 1; m_pool.m_nInside.load(std::memory_order_acquire) != 0; ++pauses) {
        if (pauses % kPausesPerClockRead == 0) {
            std::this_thread::yield();
        } else {
            Pause();
        }
    }
    m_pool.m_bBusy.store(false, std::memory_order_release);
}

}  // namespace vela::core::doubler
