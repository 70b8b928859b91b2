#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>

#include "platform/ui/Log.h"
#include "platform/ui/ThreadCall.h"

namespace ui {

namespace {
QString MessageName(UINT message) {
    return QStringLiteral("message 0x%1").arg(message, 4, 16, QLatin1Char('0'));
}
}  // namespace

MessageEvent::MessageEvent(UINT message_, WPARAM wParam_, LPARAM lParam_)
    : QEvent(EventType()), message(message_), wParam(wParam_), lParam(lParam_) {}

QEvent::Type MessageEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr) {
        qCWarning(lcUi).noquote() << "cannot post" << MessageName(message) + QLatin1Char(':')
                                  << "no window";
        return false;
    }
    // Qt keeps posted events of one receiver in order and drops them when the
    // receiver is deleted, which is exactly the message queue we need.
    QCoreApplication::postEvent(target, new MessageEvent(message, wParam, lParam));
    return true;
}

LRESULT SendMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam) {
    if (target == nullptr) {
        qCWarning(lcUi).noquote() << "cannot send" << MessageName(message) + QLatin1Char(':')
                                  << "no window";
        return 0;
    }
    // A window is only ever touched on its own thread: from any other the
    // call goes there, and this thread waits for it. A target destroyed
    // before the call ran leaves 0.
    LRESULT result = 0;
    const bool ran = CallOnThreadOf(target, [&] {
        MessageEvent event(message, wParam, lParam);
        QCoreApplication::sendEvent(target, &event);
        result = event.result;
    });
    if (!ran) {
        qCWarning(lcUi).noquote() << "cannot send" << MessageName(message) + QLatin1Char(':')
                                  << "its window was destroyed before it was handled";
    }
    return result;
}

namespace {

QMutex registeredMutex;
QHash<QString, UINT> registeredNumbers;  // guarded by registeredMutex

}  // namespace

UINT RegisterWindowMessage(const QString& name) {
    QMutexLocker lock(&registeredMutex);
    auto it = registeredNumbers.constFind(name);
    if (it != registeredNumbers.constEnd()) {
        return *it;
    }
    const UINT number = 0xC000 + static_cast<UINT>(registeredNumbers.size());
    registeredNumbers.insert(name, number);
    return number;
}

UINT FindWindowMessage(const QString& name) {
    QMutexLocker lock(&registeredMutex);
    return registeredNumbers.value(name, 0);
}

}  // namespace ui
