#pragma once
// A real HTTPS server on a free loopback port for tests and benchmarks:
// MakeTestPki makes a private CA and a server certificate for 127.0.0.1 and
// localhost (PEM files in a folder); HttpsTestServer runs cpp-httplib with
// that certificate on its own thread until it is destroyed.

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace testsupport {

struct TestPki {
    std::filesystem::path caFile;    // the CA certificate, to be trusted
    std::filesystem::path certFile;  // the server certificate, signed by the CA
    std::filesystem::path keyFile;   // the server's private key
    // Two more certificates for the same key, signed by the same CA, that a
    // client must refuse for 127.0.0.1: one names it only in its common name
    // and has no subjectAltName, one is for other hosts only.
    std::filesystem::path commonNameOnlyCertFile;
    std::filesystem::path otherHostCertFile;
};

// Writes ca.pem, server.pem, server.key, cn-only.pem and other-host.pem into
// folder. Throws
// std::runtime_error when OpenSSL fails.
TestPki MakeTestPki(const std::filesystem::path& folder, const std::string& caName = "Test CA");

// A fresh folder under the system's temporary folder, removed with its
// contents on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

class HttpsTestServer {
public:
    // Binds at once, so clients may connect as soon as this returns; routes
    // are added through Server() before Start(), which must be called.
    explicit HttpsTestServer(const TestPki& pki);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    httplib::Server& Server() { return m_server; }
    void Start();
    int Port() const { return m_port; }
    // "https://127.0.0.1:<port>" followed by path.
    std::string Url(const std::string& path) const;

private:
    httplib::SSLServer m_server;
    int m_port = -1;
    std::thread m_thread;
    std::atomic<bool> m_listenReturned{false};
};

// A loopback port that nothing listens on (bound once and released).
int FreeLoopbackPort();

// The number of this machine's established TCP connections whose far end is
// the given loopback port, seen from the connecting side.
int CountClientConnectionsTo(int port);

}  // namespace testsupport
