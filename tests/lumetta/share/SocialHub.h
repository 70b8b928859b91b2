#pragma once
// The real socialhub for the sharing tests, started once for the whole
// executable on a free loopback port with its data in a temporary folder;
// each test makes its own account, so no test sees another's albums or
// permissions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/socialhub/ServiceFixture.h"

namespace share_test {

namespace fs = std::filesystem;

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
    // Every file below the service's media folder whose bytes equal these.
    int StoredCopies(const std::string& bytes) const {
        int copies = 0;
        for (const std::string& name : shtest::FilesBelow(Media())) {
            if (fs::file_size(Media() / name) == bytes.size() &&
                shtest::ReadFile(Media() / name) == bytes) {
                ++copies;
            }
        }
        return copies;
    }
    int StoredFiles() const { return static_cast<int>(shtest::FilesBelow(Media()).size()); }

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

}  // namespace share_test
