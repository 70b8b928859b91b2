#pragma once
// Everything the service writes reaches its final name whole or not at all:
// documents go through a temporary file in the same folder that is flushed
// and renamed over the old one, and uploads are received into a private file
// under incoming/ that is renamed into media/ only when it is complete. A
// service killed at any moment therefore leaves the old document or the new
// one, plus at most a leftover temporary file that the next start removes.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/socialhub/BlockWriter.h"

namespace socialhub {

namespace fs = std::filesystem;

// Replaces path with data, created with the given permission bits. Returns
// false (and leaves the old file) when any step fails.
bool WriteFileAtomically(const fs::path& path, std::string_view data, mode_t mode);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const fs::path& path);

// Makes the folder (and its parents) when missing and restricts it to mode.
bool MakePrivateFolder(const fs::path& folder, mode_t mode = 0700);

// Flushes a folder's entries, so that a rename in it survives a power cut.
void SyncFolder(const fs::path& folder);

// Removes the temporary files of writes and uploads that a killed service
// left behind in the data folder.
void RemoveLeftovers(const fs::path& dataFolder);

// An advisory lock on a file, held until destruction. Shared between the
// service and the command-line tools, so that their read-modify-write cycles
// of one document never interleave.
class FileLock {
public:
    // Blocks until the lock is had; with tryOnly, gives up at once instead.
    FileLock(const fs::path& lockFile, bool tryOnly = false);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// An upload being received: an unnamed-to-the-world file in a private folder,
// written in large blocks beside the receiving (BlockWriter). Commit moves it
// to its final name; a file not committed is removed on destruction.
class IncomingFile {
public:
    explicit IncomingFile(const fs::path& incomingFolder);
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const char* data, size_t length);
    std::uint64_t Size() const { return m_size; }
    // The first bytes received, enough to tell the kind of file.
    const std::string& Head() const { return m_head; }
    // Flushes, syncs and renames to finalPath; false leaves nothing behind.
    bool Commit(const fs::path& finalPath);

private:
    void Discard();

    fs::path m_path;
    int m_fd = -1;
    std::unique_ptr<BlockWriter> m_writer;
    std::string m_head;
    std::uint64_t m_size = 0;
    bool m_failed = false;
};

}  // namespace socialhub
