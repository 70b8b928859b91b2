/*
 * Works out from where the program file lies whether it runs installed, and where a user's XDG
 * base folders are. InstalledDataFolder decides only from the folder's shape and from what is on
 * disk; the one-argument form passes it GetModuleFolder. The three user homes share BaseFolder,
 * and MakeUserFolder builds a path one level at a time before it checks access.
 */
#include "platform/sys/Installed.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/sys/System.h"

namespace sys {

namespace {

QString BaseFolder(const char* variable, const char* belowHome) {
    const QString value = qEnvironmentVariable(variable);
    // Relative values are invalid by the XDG rules and are ignored.
    if (value.startsWith(QLatin1Char('/'))) {
        return QDir::cleanPath(value);
    }
    QString home = qEnvironmentVariable("HOME");
    // An unset or relative HOME falls back to Qt's home path, so the default is never built on a
    // relative base.
    if (!home.startsWith(QLatin1Char('/'))) {
        home = QDir::homePath();
    }
    return QDir::cleanPath(home + QLatin1Char('/') + QLatin1String(belowHome));
}

}  // namespace

QString InstalledDataFolder(const QString& name, const QString& moduleFolder) {
    const QString folder = QDir::cleanPath(moduleFolder);
    // Cleaning first makes "/usr/bin/" and "/usr/bin" both end in "bin". With name "app", either
    // gives "/usr/share/app/" when that folder exists, and the empty text when it does not.
    if (name.isEmpty() || QFileInfo(folder).fileName() != QLatin1String("bin")) {
        return {};
    }
    const QString data = QDir::cleanPath(folder + QStringLiteral("/../share/") + name);
    return QFileInfo(data).isDir() ? data + QLatin1Char('/') : QString();
}

QString InstalledDataFolder(const QString& name) {
    return InstalledDataFolder(name, GetModuleFolder());
}

QString UserConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", ".config");
}

QString UserStateHome() {
    return BaseFolder("XDG_STATE_HOME", ".local/state");
}

QString UserCacheHome() {
    return BaseFolder("XDG_CACHE_HOME", ".cache");
}

bool MakeUserFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        const QFile::Permissions privateToUser =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // Parents made on the way are private as well: they are the user's
        // base folders when those did not exist yet.
        QString path;
        // Walks down from the root: for "/a/b" it tries "/a" and then "/a/b", and makes only the
        // levels that are not folders yet.
        for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            if (!QFileInfo(path).isDir() && !QDir().mkdir(path, privateToUser)) {
                return false;
            }
        }
    }
    const QByteArray native = QFile::encodeName(folder);
    // Checked even when nothing had to be made, so an existing folder counts only if this user can
    // write into it and enter it.
    return QFileInfo(folder).isDir() && access(native.constData(), W_OK | X_OK) == 0;
}

}  // namespace sys
