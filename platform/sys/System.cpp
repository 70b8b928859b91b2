/*
 * Answers questions about the running process and its surroundings. The program folder comes from
 * the /proc/self/exe link, and the user's name from the password entry of the effective uid, with
 * $USER as the fallback. The file also gives errno texts, maps a few Windows error codes to errno,
 * and picks the runtime folder.
 */
#include "platform/sys/System.h"

#include <pwd.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace sys {

QString GetModuleFolder() {
    // canonicalFilePath is empty when the link cannot be resolved, so lastIndexOf gives -1 and the
    // folder becomes "/".
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const qsizetype slash = program.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral("/") : program.left(slash + 1);
}

QString GetUserName() {
    QString name;
    if (const passwd* entry = getpwuid(geteuid()); entry != nullptr && entry->pw_name != nullptr) {
        name = QString::fromLocal8Bit(entry->pw_name);
    } else {
        name = qEnvironmentVariable("USER");
    }
    return name.left(260);
}

QString SystemErrorText(int errnoValue) {
    // strerror_r comes in two flavours; strerror is safe enough here, where
    // only the user-interface thread asks.
    return QString::fromLocal8Bit(strerror(errnoValue));
}

int ErrnoFromWindowsError(int windowsError) {
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return ENOENT;
        case ERROR_FILE_EXISTS:
            return EEXIST;
        default:
            return windowsError;
    }
}

QString RuntimeFolder() {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return folder.isEmpty() ? QStringLiteral("/tmp") : folder;
}

}  // namespace sys
