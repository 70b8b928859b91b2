/*
 * Copies, deletes and names capture files, and reports failures as the system codes the review
 * window uses. Both copy functions go through WriteTemporaryCopy, which writes and syncs a hidden
 * temporary file in the target's folder. CopyFileNoOverwrite then gives that file the target's
 * name with a hard link or a rename that refuses to replace, and CopyFileReplacing uses a plain
 * rename. Once the temporary file exists, every failure path unlinks it. errno carries the cause
 * from the writer to CodeFromErrno, so each cleanup saves errno before unlinking and restores it
 * afterwards.
 */
#include "lumetta/review/ReviewFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "platform/sys/System.h"

namespace review {

namespace {

// Turns errno into a review code. ENOENT is split on whether the target's folder exists: a missing
// source in an existing folder gives file-not-found, and a missing folder gives path-not-found.
// Any other value is returned unchanged.
int CodeFromErrno(int error, const QString& target) {
    switch (error) {
        case 0:
            return 0;
        case EEXIST:
            return sys::ERROR_FILE_EXISTS;
        case ENOENT:
            return QFileInfo(target).absoluteDir().exists() ? sys::ERROR_FILE_NOT_FOUND
                                                            : sys::ERROR_PATH_NOT_FOUND;
        default:
            return error;
    }
}

// Closes a descriptor on every path out.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Writes the source's bytes into a new temporary file in the target's folder
// and returns its path; errno tells why when it returns empty.
QString WriteTemporaryCopy(const QString& source, const QString& target) {
    Descriptor in;
    in.fd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        return {};
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        return {};
    }
    const QFileInfo targetInfo(target);
    // The temporary name is the target's name with a leading dot and six X's that mkostemp
    // replaces, e.g. "/f/party.jpg" gives "/f/.party.jpg.XXXXXX". Because it sits in the same
    // folder, link and rename stay within one file system.
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    Descriptor out;
    out.fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out.fd < 0) {
        return {};
    }
    char buffer[1 << 16];
    for (;;) {
        // Reads up to 64 KiB at a time. A read interrupted by a signal is retried.
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        bool failed = got < 0;
        // Handles short writes by advancing done by each count written. An interrupted write adds
        // nothing and retries at the same offset.
        for (ssize_t done = 0; !failed && done < got;) {
            const ssize_t put = ::write(out.fd, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                failed = true;
            }
            done += put > 0 ? put : 0;
        }
        if (failed) {
            const int error = errno;
            ::unlink(temporary.constData());
            errno = error;
            return {};
        }
        // End of file is checked only after the write loop, which does nothing when got is 0.
        if (got == 0) {
            break;
        }
    }
    // The copy gets its source's permissions, not the private ones of a temporary file.
    ::fchmod(out.fd, info.st_mode & 0666);
    if (::fsync(out.fd) != 0 || ::close(out.fd) != 0) {
        // The descriptor is marked closed before the result is looked at, so the destructor never
        // closes it a second time.
        out.fd = -1;
        const int error = errno;
        ::unlink(temporary.constData());
        errno = error;
        return {};
    }
    out.fd = -1;
    return QFile::decodeName(temporary);
}

}  // namespace

int CopyFileNoOverwrite(const QString& source, const QString& target) {
    // QFileInfo::exists follows links and is false for a dangling link, so the isSymLink check
    // refuses that case too.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        return sys::ERROR_FILE_EXISTS;
    }
    const QString temporary = WriteTemporaryCopy(source, target);
    if (temporary.isEmpty()) {
        return CodeFromErrno(errno, target);
    }
    const QByteArray from = QFile::encodeName(temporary);
    // Taking the name with a link fails when the target appeared meanwhile.
    int result = ::link(from.constData(), QFile::encodeName(target).constData());
    // When the link succeeds, the temporary name is still there. The unlink below removes it and
    // leaves the target as the only name, and CodeFromErrno(0) then returns 0.
    int error = result == 0 ? 0 : errno;
    if (result != 0 && error != EEXIST) {
        // A file system without hard links: rename, refusing to replace.
        result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD,
                             QFile::encodeName(target).constData(), RENAME_NOREPLACE);
        error = result == 0 ? 0 : errno;
        if (result == 0) {
            return 0;
        }
    }
    ::unlink(from.constData());
    return CodeFromErrno(error, target);
}

int CopyFileReplacing(const QString& source, const QString& target) {
    const QString temporary = WriteTemporaryCopy(source, target);
    if (temporary.isEmpty()) {
        return CodeFromErrno(errno, target);
    }
    const QByteArray from = QFile::encodeName(temporary);
    // rename replaces an existing target in one step, so readers see either the old file or the
    // complete copy.
    if (::rename(from.constData(), QFile::encodeName(target).constData()) != 0) {
        const int error = errno;
        ::unlink(from.constData());
        return CodeFromErrno(error, target);
    }
    return 0;
}

// An empty path returns false without touching the file system.
bool DeleteCaptureFile(const QString& path) {
    return !path.isEmpty() &&
           (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT);
}

bool SamePath(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// completeBaseName keeps everything before the last dot, so "/f/a.b.jpg" at position 1 gives
// "/f/a.b1.jpg". A bare "party.jpg" has the path ".", which gives "./party0.jpg".
QString BurstTargetName(const QString& chosen, int position) {
    const QFileInfo info(chosen);
    QString folder = info.path();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + info.completeBaseName() + QString::number(position) + QLatin1Char('.') +
           info.suffix();
}

// The code is turned back into an errno value before the system text is looked up.
QString SaveErrorText(int code) {
    return sys::SystemErrorText(sys::ErrnoFromWindowsError(code));
}

}  // namespace review
