/*
 * Helpers that write configuration files into a temporary folder and load them through one shared
 * ConfigDocument. WriteMain wraps Main content in a fixed UTF-8 declaration and root element.
 * LoadMain loads that file into m_config and returns it, and ReadMain passes it on to
 * ReadLauncherConfiguration. Every call rewrites Hearthdesk.xml and reloads m_config, so a
 * reference from LoadMain shows only the latest load.
 */
#pragma once
// Configuration files written into a temporary folder, loaded for real.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/config/LauncherConfig.h"

namespace hearthdesk::test {

class ConfigFixture : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A file that cannot be opened fails the test but still returns its path, so the load that
        // follows reports why.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A configuration whose Main element holds mainContent.
    QString WriteMain(const QString& mainContent) {
        return Write(QStringLiteral("Hearthdesk.xml"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                     "<HearthdeskConfiguration>\n<Main>\n" +
                         mainContent.toUtf8() + "\n</Main>\n</HearthdeskConfiguration>\n");
    }

    const ConfigDocument& LoadMain(const QString& mainContent) {
        EXPECT_TRUE(m_config.LoadConfiguration(WriteMain(mainContent)))
            << m_config.LastErrorText().toStdString();
        return m_config;
    }

    LauncherConfiguration ReadMain(const QString& mainContent) {
        return ReadLauncherConfiguration(LoadMain(mainContent));
    }

    QTemporaryDir m_dir;
    ConfigDocument m_config;
};

inline QString Repeat(char c, int count) {
    return QString(count, QLatin1Char(c));
}

// A tab with one labelled task, plus extra content for the tab.
inline QString TabWithTask(int n, const QString& tabContent = {}) {
    return QStringLiteral("<Tab%1>%2<Task1><Label>T</Label></Task1></Tab%1>")
        .arg(n)
        .arg(tabContent);
}

}  // namespace hearthdesk::test
