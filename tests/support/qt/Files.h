#pragma once
// Files a test lays out for the code under test.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testing_support {

// Writes bytes to path (replacing what was there) and returns the path; an
// executable file gets its owner's run bit, as a program needs.
inline QString WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    file.close();
    if (executable) {
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

}  // namespace testing_support
