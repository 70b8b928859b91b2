/*
 * Reads and writes the stored user name and password in the settings store's credentials section;
 * the password goes through the store's scrambled form.
 */
#include "lumetta/share/Credentials.h"

#include <QFile>

#include "lumetta/store/XmlStore.h"

namespace {
const QString kCredentialsSection = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");
}  // namespace

StoredCredentials ReadStoredCredentials(const CXmlStore& settings) {
    return {settings.GetValue(kCredentialsSection, QStringLiteral("FBUserName")),
            settings.GetValue(kCredentialsSection, QStringLiteral("FBPassword"), true)};
}

bool RememberCredentials(CXmlStore& settings, const QString& userName, const QString& password) {
    // Saves keep the file's permissions.
    QFile::setPermissions(settings.FileName(), QFile::ReadOwner | QFile::WriteOwner);
    // The && stops at a failed user-name write, so the password is then not written; the store is
    // reloaded either way.
    const bool written =
        settings.SetValue(kCredentialsSection, QStringLiteral("FBUserName"), userName) &&
        settings.SetValue(kCredentialsSection, QStringLiteral("FBPassword"), password, true);
    settings.Reload();
    return written;
}
