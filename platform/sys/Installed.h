#pragma once
// Where an installed program finds its shipped files and keeps its user's own.
//
// A program run from where it was built keeps everything beside itself (or in
// its working folder). Installed, its folder is read-only and shared by every
// user: the shipped documents and pictures lie in <prefix>/share/<name>, and
// what a user changes lives in the XDG base folders of that user. A program
// counts as installed only when its file lies in <prefix>/bin and
// <prefix>/share/<name> exists beside it, so that no environment variable can
// turn a build tree into an installed program or back.

#include <QString>

namespace sys {

// "<prefix>/share/<name>/" of the running program when it is installed, else
// the empty text.
QString InstalledDataFolder(const QString& name);
// The same decision for a given program folder (ending in "/" or not).
QString InstalledDataFolder(const QString& name, const QString& moduleFolder);

// The user's base folders by the XDG rules: the variable when it holds an
// absolute path, else the default below $HOME. No trailing "/".
QString UserConfigHome();  // $XDG_CONFIG_HOME, ~/.config
QString UserStateHome();   // $XDG_STATE_HOME, ~/.local/state
QString UserCacheHome();   // $XDG_CACHE_HOME, ~/.cache

// Makes folder and its missing parents, the new ones private to the user
// (0700), as the XDG rules ask of base folders. True when it is a writable
// folder afterwards.
bool MakeUserFolder(const QString& folder);

}  // namespace sys
