#include "platform/ui/Timers.h"

#include <QTimer>

namespace ui {

TimerTable::TimerTable(QObject* owner, std::function<void(UINT)> onTick)
    : m_pOwner(owner), m_onTick(std::move(onTick)) {}

void TimerTable::Set(UINT id, int milliseconds) {
    QTimer*& timer = m_timers[id];
    if (timer == nullptr) {
        // Parented to the owner, so a timer never outlives what it calls.
        timer = new QTimer(m_pOwner);
        QObject::connect(timer, &QTimer::timeout, m_pOwner, [this, id] { m_onTick(id); });
    }
    timer->start(milliseconds);
}

bool TimerTable::Kill(UINT id) {
    QTimer* timer = m_timers.take(id);
    if (timer == nullptr) {
        return false;
    }
    timer->stop();
    // Kill may be called from the timer's own tick.
    timer->deleteLater();
    return true;
}

bool TimerTable::Has(UINT id) const {
    return m_timers.contains(id);
}

}  // namespace ui
