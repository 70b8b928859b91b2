// Start-up of the program: one copy per user; a second start brings the
// running copy's window forward and ends with status 0; the window's close
// ends the run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "lumetta/app/LumettaApp.h"
#include "lumetta/capture_window/LumettaDlg.h"
#include "platform/dshow/Devices.h"
#include "platform/sys/NamedMutex.h"
#include "support/qt/Wait.h"

namespace {

using testing_support::kWaitMs;
using testing_support::WaitFor;

// A working folder and a runtime folder of the test's own, so that no other
// copy of the program on this machine takes part; no camera.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("run"));
        m_runtime = m_dir.filePath(QStringLiteral("run"));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
        // The default Pictures and Videos folders are made in a home of the
        // test's own.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", m_dir.path().toUtf8());
        m_savedFolder = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        qunsetenv("LUMETTA_VIRTUAL_DEVICES");
        dshow::SetRealDevicesEnabled(false);
        dshow::ResetVirtualDevices();
    }
    void TearDown() override {
        QDir::setCurrent(m_savedFolder);
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qputenv("HOME", m_savedHome);
    }

    // The exit code of the real program started once more.
    int SecondStart() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LUMETTA_PROBE_TIMEOUT_MS"), QString::number(kWaitMs));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(LUMETTA_PROGRAM), {});
        EXPECT_TRUE(process.waitForStarted(kWaitMs));
        // The running copy answers from this process's event loop, so the
        // wait must keep it turning.
        EXPECT_TRUE(WaitFor([&] { return process.state() == QProcess::NotRunning; }));
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir m_dir;
    QString m_runtime;
    QByteArray m_savedRuntime;
    QByteArray m_savedHome;
    QString m_savedFolder;
};

TEST_F(Startup, ASecondStartEndsWithZeroAndBringsTheWindowForward) {
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    enum State { Shown, Minimised };
    for (State state : {Shown, Minimised}) {
        CLumettaApp app;
        ASSERT_TRUE(app.InitInstance());
        CLumettaDlg* window = app.MainWindow();
        ASSERT_NE(window, nullptr);
        window->show();
        if (state == Minimised) {
            window->showMinimized();
        }
        other.show();
        other.activateWindow();

        EXPECT_EQ(SecondStart(), 0) << state;
        EXPECT_TRUE(window->isVisible()) << state;
        EXPECT_FALSE(window->isMinimized()) << state;
        EXPECT_EQ(QApplication::activeWindow(), window) << state;
        EXPECT_EQ(app.ExitInstance(), 0);
    }
}

TEST_F(Startup, TheNameIsFreeAgainOnceTheCopyHasEnded) {
    {
        CLumettaApp first;
        ASSERT_TRUE(first.InitInstance());
        EXPECT_TRUE(
            sys::NamedMutex(QString::fromLatin1(CLumettaApp::kInstanceName)).AlreadyExisted());
    }
    CLumettaApp next;
    EXPECT_TRUE(next.InitInstance());
    EXPECT_NE(next.MainWindow(), nullptr);
}

TEST_F(Startup, RunReturnsWhenTheWindowCloses) {
    CLumettaApp app;
    ASSERT_TRUE(app.InitInstance());
    QTimer::singleShot(0, app.MainWindow(), [&app] { app.MainWindow()->close(); });
    app.Run();
    EXPECT_FALSE(app.MainWindow()->isVisible());
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
