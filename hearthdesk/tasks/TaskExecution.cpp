#include "hearthdesk/tasks/TaskExecution.h"

#include <errno.h>

#include "platform/shell/Shell.h"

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

}  // namespace

void RunTaskCommand(const TaskButtonData& task, QObject* button, WaitRecord& record,
                    LauncherWindow& launcher) {
    int error = 0;
    if (!EnterStartFolder(task.command, error)) {
        launcher.ShowSystemError(error, task.command.startFolder);
        return;
    }
    if (task.command.file.isEmpty()) {
        launcher.ShowSystemError(ENOENT, task.label);
        return;
    }
    shell::HANDLE process = shell::kNoProcess;
    if (!ShellRequest(task.command, process, error)) {
        launcher.ShowSystemError(error, task.command.file);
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
        launcher.ShowSystemError(error, task.command2.startFolder);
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
    }
    launcher.ShowLauncher();
    if (!started) {
        launcher.ShowSystemError(error, task.command2.file);
    }
    shell::CloseProcessHandle(process);
}

bool RunMenuEntryCommand(const CSystemMenu& entry, QObject* mainWindow, WaitRecord& record,
                         LauncherWindow& launcher) {
    if (entry.command.file.isEmpty()) {
        launcher.ShowSystemError(ENOENT, entry.label);
        return true;
    }
    shell::HANDLE process = shell::kNoProcess;
    int error = 0;
    if (!ShellRequest(entry.command, process, error)) {
        launcher.ShowSystemError(error, entry.command.file);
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
