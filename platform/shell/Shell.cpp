#include "platform/shell/Shell.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <string>
#include <thread>
#include <vector>

#include "platform/shell/Log.h"

extern char** environ;

namespace shell {

namespace {

bool IsRunnableFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.constData(), X_OK) == 0;
}

// Whether a file holds a program: a compiled one, or a script naming its
// interpreter.
bool LooksLikeProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray start = file.read(4);
    return start == QByteArrayLiteral(
                        "\x7F"
                        "ELF") ||
           start.startsWith("#!");
}

// A program that the command names but that may not run: found by the same
// rules as FindExecutable, a regular file without the run bit. Handed to the
// desktop it would be shown as a document, or nothing would happen at all.
bool IsProgramWithoutRunBit(const QString& file) {
    QStringList candidates;
    if (file.contains(u'/')) {
        candidates.append(QDir::current().absoluteFilePath(file));
    } else {
        for (const QString& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
            candidates.append(QDir(folder).absoluteFilePath(file));
        }
    }
    for (const QString& path : candidates) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            LooksLikeProgram(path)) {
            return true;
        }
    }
    return false;
}

// An address such as "https://host/" or "mailto:someone": a scheme of at
// least two characters (so that nothing like "C:" counts) and a colon.
bool LooksLikeAddress(const QString& file) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(file).hasMatch();
}

// Parameters are left out: a command line may carry a password.
bool FailToStart(SHELLEXECUTEINFO& info, int error, const char* why = "") {
    info.error = error;
    qCWarning(lcShell).noquote() << QStringLiteral("cannot start \"%1\": %2%3")
                                        .arg(info.lpFile, QLatin1String(why),
                                             qt_error_string(error));
    return false;
}

// Starts program with the arguments; the child gets default signal handling
// and an empty signal mask whatever this process has set up.
bool Spawn(const QString& program, const QStringList& arguments, HANDLE& process, int& error) {
    std::vector<std::string> words;
    words.push_back(program.toStdString());
    for (const QString& argument : arguments) {
        words.push_back(argument.toStdString());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int result = ::posix_spawn(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = result;
        return false;
    }
    process = child;
    return true;
}

}  // namespace

QStringList SplitShellWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    enum { Plain, Single, Double } quote = Plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (quote) {
            case Single:
                if (c == u'\'') {
                    quote = Plain;
                } else {
                    word += c;
                }
                break;
            case Double:
                if (c == u'"') {
                    quote = Plain;
                } else if (c == u'\\' && i + 1 < text.size() &&
                           QStringLiteral("\"\\$`").contains(text[i + 1])) {
                    word += text[++i];
                } else {
                    word += c;
                }
                break;
            case Plain:
                if (c.isSpace()) {
                    if (inWord) {
                        words.append(word);
                        word.clear();
                        inWord = false;
                    }
                    break;
                }
                inWord = true;
                if (c == u'\'') {
                    quote = Single;
                } else if (c == u'"') {
                    quote = Double;
                } else if (c == u'\\' && i + 1 < text.size()) {
                    word += text[++i];
                } else {
                    word += c;
                }
                break;
        }
    }
    if (inWord) {
        words.append(word);
    }
    return words;
}

QString FindExecutable(const QString& file) {
    if (file.isEmpty()) {
        return {};
    }
    if (file.contains(u'/')) {
        const QString path = QDir::current().absoluteFilePath(file);
        return IsRunnableFile(QFile::encodeName(path)) ? path : QString();
    }
    const QString searchPath = qEnvironmentVariable("PATH");
    for (const QString& folder : searchPath.split(u':', Qt::SkipEmptyParts)) {
        const QString path = QDir(folder).absoluteFilePath(file);
        if (IsRunnableFile(QFile::encodeName(path))) {
            return path;
        }
    }
    return {};
}

bool ShellExecuteEx(SHELLEXECUTEINFO& info) {
    info.hProcess = kNoProcess;
    info.error = 0;
    if (info.lpFile.isEmpty()) {
        return FailToStart(info, ENOENT, "no command given: ");
    }
    const QString program = FindExecutable(info.lpFile);
    int error = 0;
    if (!program.isEmpty()) {
        if (!Spawn(program, SplitShellWords(info.lpParameters), info.hProcess, error)) {
            return FailToStart(info, error);
        }
        return true;
    }
    if (IsProgramWithoutRunBit(info.lpFile)) {
        return FailToStart(info, EACCES, "a program without its run bit: ");
    }
    // Not a program: let the desktop open it, when there is something to open.
    if (!LooksLikeAddress(info.lpFile) && !QFileInfo::exists(info.lpFile)) {
        return FailToStart(info, ENOENT, "neither a program nor a file or address: ");
    }
    const QString opener = FindExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return FailToStart(info, ENOENT, "xdg-open is not installed: ");
    }
    if (!Spawn(opener, {info.lpFile}, info.hProcess, error)) {
        return FailToStart(info, error, "xdg-open did not start: ");
    }
    return true;
}

void WaitForProcess(HANDLE process) {
    if (process == kNoProcess) {
        return;
    }
    int status = 0;
    while (::waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
}

void CloseProcessHandle(HANDLE process) {
    if (process == kNoProcess) {
        return;
    }
    try {
        std::thread([process] { WaitForProcess(process); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until this process ends.
    }
}

bool SetCurrentDirectory(const QString& folder, int& error) {
    if (::chdir(QFile::encodeName(folder).constData()) != 0) {
        error = errno;
        qCWarning(lcShell).noquote() << "cannot make" << '"' + folder + '"'
                                     << "the current folder:" << qt_error_string(error);
        return false;
    }
    return true;
}

}  // namespace shell
