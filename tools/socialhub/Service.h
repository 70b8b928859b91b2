#pragma once
// The HTTPS service on one port: every route of the network's protocol and
// the gallery, over cpp-httplib with OpenSSL. Requests run on the library's
// worker threads; the shared state is the Store and the sessions, both
// locked inside.

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "tools/socialhub/Hub.h"

namespace socialhub {

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0: any free port
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    std::uint64_t maxUpload = kDefaultMaxUpload;
};

class Service {
public:
    // Throws std::runtime_error when the certificate or key cannot be loaded.
    Service(Store& store, const ServiceOptions& options);
    // Binds the port; returns it, or -1 when it cannot be had.
    int Bind();
    // Serves until Stop; false when serving failed.
    bool Run();
    // Safe from any thread.
    void Stop();

private:
    void Configure();

    ServiceOptions m_options;
    Hub m_hub;
    httplib::SSLServer m_server;
};

}  // namespace socialhub
