/*
 * Implements the window base. Timers go through a TimerTable whose ticks call the virtual OnTimer.
 * A posted MessageEvent is answered by the virtual WindowProc, and the result is written back into
 * the event. RunModal spins a nested QEventLoop that is exited either by EndDialog or by an
 * accepted close, which gives IDCANCEL. A frameless window is dragged by a left-button press in
 * the chosen drag area, followed by moves and a release. A process-wide modal hook, when set, is
 * posted so that it runs once the modal loop is running.
 */
#include "platform/ui/Window.h"

#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Log.h"

namespace ui {

namespace {
// A window by its title, else its object name, else its class.
QString Describe(const QWidget& window) {
    // The title comes first; an empty title falls back to the object name, then to the class name.
    QString name = window.windowTitle();
    if (name.isEmpty()) {
        name = window.objectName();
    }
    if (name.isEmpty()) {
        return QStringLiteral("a window of class %1")
            .arg(QLatin1String(window.metaObject()->className()));
    }
    return QStringLiteral("window \"%1\"").arg(name);
}

// A function-local static, made on first use; one hook is shared by every window of the process.
ModalHook& CurrentModalHook() {
    static ModalHook hook;
    return hook;
}
}  // namespace

void SetModalHook(ModalHook hook) {
    CurrentModalHook() = std::move(hook);
}

// The table is owned by this window, so its QTimers are children of the window and tick on its
// thread; each tick is passed to the virtual OnTimer.
Window::Window(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_timers(this, [this](UINT id) { OnTimer(id); }) {}

void Window::SetTimer(UINT id, int milliseconds) {
    m_timers.Set(id, milliseconds);
}

bool Window::KillTimer(UINT id) {
    return m_timers.Kill(id);
}

bool Window::HasTimer(UINT id) const {
    return m_timers.Has(id);
}

LRESULT Window::WindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

void Window::OnTimer(UINT) {}

int Window::RunModal() {
    // A second RunModal on the same window returns -1 at once and leaves the running loop and its
    // result as they are.
    if (m_modalLoop != nullptr) {
        qCWarning(lcUi).noquote() << "cannot run" << Describe(*this)
                                  << "modal: it is running modal already";
        return -1;
    }
    QEventLoop loop;
    // The loop lives on this stack frame. m_modalLoop points at it only until exec returns, so a
    // later EndDialog only records its result.
    m_modalLoop = &loop;
    // Reset for each run, so a loop that exits for another reason returns IDCANCEL, and a close
    // during this run can end it.
    m_modalResult = IDCANCEL;
    m_bModalEnded = false;
    setWindowModality(Qt::ApplicationModal);
    show();
    if (CurrentModalHook()) {
        QPointer<Window> self(this);
        // Posted with a zero delay so that the hook runs from inside loop.exec. The QPointer
        // check, the loop check and the hook check drop the call if the window is gone, the run
        // has ended or the hook was cleared.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_modalLoop != nullptr && CurrentModalHook()) {
                CurrentModalHook()(*self);
            }
        });
    }
    loop.exec();
    m_modalLoop = nullptr;
    hide();
    // Returns the recorded result rather than the value from exec. For example, EndDialog(IDOK)
    // followed by a close still returns IDOK, because the close sees m_bModalEnded.
    return m_modalResult;
}

void Window::EndDialog(int result) {
    m_modalResult = result;
    if (m_modalLoop != nullptr) {
        // Lets event() tell that a close arriving after this call must not overwrite the result
        // with IDCANCEL.
        m_bModalEnded = true;
        m_modalLoop->exit(result);
    }
}

void Window::SetWindowRegion(const QRegion& region) {
    if (region.isEmpty()) {
        clearMask();
    } else {
        setMask(region);
    }
}

void Window::SetDragBand(const QRect& band) {
    m_dragArea = DragArea::Band;
    m_dragBand = band;
}

void Window::SetDragHitTest(std::function<bool(QPoint)> draggable) {
    // Only m_dragArea decides which test applies; the band or callback of another mode is kept but
    // ignored.
    m_dragArea = DragArea::HitTest;
    m_dragHitTest = std::move(draggable);
}

void Window::SetDragEverywhere() {
    m_dragArea = DragArea::Everywhere;
}

void Window::SetNoDrag() {
    m_dragArea = DragArea::None;
    // Clearing the flag also ends a drag in progress, so later moves no longer move the window.
    m_bDragging = false;
}

void Window::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const bool inArea = m_dragArea == DragArea::Everywhere ||
                        (m_dragArea == DragArea::Band && m_dragBand.contains(at)) ||
                        (m_dragArea == DragArea::HitTest && m_dragHitTest(at));
    // Only a top-level widget moves itself; a child Window passes the press on to QWidget.
    if (e->button() == Qt::LeftButton && inArea && isWindow()) {
        m_bDragging = true;
        // For example, with the frame at (100,50) and a press at global (130,60), the offset is
        // (30,10); a move to (200,100) then puts the frame at (170,90), keeping the grab point
        // under the cursor.
        m_dragOffset = e->globalPosition().toPoint() - frameGeometry().topLeft();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void Window::mouseMoveEvent(QMouseEvent* e) {
    if (m_bDragging) {
        move(e->globalPosition().toPoint() - m_dragOffset);
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void Window::mouseReleaseEvent(QMouseEvent* e) {
    if (m_bDragging && e->button() == Qt::LeftButton) {
        // The release places the window one last time. A release of another button is passed on.
        move(e->globalPosition().toPoint() - m_dragOffset);
        m_bDragging = false;
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

bool Window::event(QEvent* e) {
    if (e->type() == MessageEvent::EventType()) {
        auto* message = static_cast<MessageEvent*>(e);
        // The result travels back inside the event to whoever sent it; returning true marks the
        // event as handled.
        message->result = WindowProc(message->message, message->wParam, message->lParam);
        return true;
    }
    if (e->type() == QEvent::Close) {
        // A closed modal window ends its modal run, as cancelling a dialog does,
        // unless the window ended the run itself while closing.
        const bool handled = QWidget::event(e);
        if (e->isAccepted() && m_modalLoop != nullptr && !m_bModalEnded) {
            EndDialog(IDCANCEL);
        }
        return handled;
    }
    return QWidget::event(e);
}

}  // namespace ui
