#pragma once
// Base of the programs' windows: messages become WindowProc calls, and timers
// are kept by id, one QTimer per (window, id), as the windows' logic expects.

#include <QHash>
#include <QWidget>

#include "platform/ui/Messages.h"

class QTimer;

namespace ui {

class Window : public QWidget {
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Starts (or restarts with the new interval) the timer with this id.
    void SetTimer(UINT id, int milliseconds);
    // Stops the timer with this id; true when there was one.
    bool KillTimer(UINT id);
    bool HasTimer(UINT id) const;

protected:
    // A window's own messages. The result goes back to SendMessage.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called on every tick of a running timer.
    virtual void OnTimer(UINT id);

    bool event(QEvent* event) override;

private:
    QHash<UINT, QTimer*> m_timers;
};

}  // namespace ui
