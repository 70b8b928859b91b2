// The launcher's start-up in this process: configuration errors, and a
// running launcher brought forward by a second, real launcher process.

#include <QApplication>
#include <QTimer>

#include "LauncherFixture.h"
#include "hearthdesk/app/Log.h"
#include "hearthdesk/app/TrellisApp.h"
#include "hearthdesk/ui/TrellisDlg.h"
#include "platform/sys/NamedMutex.h"
#include "platform/ui/Dialogs.h"
#include "support/Warnings.h"

namespace hearthdesk::test {
namespace {

// Runs CTrellisApp inside the test process, so dialogs go to a responder instead of the screen.
// SetUp installs one that records each request and answers IDOK.
class Startup : public LauncherFixture {
protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        ui::SetDialogResponder([this](const ui::DialogRequest& request) {
            m_requests.push_back(request);
            return QVariant(ui::IDOK);
        });
    }
    void TearDown() override {
        // Cleared before the base teardown, since the installed lambda captures this and must not
        // be called once the fixture is gone.
        ui::SetDialogResponder({});
        LauncherFixture::TearDown();
    }

    // Every dialog request seen so far, in order; cases that loop clear it between rounds.
    std::vector<ui::DialogRequest> m_requests;
};

TEST_F(Startup, AConfigurationThatCannotBeLoadedShowsWhyAndEnds) {
    QDir(m_programFolder).mkdir("folder.xml");
    QFile(m_programFolder + "/empty.xml").open(QIODevice::WriteOnly);
    QFile binary(m_programFolder + "/binary.xml");
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given so that the embedded zero bytes are written too; without it the array
    // would end at the first zero.
    binary.write(QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16));
    binary.close();
    WriteConfig("broken.xml", "\n<Tab1>\n<Label>x</Label>\n</Tab2>");

    const struct {
        const char* file;
        const char* text;
    } cases[] = {
        {"missing.xml", "No such file or directory"},
        {"folder.xml", "Is a directory"},
        {"empty.xml", "No document element found (line 1)"},
        {"binary.xml", "No document element found (line 3)"},
        {"broken.xml", "Start-end tags mismatch (line 4)"},
    };
    for (const auto& c : cases) {
        m_requests.clear();
        CTrellisApp app;
        // Each case builds a new app. InitInstance fails before any main window exists, and the
        // single error dialog is all the user sees.
        EXPECT_FALSE(app.InitInstance({"/c=" + m_programFolder + "/" + c.file})) << c.file;
        EXPECT_EQ(app.MainWindow(), nullptr) << c.file;
        // ExitInstance still runs after a failed start and reports the configuration failure as
        // its exit code.
        EXPECT_EQ(app.ExitInstance(), kExitConfigurationFailed) << c.file;
        ASSERT_EQ(m_requests.size(), 1u) << c.file;
        EXPECT_EQ(m_requests[0].kind, "message");
        EXPECT_EQ(m_requests[0].caption, "Hearthdesk");
        EXPECT_EQ(m_requests[0].type, ui::MB_OK | ui::MB_ICONERROR);
        EXPECT_TRUE(m_requests[0].text.contains(c.text))
            << c.file << ": " << m_requests[0].text.toStdString();
        // Which file could not be loaded is part of the message.
        EXPECT_TRUE(m_requests[0].text.startsWith(m_programFolder + "/" + c.file + ": "))
            << c.file << ": " << m_requests[0].text.toStdString();
    }
}

TEST_F(Startup, FailuresWarnNamingTheLockOrFile) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcHearthdeskApp().isWarningEnabled());
    EXPECT_FALSE(lcHearthdeskApp().isDebugEnabled());
    // Collects what the hearthdesk.app category logs from here on; TakeText is read after each
    // block, so each check sees its own warnings.
    testing_support::CategoryWarnings warnings("hearthdesk.app");

    const QString missing = m_programFolder + "/missing.xml";
    {
        // Kept in its own scope so this app is gone before its warnings are read and before the
        // next app is built.
        CTrellisApp app;
        EXPECT_FALSE(app.InitInstance({"/c=" + missing}));
    }
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains("\"" + missing + "\"")) << text.toStdString();

    // A launcher that holds the lock but does not answer: this copy starts.
    const QString config = WriteConfig("held.xml", "<Tab1><Label>T</Label><Task1/></Tab1>");
    const QString lockName = InstanceMutexName(config, sys::GetUserName());
    // The test holds the lock under the exact name the launcher derives from the full path. The
    // launcher therefore finds the name taken, gets no answer to its probe and starts anyway.
    sys::NamedMutex held(lockName);
    ASSERT_TRUE(held.IsValid());
    {
        CTrellisApp app;
        EXPECT_TRUE(app.InitInstance({"/c=" + config}));
    }
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains("\"" + lockName + "\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("did not answer")) << text.toStdString();
}

TEST_F(Startup, TheRunningLauncherComesForward) {
    const QString config = m_programFolder + "/A.xml";
    const QStringList arguments = {"/c=" + config};
    // Another window of this process holds the focus before each second start.
    QWidget other;
    other.setWindowTitle("other");

    // Three ways the running window can be out of sight. Each round builds a fresh app, and the
    // second real process must bring its window back visible, restored and active.
    enum State { Shown, Minimised, Hidden };
    for (State state : {Shown, Minimised, Hidden}) {
        CTrellisApp app;
        ASSERT_TRUE(app.InitInstance(arguments));
        CTrellisDlg* window = app.MainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), "A.xml");
        window->show();
        if (state == Minimised) {
            window->showMinimized();
        } else if (state == Hidden) {
            window->hide();  // as while a task runs
        }
        other.show();
        // Moving focus away first means the active-window check below proves that the second start
        // moved it back.
        other.activateWindow();

        // The second start answers only once this process's loop serves the
        // probe, so WaitEnded's loop is what lets it through.
        EXPECT_EQ(WaitEnded(Start(arguments)), 0) << state;
        EXPECT_TRUE(window->isVisible()) << state;
        EXPECT_FALSE(window->isMinimized()) << state;
        EXPECT_EQ(QApplication::activeWindow(), window) << state;
        EXPECT_EQ(app.ExitInstance(), kExitNormal);
    }
    // The responder was never called: bringing a launcher forward shows no dialog.
    EXPECT_TRUE(m_requests.empty());
}

TEST_F(Startup, RunReturnsWhenTheMainWindowCloses) {
    CTrellisApp app;
    ASSERT_TRUE(app.InitInstance({"/c=" + m_programFolder + "/B.xml"}));
    // Queued with zero delay on the main window, so the close runs only once Run has entered the
    // event loop. Run then returns because its window closed.
    QTimer::singleShot(0, app.MainWindow(), [&app] { app.MainWindow()->close(); });
    app.Run();
    EXPECT_FALSE(app.MainWindow()->isVisible());
    EXPECT_EQ(app.ExitInstance(), kExitNormal);
    // After ExitInstance the app no longer hands out its main window, although Run left that
    // window merely hidden.
    EXPECT_EQ(app.MainWindow(), nullptr);
}

}  // namespace
}  // namespace hearthdesk::test
