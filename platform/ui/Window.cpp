#include "platform/ui/Window.h"

#include <QTimer>

namespace ui {

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void Window::SetTimer(UINT id, int milliseconds) {
    QTimer*& timer = m_timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(milliseconds);
}

bool Window::KillTimer(UINT id) {
    QTimer* timer = m_timers.take(id);
    if (timer == nullptr) {
        return false;
    }
    timer->stop();
    timer->deleteLater();
    return true;
}

bool Window::HasTimer(UINT id) const {
    return m_timers.contains(id);
}

LRESULT Window::WindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

void Window::OnTimer(UINT) {}

bool Window::event(QEvent* e) {
    if (e->type() == MessageEvent::EventType()) {
        auto* message = static_cast<MessageEvent*>(e);
        message->result = WindowProc(message->message, message->wParam, message->lParam);
        return true;
    }
    return QWidget::event(e);
}

}  // namespace ui
