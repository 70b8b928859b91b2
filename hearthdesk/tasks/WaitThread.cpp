#include "hearthdesk/tasks/WaitThread.h"

#include <QCoreApplication>
#include <system_error>
#include <thread>

namespace hearthdesk {

ui::UINT WaitThreadDoneMessage() {
    static const ui::UINT message = ui::RegisterWindowMessage(kWaitThreadDoneMessage);
    return message;
}

bool StartWaitThread(const WaitRecord& record) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return false;
    }
    const ui::UINT message = WaitThreadDoneMessage();
    try {
        std::thread([record, message, application] {
            shell::WaitForProcess(record.process);
            // The window is looked at on its own thread only: it may have been
            // destroyed by the time the process ends.
            QMetaObject::invokeMethod(
                application,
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
