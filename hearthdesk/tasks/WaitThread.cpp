#include "hearthdesk/tasks/WaitThread.h"

#include <QCoreApplication>
#include <mutex>
#include <system_error>
#include <thread>

namespace hearthdesk {

namespace {

// A process may end while it is being waited for just as the launcher quits.
// The wait threads reach the application only through this gate, which is
// closed as soon as the application starts to go away.
std::mutex applicationGate;
QCoreApplication* liveApplication = nullptr;

void CloseApplicationGate() {
    std::lock_guard<std::mutex> lock(applicationGate);
    liveApplication = nullptr;
}

QCoreApplication* OpenApplicationGate() {
    std::lock_guard<std::mutex> lock(applicationGate);
    if (liveApplication == nullptr && QCoreApplication::instance() != nullptr) {
        liveApplication = QCoreApplication::instance();
        qAddPostRoutine(CloseApplicationGate);
    }
    return liveApplication;
}

}  // namespace

ui::UINT WaitThreadDoneMessage() {
    static const ui::UINT message = ui::RegisterWindowMessage(kWaitThreadDoneMessage);
    return message;
}

bool StartWaitThread(const WaitRecord& record) {
    if (OpenApplicationGate() == nullptr) {
        return false;
    }
    const ui::UINT message = WaitThreadDoneMessage();
    try {
        std::thread([record, message] {
            shell::WaitForProcess(record.process);
            std::lock_guard<std::mutex> lock(applicationGate);
            if (liveApplication == nullptr) {
                return;
            }
            // The window is looked at on its own thread only: it may have been
            // destroyed by the time the process ends.
            QMetaObject::invokeMethod(
                liveApplication,
                [record, message] {
                    if (record.window) {
                        ui::SendMessage(record.window, message, record.stage,
                                        static_cast<ui::LPARAM>(record.disposition));
                    }
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace hearthdesk
