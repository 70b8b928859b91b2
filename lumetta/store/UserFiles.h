#pragma once
// Where Lumetta's documents are, run from where it was built or installed.
//
// From the build tree (or any folder of its own, as scripts/run makes),
// Lumetta works in its current folder: both documents, the pictures under
// "Images/" and the scratch picture of the review lie there. Installed, the
// shipped files in <prefix>/share/lumetta are read-only and shared by every
// user, so:
//   - the current folder becomes that data folder, where the strings document
//     and the pictures are read by their usual relative names;
//   - the user's settings live in $XDG_CONFIG_HOME/lumetta/LumettaSettings.xml,
//     copied from the shipped one on the first start;
//   - the review's scratch picture goes to $XDG_RUNTIME_DIR/lumetta (or
//     $XDG_CACHE_HOME/lumetta without a runtime folder).
// Nothing is ever written into the data folder.

#include <QString>

namespace lumetta {

struct UserFiles {
    QString dataFolder;     // the installed data folder ("/" at the end), or empty
    QString settingsFile;   // as the settings store loads it
    QString stringsFile;    // as the strings store loads it
    QString resultPicture;  // the review's scratch picture
};

// The files for a program whose installed data folder is installedData (empty
// when it runs from where it was built), from the XDG variables of now.
UserFiles LocateUserFiles(const QString& installedData);

// For an installed program: makes the user's folders, copies the shipped
// settings when the user has none yet, and makes the data folder current.
// Does nothing for a program run from where it was built. False when the
// user's settings cannot be made; the settings store then stays empty, as
// for a missing document.
bool PrepareUserFiles(const UserFiles& files);

// The running program's files, located (and prepared) on the first call.
const UserFiles& CurrentUserFiles();

}  // namespace lumetta
