/*
 * Keeps writes all-or-nothing on disk: documents are written to a mkstemp file beside their
 * target, synced and renamed over it, and uploads are streamed by IncomingFile through a
 * BlockWriter into incoming/ and renamed into place on Commit. Temporary names contain ".tmp-" or
 * live in incoming/, and those are exactly what RemoveLeftovers deletes. FileLock uses flock on a
 * shared lock file so separate processes take turns.
 */
#include "tools/socialhub/Files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace socialhub {

namespace {

// Leading bytes of an upload kept for Head.
constexpr size_t kHeadBytes = 64;
constexpr const char* kTempMarker = ".tmp-";

bool WriteAll(int fd, const char* data, size_t length) {
    // write may take fewer bytes than asked; the loop continues from where it stopped and retries
    // after EINTR.
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view data, mode_t mode) {
    // The temporary file sits in the target's folder so rename stays within one file system, and
    // the marker lets RemoveLeftovers find it.
    std::string temp = path.string() + kTempMarker + "XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    // Permissions are set before any data goes in, and fsync comes before rename so the final name
    // never points at unflushed data.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data.data(), data.size()) && fsync(fd) == 0;
    // close runs even after a failure, and its own failure also counts.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself durable.
    SyncFolder(path.parent_path());
    return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        // An empty file yields an empty string, not nullopt.
        if (n == 0) {
            break;
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

bool MakePrivateFolder(const fs::path& folder, mode_t mode) {
    std::error_code error;
    fs::create_directories(folder, error);
    // chmod also applies to a folder that already existed, restricting it to mode.
    return !error && ::chmod(folder.c_str(), mode) == 0;
}

void SyncFolder(const fs::path& folder) {
    // The parent_path of a bare file name is empty, hence ".".
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void RemoveLeftovers(const fs::path& dataFolder) {
    std::error_code error;
    // Only the top level is scanned; with the error_code overload a missing folder gives an empty
    // loop.
    for (const auto& entry : fs::directory_iterator(dataFolder, error)) {
        if (entry.path().filename().string().find(kTempMarker) != std::string::npos) {
            fs::remove(entry.path(), error);
        }
    }
    // Everything in incoming/ is unfinished, because Commit renames completed uploads out of it.
    for (const auto& entry : fs::directory_iterator(dataFolder / "incoming", error)) {
        fs::remove(entry.path(), error);
    }
}

FileLock::FileLock(const fs::path& lockFile, bool tryOnly) {
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        return;
    }
    int result;
    do {
        result = ::flock(m_fd, LOCK_EX | (tryOnly ? LOCK_NB : 0));
    } while (result != 0 && errno == EINTR);
    m_held = result == 0;
}

FileLock::~FileLock() {
    if (m_fd >= 0) {
        ::close(m_fd);  // closing releases the lock
    }
}

IncomingFile::IncomingFile(const fs::path& incomingFolder) {
    std::string temp = (incomingFolder / "upload-XXXXXX").string();
    // On failure m_fd stays -1 and no writer exists, so Write and Commit return false.
    m_fd = mkstemp(temp.data());
    if (m_fd >= 0) {
        m_path = temp;
        m_writer = std::make_unique<BlockWriter>(m_fd);
    }
}

IncomingFile::~IncomingFile() {
    Discard();
}

bool IncomingFile::Write(const char* data, size_t length) {
    if (m_fd < 0 || m_failed) {
        return false;
    }
    if (m_head.size() < kHeadBytes) {
        // Fills the head across calls: writes of 40 and then 100 bytes keep 40 + 24 = 64.
        m_head.append(data, std::min(length, kHeadBytes - m_head.size()));
    }
    // Counted before Append, so bytes of a failing call are included in Size.
    m_size += length;
    m_failed = !m_writer->Append(data, length);
    return !m_failed;
}

bool IncomingFile::Commit(const fs::path& finalPath) {
    // Finish writes the last block and cuts the file to its exact length, then fdatasync flushes
    // it, all before the rename.
    if (m_fd < 0 || m_failed || !m_writer->Finish() || ::fdatasync(m_fd) != 0 ||
        ::fchmod(m_fd, 0600) != 0) {
        Discard();
        return false;
    }
    // The writer goes before close because it holds the same descriptor.
    m_writer.reset();
    ::close(m_fd);
    m_fd = -1;
    if (::rename(m_path.c_str(), finalPath.c_str()) != 0) {
        ::unlink(m_path.c_str());
        m_path.clear();
        return false;
    }
    m_path.clear();
    SyncFolder(finalPath.parent_path());
    return true;
}

void IncomingFile::Discard() {
    // Resetting first stops that thread, so the descriptor is closed only once nothing can write
    // to it.
    m_writer.reset();  // its thread may still be writing to the file
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

}  // namespace socialhub
