#pragma once
// Real launchers in a temporary folder: the program copied in with its
// configuration files (so that names without a folder resolve there), and a
// runtime folder of their own for the instance locks and sockets. Every
// launcher started is killed at the end.

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

#include "hearthdesk/app/CommandLine.h"
#include "hearthdesk/ui/LauncherMessages.h"
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/NamedMutex.h"
#include "platform/sys/System.h"

namespace hearthdesk::test {

// Generous bounds for a loaded machine; healthy runs never reach them.
constexpr int kWaitMs = 60000;

inline QApplication& Application() {
    static int argc = 1;
    static char name[] = "hearthdesk_app_test";
    static char* argv[] = {name, nullptr};
    // Left for the process to end with: destroying it after main() has
    // returned would run after the library's own clean-up.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

class LauncherFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("program");
        QDir(m_dir.path()).mkpath("run");
        m_programFolder = m_dir.filePath("program");
        m_runtime = m_dir.filePath("run");
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_program = m_programFolder + "/hearthdesk";
        ASSERT_TRUE(QFile::copy(HEARTHDESK_PROGRAM, m_program));
        for (const char* name : {"Hearthdesk.xml", "hearthdesk.xml", "A.xml", "B.xml"}) {
            WriteConfig(name, QStringLiteral("<Label>%1</Label>").arg(name).toUtf8());
        }
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
    }

    void TearDown() override {
        for (auto& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(kWaitMs);
            }
        }
        m_processes.clear();
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    }

    QString WriteConfig(const QString& name, const QByteArray& main) {
        const QString path = m_programFolder + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<HearthdeskConfiguration><Main>" + main + "</Main></HearthdeskConfiguration>");
        return path;
    }

    // probeTimeoutMs: how long a second start waits for the running launcher.
    QProcess* Start(const QStringList& arguments, int probeTimeoutMs = kWaitMs) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", m_runtime);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HEARTHDESK_PROBE_TIMEOUT_MS", QString::number(probeTimeoutMs));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(m_program, arguments);
        EXPECT_TRUE(process->waitForStarted(kWaitMs));
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    static QString ChannelOf(const QString& configFile) {
        return sys::NamedMutex::ChannelPath(InstanceMutexName(configFile, sys::GetUserName()));
    }

    // Whether a launcher for configFile answers the probe within timeoutMs.
    static bool Answers(const QString& configFile, int timeoutMs = kWaitMs) {
        return sys::RunningInstance().Probe(ChannelOf(configFile), kAreYouMeMessage, timeoutMs);
    }

    // Waits until the launcher for configFile answers the probe; false when
    // process ends first or the bound is reached. Each change in the runtime
    // folder (a socket being made) is a new chance to answer.
    bool WaitAnswering(const QString& configFile, QProcess* process) {
        QFileSystemWatcher watcher({m_runtime});
        QEventLoop loop;
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(kWaitMs);
        while (bound.isActive() && process->state() == QProcess::Running) {
            if (Answers(configFile)) {
                return true;
            }
            loop.exec();
        }
        return false;
    }

    // Waits until process ends by itself; its exit code, or -1.
    static int WaitEnded(QProcess* process) {
        if (process->state() != QProcess::NotRunning) {
            QEventLoop loop;
            QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (process->state() != QProcess::NotRunning ||
            process->exitStatus() != QProcess::NormalExit) {
            return -1;
        }
        return process->exitCode();
    }

    QTemporaryDir m_dir;
    QString m_programFolder;
    QString m_runtime;
    QString m_program;
    QByteArray m_savedRuntime;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

}  // namespace hearthdesk::test
