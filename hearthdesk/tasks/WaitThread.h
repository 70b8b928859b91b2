#pragma once
// One worker per started process: it waits for the process to end and then
// reports to the window that started it with the registered message
// UWM_WAIT_THREAD_DONE (wParam = stage, lParam = disposition).

#include <QObject>
#include <QPointer>

#include "platform/shell/Shell.h"
#include "platform/ui/Messages.h"

namespace hearthdesk {

inline const QString kWaitThreadDoneMessage =
    QStringLiteral("UWM_WAIT_THREAD_DONE-{93375AB0-95AF-44d5-87B9-C7C73CC29DB2}");
ui::UINT WaitThreadDoneMessage();

struct WaitRecord {
    QPointer<QObject> window;  // receives the completion message
    shell::HANDLE process = shell::kNoProcess;
    quint8 stage = 0;         // tasks: 0 after the first command, 1 after the second
    quint32 disposition = 0;  // menu entries: what to do when the process ends
};

// Starts the worker with its own copy of the record, so the window may go
// away while it waits: the message is then dropped. False when no thread
// could be started; the process handle is then still the caller's.
bool StartWaitThread(const WaitRecord& record);

}  // namespace hearthdesk
