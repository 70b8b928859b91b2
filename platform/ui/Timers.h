#pragma once
// Timers kept by id, as the windows' logic expects them: one QTimer per
// (owner, id), ticking on the owner's thread and destroyed with the owner.
// Needs no widget, so engines and windows keep their timers the same way.

#include <QHash>
#include <functional>

#include "platform/ui/Messages.h"

class QObject;
class QTimer;

namespace ui {

class TimerTable {
public:
    // `onTick` is called with the id on every tick of a running timer.
    TimerTable(QObject* owner, std::function<void(UINT)> onTick);
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    // Starts (or restarts with the new interval) the timer with this id.
    void Set(UINT id, int milliseconds);
    // Stops the timer with this id; true when there was one.
    bool Kill(UINT id);
    bool Has(UINT id) const;

private:
    QObject* m_pOwner;
    std::function<void(UINT)> m_onTick;
    QHash<UINT, QTimer*> m_timers;
};

}  // namespace ui
