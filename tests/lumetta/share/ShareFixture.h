#pragma once
// The sharing code against the real socialhub, started once for the whole
// executable on a free loopback port with its data in a temporary folder;
// each test makes its own account, so no test sees another's albums or
// permissions. A window stand-in records the messages the workers post, and
// every message box is answered through the dialog seam and recorded.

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

#include "platform/ui/Dialogs.h"
#include "platform/ui/Messages.h"
#include "support/qt/Wait.h"
#include "tools/socialhub/ServiceFixture.h"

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

// The one service of the executable.
class Hub {
public:
    static Hub& Get() {
        static Hub hub;
        return hub;
    }
    shtest::ServiceProcess& Service() { return *m_service; }
    fs::path Data() const { return m_folder.Path() / "data"; }
    fs::path Media() const { return Data() / "media"; }
    // A new account with this password; returns its e-mail address.
    std::string NewAccount(const std::string& password, const std::string& local = "user") {
        const std::string email = local + std::to_string(++m_accounts) + "@example.org";
        EXPECT_EQ(shtest::RunTool({"adduser", email, "--data", Data().string()}, password + "\n"),
                  0);
        return email;
    }
    // Points the program at this service.
    void UseIt() {
        for (const char* name : {"LUMETTA_SOCIAL_LOGIN_HOST", "LUMETTA_SOCIAL_WEB_HOST",
                                 "LUMETTA_SOCIAL_GRAPH_HOST", "LUMETTA_SOCIAL_VIDEO_HOST"}) {
            setenv(name, m_service->Host().c_str(), 1);
        }
        setenv("LUMETTA_SOCIAL_SUCCESS_SCHEME", "https", 1);
        setenv("LUMETTA_CA_FILE", m_service->CaFile().c_str(), 1);
    }

private:
    Hub() {
        // The service makes its data folder, CA and certificate on first start.
        shtest::RunTool({"adduser", "first@example.org", "--data", Data().string()}, "first\n");
        m_service = std::make_unique<shtest::ServiceProcess>(Data());
    }

    shtest::Folder m_folder;
    std::unique_ptr<shtest::ServiceProcess> m_service;
    int m_accounts = 0;
};

class ShareTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Every file below the service's media folder whose bytes equal these.
    int StoredCopies(const std::string& bytes) const;
    int StoredFiles() const;

    Hub& hub = Hub::Get();
    Recorder window;
    std::vector<ui::DialogRequest> asked;
};

// The records of the diagnostic log written since `from` bytes.
std::string LogSince(size_t from);
size_t LogSize();

}  // namespace share_test
