#pragma once
// What the programs ask of the operating system itself: their own folder, the
// user's name and the system's text for an error code.

#include <QString>

#include "platform/sys/WinTypes.h"

namespace sys {

// Windows error codes the programs name, as their errno counterparts.
using win::ERROR_FILE_NOT_FOUND;               // ENOENT
constexpr win::LONG ERROR_PATH_NOT_FOUND = 3;  // ENOENT (a missing folder)
constexpr win::LONG ERROR_FILE_EXISTS = 80;    // EEXIST

// The folder of the running program file, ending in "/".
QString GetModuleFolder();

// The name of the user running the program, at most 260 characters.
QString GetUserName();

// The system's message for an errno value (strerror), or for one of the
// Windows codes above.
QString SystemErrorText(int errnoValue);
int ErrnoFromWindowsError(int windowsError);

// The folder for this user's lock files and sockets: $XDG_RUNTIME_DIR, or
// /tmp when that is not set.
QString RuntimeFolder();

}  // namespace sys
