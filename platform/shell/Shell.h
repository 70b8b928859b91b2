#pragma once
// Opening commands the way the launcher's tasks expect of a desktop shell.
// An executable (a path, or a name found on PATH, with its run bit) is
// started directly with its parameters split into words as a shell would
// split them: quotes are honoured, nothing is expanded and no shell ever
// sees the text. Anything else (a document, a folder, an address) is handed
// to xdg-open. A program that cannot run (no run bit, a format the system
// does not run, a missing interpreter) fails at once with its errno. The
// started child's pid is the process handle.

#include <sys/types.h>

#include <QString>
#include <QStringList>

namespace shell {

using HANDLE = pid_t;
constexpr HANDLE kNoProcess = 0;

// Window show commands have no meaning here; they are carried as data.
constexpr quint32 SW_SHOWNORMAL = 1;
constexpr quint32 SW_SHOW = 5;

struct SHELLEXECUTEINFO {
    QString lpFile;
    QString lpParameters;
    quint32 nShow = SW_SHOW;
    HANDLE hProcess = kNoProcess;  // filled on success
    int error = 0;                 // errno of a failed request
};

// Starts the request; true when a process was started.
bool ShellExecuteEx(SHELLEXECUTEINFO& info);

// The words of a parameter text as a POSIX shell splits them, without any
// expansion: white space separates words; '...' keeps everything literally;
// "..." keeps everything but a backslash before " \ $ or `; a backslash
// outside quotes keeps the next character.
QStringList SplitShellWords(const QString& text);

// The program file a command names when it is an executable: a name with a
// "/" is taken as a path (relative to the current folder), any other name is
// looked up on PATH. Empty when it is not a runnable regular file.
QString FindExecutable(const QString& file);

// Waits until the process has ended and reaps it; returns at once for
// kNoProcess.
void WaitForProcess(HANDLE process);
// Lets go of a process nobody waits for: it is reaped in the background
// when it ends, so that it leaves no zombie behind.
void CloseProcessHandle(HANDLE process);

// Makes folder the current folder of this process; false with errno set
// into error when it cannot.
bool SetCurrentDirectory(const QString& folder, int& error);

}  // namespace shell
