#pragma once
// The task engine at its seam: commands run for real (step.sh NAME leaves
// NAME.started, waits until the test creates NAME.release, and ends), and a
// recording launcher stands in for the window, so each test states the exact
// calls the engine makes, in order.

#include <gtest/gtest.h>
#include <string.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "hearthdesk/tasks/TaskExecution.h"
#include "platform/ui/Messages.h"
#include "support/qt/Files.h"
#include "support/qt/Wait.h"

namespace hearthdesk::test {

using testing_support::WaitFor;

// Records what the engine asks of the launcher's window, one line a call;
// an error box as "ShowSystemError(errno, subject)".
class RecordingLauncher : public LauncherWindow {
public:
    void ShowLauncher() override { m_calls.push_back("ShowLauncher"); }
    void HideLauncher() override { m_calls.push_back("HideLauncher"); }
    void SendCloseRequest() override { m_calls.push_back("SendCloseRequest"); }
    void PostCloseRequest() override { m_calls.push_back("PostCloseRequest"); }
    void ShowSystemError(int errnoValue, const QString& subject) override {
        m_calls.push_back(SystemError(errnoValue, subject));
    }

    static std::string SystemError(int errnoValue, const QString& subject) {
        return "ShowSystemError(" + std::to_string(errnoValue) + ", " + subject.toStdString() + ")";
    }

    std::vector<std::string> m_calls;
};

// Stands in for the object that receives the wait's completion message (a
// task button, the main window) and hands it to the engine as they do.
class DoneReceiver : public QObject {
public:
    explicit DoneReceiver(std::function<void(ui::WPARAM, ui::LPARAM)> onDone)
        : m_onDone(std::move(onDone)) {}

    bool event(QEvent* event) override {
        if (event->type() != ui::MessageEvent::EventType()) {
            return QObject::event(event);
        }
        auto* message = static_cast<ui::MessageEvent*>(event);
        if (message->message == WaitThreadDoneMessage()) {
            ++m_arrivals;
            m_onDone(message->wParam, message->lParam);
        }
        return true;
    }

    int m_arrivals = 0;

private:
    std::function<void(ui::WPARAM, ui::LPARAM)> m_onDone;
};

class TaskFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_savedFolder = QDir::currentPath();
        m_step = WriteFile(
            "step.sh",
            "#!/bin/sh\n"
            "cd \"$(dirname \"$0\")\"\n"
            "echo $$ > \"$1.pid\"\n"
            "touch \"$1.started\"\n"
            "while [ ! -e \"$1.release\" ] && [ -e \"$1.started\" ]; do sleep 0.02; done\n",
            true);
        // Writes its arguments one per line into args.out, which appears
        // complete.
        m_args = WriteFile("args.sh",
                           "#!/bin/sh\n"
                           "cd \"$(dirname \"$0\")\"\n"
                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
                           "mv args.tmp args.out\n",
                           true);
    }

    void TearDown() override {
        // Every step still waiting ends with the test.
        for (const QString& started : QDir(m_dir.path()).entryList({"*.started"})) {
            Release(started.chopped(8));
        }
        QDir::setCurrent(m_savedFolder);
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString WriteFile(const QString& name, const QByteArray& bytes, bool executable = false) {
        const QString path = testing_support::WriteFile(Path(name), bytes, executable);
        EXPECT_FALSE(path.isEmpty()) << "cannot write " << name.toStdString();
        return path;
    }

    // A command running step.sh NAME.
    CommandSpec Step(const QString& name) const {
        CommandSpec command;
        command.file = m_step;
        command.parameters = name;
        return command;
    }

    // Lets step NAME end.
    void Release(const QString& name) { WriteFile(name + ".release", {}); }
    bool Started(const QString& name) const { return QFile::exists(Path(name + ".started")); }
    bool WaitStarted(const QString& name) {
        return WaitFor([&] { return Started(name); });
    }

    // The pid step NAME wrote.
    pid_t ProcessOf(const QString& name) {
        QFile file(Path(name + ".pid"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }

    static QString FileNotFoundText() { return QString::fromLocal8Bit(strerror(ENOENT)); }

    QTemporaryDir m_dir;
    QString m_savedFolder;
    QString m_step, m_args;
    RecordingLauncher m_launcher;
};

// A task button's part: its data, its wait record, and the receiver that
// hands the completion message to the engine.
class TaskRun {
public:
    TaskRun(TaskButtonData task, LauncherWindow& launcher)
        : m_task(std::move(task)),
          m_launcher(launcher),
          m_button([this](ui::WPARAM stage, ui::LPARAM) {
              OnTaskProcessDone(stage, m_task, &m_button, m_record, m_launcher);
          }) {}

    void Click() { RunTaskCommand(m_task, &m_button, m_record, m_launcher); }
    int Arrivals() const { return m_button.m_arrivals; }

    TaskButtonData m_task;
    LauncherWindow& m_launcher;
    WaitRecord m_record;
    DoneReceiver m_button;
};

}  // namespace hearthdesk::test
