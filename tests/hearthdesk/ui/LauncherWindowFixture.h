#pragma once
// Real launcher windows built from configuration files in a temporary folder,
// on the offscreen platform. Message boxes are answered and recorded.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <memory>

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/ui/TrellisDlg.h"
#include "platform/ui/Dialogs.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"

namespace hearthdesk::test {

using testing_support::kWaitMs;
using testing_support::WaitFor;

class LauncherWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_savedFolder = QDir::currentPath();
        ui::SetDialogResponder([this](const ui::DialogRequest& request) {
            m_dialogs.push_back(request);
            return QVariant(ui::IDOK);
        });
    }
    void TearDown() override {
        m_window.reset();
        ui::SetDialogResponder({});
        QDir::setCurrent(m_savedFolder);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes, bool executable = false) {
        const QString path = testing_support::WriteFile(Path(name), bytes, executable);
        EXPECT_FALSE(path.isEmpty()) << "cannot write " << name.toStdString();
        return path;
    }

    // A picture of one colour, saved as PNG.
    QString WritePicture(const QString& name, QSize size, QColor colour) {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(colour);
        const QString path = Path(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Builds and shows the launcher for a configuration whose Main element
    // holds mainContent, and waits until it is the active window.
    CTrellisDlg& Open(const QString& mainContent) {
        const QString config = WriteFile(
            QStringLiteral("Hearthdesk.xml"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<HearthdeskConfiguration><Main>" +
                mainContent.toUtf8() + "</Main></HearthdeskConfiguration>\n");
        m_window.reset();
        m_config = std::make_unique<ConfigDocument>();
        EXPECT_TRUE(m_config->LoadConfiguration(config)) << m_config->LastErrorText().toStdString();
        m_window = std::make_unique<CTrellisDlg>(*m_config);
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get(), kWaitMs));
        return *m_window;
    }

    QTemporaryDir m_dir;
    QString m_savedFolder;
    std::unique_ptr<ConfigDocument> m_config;
    std::unique_ptr<CTrellisDlg> m_window;
    std::vector<ui::DialogRequest> m_dialogs;
};

}  // namespace hearthdesk::test
