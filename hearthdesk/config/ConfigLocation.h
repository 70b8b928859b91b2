#pragma once
// Where the launcher looks for its configuration and the pictures it names.
//
// Run from where it was built, everything relative lies beside the program.
// Installed, the program's folder holds nothing of the launcher's: relative
// picture paths are taken from the shipped data folder
// (<prefix>/share/hearthdesk/, which also holds the sample configuration), and
// a relative configuration name is looked for in the user's own folder
// ($XDG_CONFIG_HOME/hearthdesk/) first, then in the data folder.

#include <QString>

namespace hearthdesk {

// The folder relative configured paths are resolved against, ending in "/":
// the program's folder, or the shipped data folder of an installed launcher.
QString ConfigBaseFolder();

// The configuration file that name stands for: the user's copy of an
// installed launcher when there is one, else name itself, which
// ResolveConfigPath then places in ConfigBaseFolder.
QString LocateConfigFile(const QString& name);
// The same with the decisions given: installedData is empty for a launcher
// run from where it was built; userFolder is the user's hearthdesk folder.
QString LocateConfigFile(const QString& name, const QString& installedData,
                         const QString& userFolder);

}  // namespace hearthdesk
