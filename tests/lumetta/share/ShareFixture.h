#pragma once
// The sharing code against the real socialhub (SocialHub.h). A window stand-in records the messages
// the workers post, and every message box is answered through the dialog seam and recorded.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SocialHub.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Messages.h"
#include "support/qt/Wait.h"

namespace share_test {

namespace fs = std::filesystem;

struct Posted {
    ui::UINT message;
    ui::WPARAM wParam;
    ui::LPARAM lParam;
};

// Stands in for the review window: keeps what was posted to it, and lets a
// test act on a message as it arrives.
class Recorder : public QWidget {
public:
    std::vector<Posted> posted;
    std::function<void(const Posted&)> onMessage;

    std::vector<Posted> Of(ui::UINT message) const {
        std::vector<Posted> found;
        for (const Posted& p : posted) {
            if (p.message == message) {
                found.push_back(p);
            }
        }
        return found;
    }
    bool WaitFor(ui::UINT message) {
        return testing_support::WaitFor([&] { return !Of(message).empty(); });
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == ui::MessageEvent::EventType()) {
            auto* m = static_cast<ui::MessageEvent*>(event);
            posted.push_back({m->message, m->wParam, m->lParam});
            if (onMessage) {
                onMessage(posted.back());
            }
            return true;
        }
        return QWidget::event(event);
    }
};

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Hub& hub = Hub::Get();
    Recorder window;
    std::vector<ui::DialogRequest> asked;
};

// The records of the diagnostic log written since `from` bytes.
std::string LogSince(size_t from);
size_t LogSize();

}  // namespace share_test
