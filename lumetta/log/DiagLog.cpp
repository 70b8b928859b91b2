#include "lumetta/log/DiagLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/sys/Installed.h"

namespace {

// One lock guards both the creation of the log and every record, so records
// written by the window thread and by workers never interleave.
std::mutex& LogLock() {
    static std::mutex lock;
    return lock;
}

std::string FormatNow(const char* format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string ProgramFolder() {
    char path[2048] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? std::string(".") : full.substr(0, slash);
}

bool MakeFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) {
        struct stat info {};
        return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
               access(folder.c_str(), W_OK) == 0;
    }
    return false;
}

bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        MakeFolder(folder.substr(0, slash));
    }
    return MakeFolder(folder);
}

}  // namespace

std::string CDiagLog::LogFolder() {
    const std::string beside = ProgramFolder() + "/Temp";
    // An installed program's folder is shared by every user and not theirs
    // to write in, even when they may.
    const bool installed = !sys::InstalledDataFolder(QStringLiteral("lumetta")).isEmpty();
    if (!installed && MakeFolder(beside)) {
        return beside;
    }
    std::string state;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg != nullptr && xdg[0] == '/') {
        state = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        state = std::string(home) + "/.local/state";
    } else {
        return beside;
    }
    const std::string fallback = state + "/lumetta/Temp";
    MakeFolders(fallback);
    return fallback;
}

CDiagLog::CDiagLog() {
    m_path = LogFolder() + "/VideoCapture_" + FormatNow("%d-%m-%Y-%H_%M_%S") + ".log";
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file == nullptr) {
        m_path.clear();
    }
}

CDiagLog& CDiagLog::Instance() {
    std::lock_guard<std::mutex> guard(LogLock());
    // Never destroyed: workers may still log while the process exits.
    static CDiagLog* log = new CDiagLog();
    return *log;
}

void CDiagLog::Write(const char* sourceFile, const char* functionName, int line,
                     const QString& message) {
    std::lock_guard<std::mutex> guard(LogLock());
    if (m_file == nullptr) {
        return;
    }
    const std::string record = FormatNow("%Y-%m-%d %H:%M:%S") + "@" +
                               (sourceFile ? sourceFile : "") + "@" +
                               (functionName ? functionName : "") + "@" + std::to_string(line) +
                               "@" + message.toUtf8().toStdString() + "\r\n";
    // A failed write leaves the log silent for the rest of the process.
    if (std::fwrite(record.data(), 1, record.size(), m_file) != record.size() ||
        std::fflush(m_file) != 0) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}
