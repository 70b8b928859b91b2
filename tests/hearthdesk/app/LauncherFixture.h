#pragma once
// Real launchers in a temporary folder: the program copied in with its
// configuration files (so that names without a folder resolve there), and a
// runtime folder of their own for the instance locks and sockets. Every
// launcher started is killed at the end.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "hearthdesk/app/CommandLine.h"
#include "hearthdesk/ui/LauncherMessages.h"
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/NamedMutex.h"
#include "platform/sys/System.h"
#include "support/qt/Wait.h"

namespace hearthdesk::test {

using testing_support::kWaitMs;
using testing_support::WaitFor;

class LauncherFixture : public ::testing::Test {
protected:
    void SetUp() override {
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
    // process ends first or the bound is reached.
    static bool WaitAnswering(const QString& configFile, QProcess* process) {
        bool answered = false;
        WaitFor([&] {
            if (process->state() != QProcess::Running) {
                return true;
            }
            answered = Answers(configFile);
            return answered;
        });
        return answered;
    }

    // Waits until process ends by itself; its exit code, or -1.
    static int WaitEnded(QProcess* process) {
        WaitFor([&] { return process->state() == QProcess::NotRunning; });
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
