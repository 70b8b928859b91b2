#pragma once
// The process-wide diagnostic log: one plain-text file per program start in
// the folder Temp beside the program, one record per call:
//   2026-12-08 02:05:32@VideoCapture@VideoCapture::Initialize@120@message CR LF
// Nothing reads the log and no failure of it ever reaches the user.

#include <QString>
#include <cstdio>
#include <mutex>
#include <string>

class CDiagLog {
public:
    // The single log, created (with its file) on the first call.
    static CDiagLog& Instance();

    void Write(const char* sourceFile, const char* functionName, int line, const QString& message);

    // Where the records go; empty when the file could not be opened.
    std::string FilePath() const { return m_path; }

    // The folder the log file is made in: Temp beside the program, or the
    // per-user state folder when Temp cannot be created there or the
    // program is installed.
    static std::string LogFolder();

private:
    CDiagLog();
    CDiagLog(const CDiagLog&) = delete;
    CDiagLog& operator=(const CDiagLog&) = delete;

    std::string m_path;
    FILE* m_file = nullptr;
};

// Logs with the caller's source file, function and line.
#define DIAG_LOG(sourceFile, functionName, message) \
    CDiagLog::Instance().Write(sourceFile, functionName, __LINE__, message)
