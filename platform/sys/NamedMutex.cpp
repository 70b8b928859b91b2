#include "platform/sys/NamedMutex.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QThread>

#include "platform/sys/Log.h"
#include "platform/sys/System.h"

namespace sys {

namespace {

void WarnLockFile(const char* what, const QString& path, int error) {
    qCWarning(lcSys).noquote() << what << "the lock file"
                               << '"' + path + "\":" << SystemErrorText(error);
}

int OpenLockFile(const QString& path) {
    const int fd =
        ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        WarnLockFile("cannot open", path, errno);
    }
    return fd;
}

// Holds the guard lock that makes "is the name taken, then take it" one step
// for every process that opens the same name. The guard is held only for
// those two calls; a holder that never lets go (a stopped process) is waited
// for a few seconds, then ignored.
class GuardLock {
public:
    explicit GuardLock(const QString& path) : m_fd(OpenLockFile(path)) {
        if (m_fd < 0) {
            return;
        }
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                return;
            }
            QThread::msleep(10);
        }
        qCWarning(lcSys).noquote() << "went on without the guard lock" << '"' + path + "\":"
                                   << "another process held it for 3 s";
    }
    ~GuardLock() {
        if (m_fd >= 0) {
            ::close(m_fd);  // closing releases the lock
        }
    }

private:
    int m_fd;
};

QString LockPath(const QString& name, const char* suffix) {
    return RuntimeFolder() + QLatin1Char('/') + NamedMutex::DerivedName(name) +
           QLatin1String(suffix);
}

}  // namespace

NamedMutex::NamedMutex(const QString& name) {
    GuardLock guard(LockPath(name, ".guard"));
    m_fd = OpenLockFile(LockPath(name, ".lock"));
    if (m_fd < 0) {
        return;
    }
    // Holders keep shared locks, so an exclusive lock is granted only when
    // nobody holds the name; it is then turned into a shared one.
    m_alreadyExisted = ::flock(m_fd, LOCK_EX | LOCK_NB) != 0;
    if (::flock(m_fd, LOCK_SH | LOCK_NB) != 0) {
        WarnLockFile("cannot share", LockPath(name, ".lock"), errno);
        ::close(m_fd);
        m_fd = -1;
    }
}

NamedMutex::~NamedMutex() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

QString NamedMutex::DerivedName(const QString& name) {
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("mutex-") + QString::fromLatin1(digest.toHex().left(32));
}

QString NamedMutex::ChannelPath(const QString& name) {
    return LockPath(name, ".sock");
}

}  // namespace sys
