/*
 * Picks the folder and the configuration file the launcher reads, depending on whether an
 * installed data folder exists. ConfigBaseFolder prefers that folder over the program's own, and
 * LocateConfigFile tries the user's copy first, otherwise returning the name unchanged.
 */
#include "hearthdesk/config/ConfigLocation.h"

#include <QFileInfo>

#include "platform/sys/Installed.h"
#include "platform/sys/System.h"

namespace hearthdesk {

namespace {

const QString kProgramName = QStringLiteral("hearthdesk");

}  // namespace

QString ConfigBaseFolder() {
    const QString installed = sys::InstalledDataFolder(kProgramName);
    return installed.isEmpty() ? sys::GetModuleFolder() : installed;
}

QString LocateConfigFile(const QString& name, const QString& installedData,
                         const QString& userFolder) {
    // A built launcher, an empty or absolute name, or no user folder keeps the name, so
    // "/etc/a.xml" comes back as it is.
    if (installedData.isEmpty() || name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
        userFolder.isEmpty()) {
        return name;
    }
    const QString own = userFolder + QLatin1Char('/') + name;
    return QFileInfo(own).isFile() ? own : name;
}

QString LocateConfigFile(const QString& name) {
    return LocateConfigFile(name, sys::InstalledDataFolder(kProgramName),
                            sys::UserConfigHome() + QLatin1Char('/') + kProgramName);
}

}  // namespace hearthdesk
