#pragma once
// A registry of real files in a temporary folder, made the launcher's
// registry (HEARTHDESK_REGISTRY_ROOT) for as long as it lives.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace test {

class TemporaryRegistry {
public:
    TemporaryRegistry() {
        EXPECT_TRUE(m_root.isValid());
        qputenv("HEARTHDESK_REGISTRY_ROOT", m_root.path().toUtf8());
    }
    ~TemporaryRegistry() { qunsetenv("HEARTHDESK_REGISTRY_ROOT"); }

    // Writes a value file, relative being "HKCU/Key/Name" or "HKLM/...".
    void Put(const QString& relative, const QByteArray& bytes) {
        const QString path = m_root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_root;
};

}  // namespace test
