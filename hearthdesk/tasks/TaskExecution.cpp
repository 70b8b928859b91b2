#include "hearthdesk/tasks/TaskExecution.h"

#include <errno.h>

#include "hearthdesk/tasks/Log.h"
#include "platform/shell/Shell.h"
#include "platform/sys/System.h"

namespace hearthdesk {

namespace {

// Sends the command to the shell; false with errno in error when it cannot
// start. Callers report that at once, naming the command: otherwise a click
// would do nothing visible.
bool ShellRequest(const CommandSpec& command, shell::HANDLE& process, int& error) {
    shell::SHELLEXECUTEINFO info;
    info.lpFile = command.file;
    info.lpParameters = command.parameters;
    info.nShow = command.showMode;
    const bool started = shell::ShellExecuteEx(info);
    process = info.hProcess;
    error = info.error;
    return started;
}

// Makes the command's start folder current, when it names one; false with
// errno in error when it cannot.
bool EnterStartFolder(const CommandSpec& command, int& error) {
    return command.startFolder.isEmpty() || shell::SetCurrentDirectory(command.startFolder, error);
}

// Warns of a failure, naming what failed with the system's reason, and shows
// the error box, which names the same subject.
void ReportFailure(LauncherWindow& launcher, const char* what, int error, const QString& subject) {
    qCWarning(lcHearthdeskTasks).noquote()
        << QStringLiteral("%1 \"%2\": %3")
               .arg(QLatin1String(what), subject, sys::SystemErrorText(error));
    launcher.ShowSystemError(error, subject);
}

// A process whose end cannot be waited for counts as ended at once.
void WarnNoWait(const CommandSpec& command) {
    qCWarning(lcHearthdeskTasks).noquote()
        << QStringLiteral(
               "cannot wait for command \"%1\": no thread could be started; "
               "taken as ended")
               .arg(command.file);
}

}  // namespace

void RunTaskCommand(const TaskButtonData& task, QObject* button, WaitRecord& record,
                    LauncherWindow& launcher) {
    int error = 0;
    if (!EnterStartFolder(task.command, error)) {
        ReportFailure(launcher, "cannot enter start folder", error, task.command.startFolder);
        return;
    }
    if (task.command.file.isEmpty()) {
        ReportFailure(launcher, "no command for task", ENOENT, task.label);
        return;
    }
    shell::HANDLE process = shell::kNoProcess;
    if (!ShellRequest(task.command, process, error)) {
        ReportFailure(launcher, "cannot start command", error, task.command.file);
        return;
    }
    if (task.disposition == Close || task.disposition == Restart) {
        launcher.HideLauncher();
    }
    record.window = button;
    record.process = process;
    record.stage = 0;
    if (!StartWaitThread(record)) {
        // Without a worker the process is treated as ended at once.
        WarnNoWait(task.command);
        OnTaskProcessDone(0, task, button, record, launcher);
        shell::CloseProcessHandle(process);
    }
}

void OnTaskProcessDone(ui::WPARAM stage, const TaskButtonData& task, QObject* button,
                       WaitRecord& record, LauncherWindow& launcher) {
    if (stage != 0) {
        launcher.ShowLauncher();
        return;
    }
    // The window comes back before an error box, which it owns.
    int error = 0;
    if (!EnterStartFolder(task.command2, error)) {
        launcher.ShowLauncher();
        ReportFailure(launcher, "cannot enter start folder", error, task.command2.startFolder);
        return;
    }
    if (task.command2.file.isEmpty()) {
        if (task.disposition == Close) {
            launcher.SendCloseRequest();
        } else {
            launcher.ShowLauncher();
        }
        return;
    }
    shell::HANDLE process = shell::kNoProcess;
    const bool started = ShellRequest(task.command2, process, error);
    if (started && task.disposition == Close) {
        launcher.SendCloseRequest();
        shell::CloseProcessHandle(process);
        return;
    }
    if (started && task.disposition == Restart) {
        record.window = button;
        record.process = process;
        record.stage = 1;
        if (StartWaitThread(record)) {
            return;
        }
        WarnNoWait(task.command2);
    }
    launcher.ShowLauncher();
    if (!started) {
        ReportFailure(launcher, "cannot start command", error, task.command2.file);
    }
    shell::CloseProcessHandle(process);
}

bool RunMenuEntryCommand(const CSystemMenu& entry, QObject* mainWindow, WaitRecord& record,
                         LauncherWindow& launcher) {
    if (entry.command.file.isEmpty()) {
        ReportFailure(launcher, "no command for menu entry", ENOENT, entry.label);
        return true;
    }
    shell::HANDLE process = shell::kNoProcess;
    int error = 0;
    if (!ShellRequest(entry.command, process, error)) {
        ReportFailure(launcher, "cannot start command", error, entry.command.file);
        return false;
    }
    if (entry.disposition == Close) {
        launcher.PostCloseRequest();
        shell::CloseProcessHandle(process);
        return true;
    }
    if (entry.disposition == Restart) {
        launcher.HideLauncher();
    }
    record.window = mainWindow;
    record.process = process;
    record.stage = 0;
    record.disposition = static_cast<quint32>(entry.disposition);
    if (StartWaitThread(record)) {
        return true;
    }
    WarnNoWait(entry.command);
    shell::CloseProcessHandle(process);
    // The window was hidden for a wait that cannot happen: show it again.
    launcher.ShowLauncher();
    return false;
}

void OnMenuEntryProcessDone(ui::LPARAM disposition, LauncherWindow& launcher) {
    if (disposition == Close) {
        launcher.SendCloseRequest();
    } else {
        launcher.ShowLauncher();
    }
}

}  // namespace hearthdesk
