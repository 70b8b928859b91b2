#pragma once
// Writes a stream of bytes to a file in large blocks on a thread of its own,
// so that receiving goes on while the disk writes. Where the file system
// allows, the blocks go straight to the disk (O_DIRECT): an upload of
// gigabytes then costs no copy of every byte into the page cache, and does
// not push everything else out of memory. Elsewhere (tmpfs, some network file
// systems) the same blocks are written through the page cache.
//
// Small files never start the thread: a file that fits in one block is
// written by Finish.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace socialhub {

class BlockWriter {
public:
    static constexpr size_t kBlock = size_t{4} << 20;

    // fd stays the caller's; it is written from its current end.
    explicit BlockWriter(int fd);
    // Waits for a block being written; what was not finished is dropped.
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // False once any write has failed; later bytes are then dropped.
    bool Append(const char* data, size_t length);
    // Writes what is left, waits for the thread and leaves the file exactly
    // as long as the bytes appended. False when any write failed.
    bool Finish();

private:
    struct FreeBlock {
        void operator()(char* block) const;
    };
    using Block = std::unique_ptr<char, FreeBlock>;

    void Run();
    // Hands the filled block to the thread once it has taken the last one.
    bool HandOver();
    bool WriteBlock(const char* data, size_t length);
    void StopThread();

    const int m_fd;
    bool m_direct = false;
    Block m_blocks[2];
    int m_filling = 0;  // the block Append fills; the other may be on the thread
    size_t m_filled = 0;
    std::uint64_t m_written = 0;  // bytes handed to the thread or written

    std::thread m_thread;
    std::mutex m_lock;  // guards the three below between Append and the thread
    std::condition_variable m_changed;
    size_t m_pending = 0;  // bytes of the other block the thread is to write
    bool m_stopping = false;
    bool m_failed = false;
};

}  // namespace socialhub
