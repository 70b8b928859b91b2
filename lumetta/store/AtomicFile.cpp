/*
 * Carries out the atomic replace and the stale-temporary sweep declared in the header.
 * WriteFileAtomically resolves a link to its target, takes the old file's mode and owner, writes
 * the bytes into an mkstemp sibling named target + ".XXXXXX", flushes it and renames it over the
 * target, then flushes the folder. RemoveStaleTemporaries resolves the path the same way and
 * matches the same name pattern, so both functions agree on which siblings are temporaries.
 */
#include "lumetta/store/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// write may accept fewer bytes than asked, so this loops until all are written; EINTR retries, and
// any other failure returns its errno.
int WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// For example, "x/y/z" gives "x/y", "/a" gives "/" and "a" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name mkstemp makes from target + ".XXXXXX".
bool IsTemporaryName(const std::string& name, const std::string& base) {
    // For a base of "s.xml", the name "s.xml.a1B2c3" matches, while "s.xml.tmp" fails on its
    // length.
    constexpr size_t kSuffix = 7;  // "." and six letters or digits
    if (name.size() != base.size() + kSuffix || name.compare(0, base.size(), base) != 0 ||
        name[base.size()] != '.') {
        return false;
    }
    for (size_t i = base.size() + 1; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& path, int minimumAgeSeconds) {
    std::string target = path;
    // The path is resolved just as the writer resolves it, so the temporaries of a linked path are
    // looked for beside the real file.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        free(resolved);
    }
    const std::string folder = FolderOf(target);
    const size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    const time_t now = time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name, base)) {
            continue;
        }
        const std::string sibling = folder + "/" + name;
        struct stat info {};
        // lstat does not follow links, so only regular files owned by this user are removed. With
        // the default of 60, a file changed 30 seconds ago is skipped.
        if (lstat(sibling.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || now - info.st_mtime < minimumAgeSeconds) {
            continue;
        }
        if (unlink(sibling.c_str()) == 0) {
            ++removed;
        }
    }
    closedir(dir);
    return removed;
}

int WriteFileAtomically(const std::string& path, const std::string& bytes) {
    // Follow a link so that the file it points to is replaced, not the link.
    std::string target = path;
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        target = resolved;
        free(resolved);
    }

    // mkstemp creates its file with mode 0600, so the fchmod below always runs: a new file gets
    // 0644 and a replaced file keeps its own bits.
    mode_t mode = 0644;
    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            return EISDIR;
        }
        mode = old.st_mode & 07777;
    }

    std::string temp = target + ".XXXXXX";
    // mkstemp rewrites the X's in place, so it needs a writable buffer that ends in a null
    // character.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return errno;
    }
    temp = name.data();

    int error = WriteAll(fd, bytes);
    if (error == 0 && fchmod(fd, mode) != 0) {
        error = errno;
    }
    // An ordinary user may not give a file to another owner; EPERM is tolerated, and the new file
    // then keeps this process's owner.
    if (error == 0 && exists && fchown(fd, old.st_uid, old.st_gid) != 0 && errno != EPERM) {
        error = errno;
    }
    // The data reaches the disk before the rename, so the new name never points at unwritten
    // content.
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
    }
    // On any failure the temporary file is removed and the target is left as it was.
    if (error != 0) {
        unlink(temp.c_str());
        return error;
    }

    // Make the rename itself durable.
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened or synced is ignored, because the rename has already
    // succeeded.
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}
