#pragma once
// Running the commands of task buttons and window-menu entries, and what the
// launcher's window does when their processes end, as their disposition says:
// Keep leaves the window alone, Close hides it and closes the launcher when the
// work is done, Restart hides it and shows it again afterwards.

#include <QObject>

#include "hearthdesk/config/LauncherConfig.h"
#include "hearthdesk/tasks/WaitThread.h"

namespace hearthdesk {

// What task execution asks of the launcher's main window.
class LauncherWindow {
public:
    virtual ~LauncherWindow() = default;
    virtual void ShowLauncher() = 0;
    virtual void HideLauncher() = 0;
    // Closes the launcher now, or once the current message has been handled.
    virtual void SendCloseRequest() = 0;
    virtual void PostCloseRequest() = 0;
    // An error box with the system's text for an errno value, after the
    // name of what it is about (a command, a folder, a task).
    virtual void ShowSystemError(int errnoValue, const QString& subject) = 0;
};

// A click on a task button: runs its first command and starts waiting for it.
// button receives the completion message; record is the button's own.
void RunTaskCommand(const TaskButtonData& task, QObject* button, WaitRecord& record,
                    LauncherWindow& launcher);
// The first (stage 0) or second (stage 1) command of the task has ended.
void OnTaskProcessDone(ui::WPARAM stage, const TaskButtonData& task, QObject* button,
                       WaitRecord& record, LauncherWindow& launcher);

// A window-menu entry chosen; false when its command did not start.
bool RunMenuEntryCommand(const CSystemMenu& entry, QObject* mainWindow, WaitRecord& record,
                         LauncherWindow& launcher);
// The process of a menu entry has ended; lParam is its disposition.
void OnMenuEntryProcessDone(ui::LPARAM disposition, LauncherWindow& launcher);

}  // namespace hearthdesk
