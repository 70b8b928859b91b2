#include "lumetta/store/UserFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include "lumetta/store/AtomicFile.h"
#include "platform/sys/Installed.h"
#include "platform/sys/System.h"

Q_LOGGING_CATEGORY(lcUserFiles, "lumetta.store", QtWarningMsg)

namespace lumetta {

namespace {

const QString kProgram = QStringLiteral("lumetta");
const QString kSettings = QStringLiteral("LumettaSettings.xml");
const QString kStrings = QStringLiteral("LumettaStrings.xml");
const QString kResultPicture = QStringLiteral("result.png");

QString ScratchFolder() {
    // The runtime folder is private to the user and emptied at logout, the
    // right place for a picture that lives only while the review runs.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && QFileInfo(runtime).isDir()) {
        return QDir::cleanPath(runtime) + QLatin1Char('/') + kProgram;
    }
    return sys::UserCacheHome() + QLatin1Char('/') + kProgram;
}

// The user's settings start as a copy of the shipped ones, written in one
// step so that a start cut short never leaves half a document.
bool CopyShippedSettings(const QString& shipped, const QString& target) {
    QFile source(shipped);
    if (!source.open(QIODevice::ReadOnly)) {
        qCWarning(lcUserFiles).noquote()
            << QStringLiteral("cannot read the shipped settings \"%1\": %2")
                   .arg(shipped, source.errorString());
        return false;
    }
    const QByteArray bytes = source.readAll();
    const int error =
        WriteFileAtomically(QFile::encodeName(target).toStdString(), bytes.toStdString());
    if (error != 0) {
        qCWarning(lcUserFiles).noquote() << QStringLiteral("cannot write the settings \"%1\": %2")
                                                .arg(target, sys::SystemErrorText(error));
        return false;
    }
    // It will hold the stored password.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

}  // namespace

UserFiles LocateUserFiles(const QString& installedData) {
    UserFiles files;
    if (installedData.isEmpty()) {
        files.settingsFile = kSettings;
        files.stringsFile = kStrings;
        files.resultPicture = kResultPicture;
        return files;
    }
    files.dataFolder =
        installedData.endsWith(QLatin1Char('/')) ? installedData : installedData + QLatin1Char('/');
    files.settingsFile =
        sys::UserConfigHome() + QLatin1Char('/') + kProgram + QLatin1Char('/') + kSettings;
    files.stringsFile = files.dataFolder + kStrings;
    files.resultPicture = ScratchFolder() + QLatin1Char('/') + kResultPicture;
    return files;
}

bool PrepareUserFiles(const UserFiles& files) {
    if (files.dataFolder.isEmpty()) {
        return true;
    }
    // Pictures and sounds are named relative to the current folder.
    if (!QDir::setCurrent(files.dataFolder)) {
        qCWarning(lcUserFiles).noquote()
            << QStringLiteral("cannot enter the data folder \"%1\"").arg(files.dataFolder);
    }
    const QString scratch = QFileInfo(files.resultPicture).absolutePath();
    if (!sys::MakeUserFolder(scratch)) {
        qCWarning(lcUserFiles).noquote()
            << QStringLiteral("cannot make the folder \"%1\" for the review's picture")
                   .arg(scratch);
    }
    if (QFileInfo(files.settingsFile).isFile()) {
        return true;
    }
    // Without a copy of its own the store stays empty (the program goes on
    // with its defaults): loading the shipped file instead would save into
    // the data folder whenever the user may write there.
    return sys::MakeUserFolder(QFileInfo(files.settingsFile).absolutePath()) &&
           CopyShippedSettings(files.dataFolder + kSettings, files.settingsFile);
}

const UserFiles& CurrentUserFiles() {
    static UserFiles files = [] {
        UserFiles located = LocateUserFiles(sys::InstalledDataFolder(kProgram));
        PrepareUserFiles(located);
        return located;
    }();
    return files;
}

}  // namespace lumetta
