#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vela::core::doubler {

// Work that the calling thread shares with pool workers. Run is called once
// on every worker lent to it, with that worker's number (1, 2, ...); the
// calling thread takes number 0 itself.
class PoolTask {
public:
    virtual void Run(int worker) = 0;

protected:
    ~PoolTask() = default;
};

// Process-wide worker threads, started when first needed and kept for
// later pictures: starting or waking a thread can take a millisecond on
// some systems, as long as half a picture's work. A worker that finishes
// spins a short while before it sleeps, so that back-to-back pictures find
// it awake while an idle program uses no CPU. The workers are joined when
// the program exits; work handed in after that runs on the caller alone.
class WorkerPool {
public:
    static WorkerPool& Instance();

    // Starts workers up to `helpers` (at most one fewer than the cores) and
    // wakes sleeping ones, so that they are spinning when work comes.
    void Prepare(int helpers);

    // Lends up to `helpers` workers to one task for the lifetime of the
    // object. The task must not depend on any worker joining: a worker may
    // come late or not at all (while another lease holds the pool, none do).
    class Lease {
    public:
        explicit Lease(int helpers);
        // How many workers may join: Run is called with numbers up to it.
        int Helpers() const { return m_nHelpers; }
        // Hands the task to the workers; once only.
        void Open(PoolTask& task);
        // Closes the task to workers that have not yet joined and waits for
        // those inside Run to return.
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

    private:
        WorkerPool& m_pool;
        int m_nHelpers = 0;
    };

private:
    WorkerPool() = default;
    ~WorkerPool() = default;  // never called: the pool outlives every user
    // Starts workers up to `helpers`; returns how many there are.
    int Start(int helpers);
    void Work(int worker);
    // Waits for a turn after `seen`; returns 0 when the pool stops.
    uint64_t NextTurn(uint64_t seen);
    void Shutdown();

    std::mutex m_startMutex;  // guards m_threads
    std::vector<std::thread> m_threads;
    std::atomic<int> m_nStarted = 0;

    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
    std::atomic<int> m_nSleepers = 0;
    std::atomic<uint32_t> m_nNudges = 0;  // Prepare wakes sleepers by counting
    std::atomic<bool> m_bStopping = false;

    // The task open to workers: `m_nOpen` is the number of its turn while it
    // is open, 0 otherwise; `m_pTask` and `m_nHelpers` are written before it
    // opens and kept until no worker is inside.
    std::atomic<bool> m_bBusy = false;
    std::atomic<uint64_t> m_nOpen = 0;
    uint64_t m_nTurns = 0;
    PoolTask* m_pTask = nullptr;
    int m_nHelpers = 0;
    std::atomic<int> m_nInside = 0;
};

}  // namespace vela::core::doubler
