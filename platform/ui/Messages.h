#pragma once
// A window's own messages, numbered as on the desktop system the programs came
// from: UWM_* messages start at WM_USER, graph events arrive as WM_APP + 1.
// Workers post them from any thread; they arrive on the window's thread in the
// order they were posted. A message posted to a window that is destroyed before
// it arrives is dropped. A worker that needs the window's answer sends the
// message instead and waits while the window's thread handles it.

#include <QEvent>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include "platform/sys/WinTypes.h"

namespace ui {

using win::UINT;
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

class MessageEvent : public QEvent {
public:
    MessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type EventType();

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

// Any QObject can receive messages: it handles MessageEvent in its event().
// ui::Window (Window.h) turns them into calls of its WindowProc.
bool PostMessage(QObject* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Runs the target's handler and returns its result (0 when nothing handles
// the message). On the target's own thread it is a direct call. From any other
// thread the handler runs on the target's thread, and the caller waits for it:
// the target's thread must keep dispatching events (its main loop or any
// nested one), so it must never wait for a thread that may be sending to it.
// A target destroyed before its handler ran releases the caller with 0; the
// target must still exist when the call is made.
LRESULT SendMessage(QObject* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// A process-wide message number for a name, from 0xC000 up; the same name
// always gives the same number.
UINT RegisterWindowMessage(const QString& name);

// The number of a name registered before, or 0. Looking a name up never
// registers it, so names that arrive from outside cannot grow the table.
UINT FindWindowMessage(const QString& name);

}  // namespace ui
