#pragma once
// A folder where files can grow only a little, so that a recording runs out
// of room a moment after it starts: a small tmpfs mounted on the folder (we
// run as root), or, where mounting is not permitted, a limit on the size of
// every file the process writes (RLIMIT_FSIZE with SIGXFSZ ignored, so the
// write past the limit fails with EFBIG instead of killing the process).

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>

namespace testing_support {

class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : m_folder(folder) {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                          options.constData()) == 0;
        if (m_mounted) {
            return;
        }
        // Files the process already writes (the log, for one) keep room to
        // grow by as much as the recording gets.
        qint64 largest = 0;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList()) {
            struct stat info {};
            if (stat(QFile::encodeName(fd.symLinkTarget()).constData(), &info) == 0 &&
                S_ISREG(info.st_mode)) {
                largest = std::max<qint64>(largest, info.st_size);
            }
        }
        getrlimit(RLIMIT_FSIZE, &m_oldLimit);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(largest + bytes), m_oldLimit.rlim_max};
        m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }

    ~SmallDisk() {
        if (m_mounted) {
            // Lazily: a pipeline torn down a moment ago may still hold a file.
            umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        }
        if (m_limited) {
            setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        }
        if (m_oldHandler != SIG_ERR) {
            signal(SIGXFSZ, m_oldHandler);
        }
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool IsValid() const { return m_mounted || m_limited; }
    // A real full file system (ENOSPC) rather than the size limit (EFBIG).
    bool Mounted() const { return m_mounted; }
    QString FilePath(const QString& name) const { return QDir(m_folder).filePath(name); }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_oldLimit{};
    sighandler_t m_oldHandler = SIG_ERR;
};

}  // namespace testing_support
