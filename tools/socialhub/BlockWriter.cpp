#include "tools/socialhub/BlockWriter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace socialhub {

namespace {

// Direct writes need their memory, length and file offset aligned to the
// device's logical block; a page covers every device in use.
constexpr size_t kAlign = 4096;
// Blocks start on a huge page and ask to be made of them: the kernel pins a
// block's pages for every direct write, and a few huge pages pin far faster
// than a thousand small ones.
constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void BlockWriter::FreeBlock::operator()(char* block) const {
    std::free(block);
}

BlockWriter::BlockWriter(int fd) : m_fd(fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    m_direct = flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_DIRECT) == 0;
}

BlockWriter::~BlockWriter() {
    StopThread();
}

bool BlockWriter::Append(const char* data, size_t length) {
    while (length > 0) {
        Block& block = m_blocks[m_filling];
        if (!block) {
            block.reset(static_cast<char*>(std::aligned_alloc(kHugePage, kBlock)));
            if (!block) {
                return false;
            }
            ::madvise(block.get(), kBlock, MADV_HUGEPAGE);
        }
        const size_t n = std::min(length, kBlock - m_filled);
        std::memcpy(block.get() + m_filled, data, n);
        m_filled += n;
        data += n;
        length -= n;
        if (m_filled == kBlock && !HandOver()) {
            return false;
        }
    }
    return true;
}

bool BlockWriter::HandOver() {
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_thread.joinable()) {
        m_thread = std::thread(&BlockWriter::Run, this);
    }
    m_changed.wait(lock, [this] { return m_pending == 0; });
    if (m_failed) {
        return false;
    }
    m_pending = m_filled;
    m_changed.notify_all();
    m_written += m_filled;
    m_filling = 1 - m_filling;
    m_filled = 0;
    return true;
}

void BlockWriter::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending > 0 || m_stopping; });
        if (m_stopping) {
            return;
        }
        // Append fills the other block meanwhile; this one is the thread's
        // until m_pending is back to zero.
        const char* data = m_blocks[1 - m_filling].get();
        const size_t length = m_pending;
        lock.unlock();
        const bool ok = WriteBlock(data, length);
        lock.lock();
        m_failed = m_failed || !ok;
        m_pending = 0;
        m_changed.notify_all();
    }
}

bool BlockWriter::WriteBlock(const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(m_fd, data, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EINVAL && m_direct) {
            // The file system took the flag but not the write (or a short
            // write left the rest unaligned): go on through the page cache.
            m_direct = false;
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_DIRECT);
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool BlockWriter::Finish() {
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_pending == 0; });
    }
    StopThread();
    if (m_failed) {
        return false;
    }
    if (m_filled > 0) {
        // A direct write of the last, partial block is padded to the
        // alignment; the file is cut back to its true length below.
        char* block = m_blocks[m_filling].get();
        const size_t length = m_direct ? (m_filled + kAlign - 1) / kAlign * kAlign : m_filled;
        std::memset(block + m_filled, 0, length - m_filled);
        if (!WriteBlock(block, length)) {
            m_failed = true;
            return false;
        }
        m_written += m_filled;
        m_filled = 0;
    }
    return ::ftruncate(m_fd, static_cast<off_t>(m_written)) == 0;
}

void BlockWriter::StopThread() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

}  // namespace socialhub
