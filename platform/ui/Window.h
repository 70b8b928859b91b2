#pragma once
// Base of the programs' windows: messages become WindowProc calls, and timers
// are kept by id, one QTimer per (window, id), as the windows' logic expects.

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

#include "platform/ui/Messages.h"
#include "platform/ui/Timers.h"

class QEventLoop;

namespace ui {

class Window : public QWidget {
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Starts (or restarts with the new interval) the timer with this id.
    void SetTimer(UINT id, int milliseconds);
    // Stops the timer with this id; true when there was one.
    bool KillTimer(UINT id);
    bool HasTimer(UINT id) const;

    // Shows the window application-modal and returns when EndDialog is
    // called (or the window is closed: IDCANCEL) with the code given there.
    int RunModal();
    // Ends the modal run with this result; a close that follows while the run
    // winds down keeps it. Outside a run the result is only recorded.
    void EndDialog(int result);
    bool IsRunningModal() const { return m_modalLoop != nullptr; }
    // The result last given to EndDialog (IDCANCEL for a run ended by a close,
    // 0 before anything ended the window).
    int ModalResult() const { return m_modalResult; }

    // The window's shape; an empty region gives back the full rectangle.
    void SetWindowRegion(const QRegion& region);

    // A frameless window moves with the mouse when the left button is pressed
    // on a part of it that no control takes: inside `band` (client
    // coordinates), where `draggable` says so for a band with parts that are
    // not for dragging (a drawn title bar with its buttons), or anywhere for
    // SetDragEverywhere. A window that handles the mouse itself passes the
    // events it does not take on to these handlers.
    void SetDragBand(const QRect& band);
    void SetDragHitTest(std::function<bool(QPoint)> draggable);
    void SetDragEverywhere();
    void SetNoDrag();

protected:
    // A window's own messages. The result goes back to SendMessage.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called on every tick of a running timer.
    virtual void OnTimer(UINT id);

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TimerTable m_timers;
    QEventLoop* m_modalLoop = nullptr;
    int m_modalResult = 0;
    bool m_bModalEnded = false;  // EndDialog was called during the current run
    enum class DragArea { None, Band, HitTest, Everywhere } m_dragArea = DragArea::None;
    QRect m_dragBand;
    std::function<bool(QPoint)> m_dragHitTest;
    bool m_bDragging = false;
    QPoint m_dragOffset;  // cursor minus the window's top-left while dragging
};

// Called with every window that RunModal shows, once it is up and its modal
// loop runs; a test uses it to drive or end the window. Pass {} to stop.
using ModalHook = std::function<void(Window&)>;
void SetModalHook(ModalHook hook);

}  // namespace ui
