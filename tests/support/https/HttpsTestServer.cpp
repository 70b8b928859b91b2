/*
 * Supports HTTPS tests with three pieces. A temporary folder is deleted with its contents. An
 * httplib SSL server binds to a loopback port in its constructor and serves on its own thread
 * after Start. Two helpers deal with loopback ports. Binding in the constructor means the port and
 * Url are known before Start, and early connections wait in the backlog. The destructor waits
 * until the accept loop has begun or returned before stopping it.
 */
#include "support/https/HttpsTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    // mkdtemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumetta-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
}

TempFolder::~TempFolder() {
    // Errors are ignored so that removing the folder never throws from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

HttpsTestServer::HttpsTestServer(const TestPki& pki)
    : m_server(pki.certFile.c_str(), pki.keyFile.c_str()) {
    if (!m_server.is_valid()) {
        throw std::runtime_error("the test server cannot load its certificate");
    }
    // Uploads in benchmarks run long; a stuck client still ends its thread.
    m_server.set_read_timeout(120);
    m_server.set_write_timeout(120);
    m_server.set_payload_max_length(std::numeric_limits<size_t>::max());
    // Returns the port the system chose, or a value of 0 or less on failure.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        throw std::runtime_error("the test server cannot bind to loopback");
    }
}

void HttpsTestServer::Start() {
    // The socket already listens: connections made before the accept loop
    // runs wait in the backlog.
    m_thread = std::thread([this] {
        m_server.listen_after_bind();
        // Set once listening has returned, so the destructor does not wait forever for a loop that
        // ended or never ran.
        m_listenReturned = true;
    });
}

HttpsTestServer::~HttpsTestServer() {
    // A server that was never started has no loop to stop.
    if (!m_thread.joinable()) {
        return;
    }
    // stop() reaches only an accept loop that has begun; a server started a
    // moment ago may not be there yet.
    while (!m_server.is_running() && !m_listenReturned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_server.stop();
    m_thread.join();
}

std::string HttpsTestServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

// Binding to port 0 lets the kernel choose a port, and getsockname reads it back. The socket is
// closed before the number is returned.
int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("cannot find a free loopback port");
    }
    close(fd);
    return ntohs(address.sin_port);
}

// Counts TCP connections in the IPv4 and IPv6 tables whose state is 01 (established), whose remote
// port is the given port and whose local port is not. These are the client ends of connections to
// that port. Ports in these tables are hex after the colon, so "0100007F:1F90" gives 0x1F90 =
// 8080.
int CountClientConnectionsTo(int port) {
    int count = 0;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        // The first line holds column titles, not a connection.
        std::getline(in, line);  // column titles
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            auto portOf = [](const std::string& address) {
                return std::stoi(address.substr(address.find(':') + 1), nullptr, 16);
            };
            if (state == "01" && portOf(remote) == port && portOf(local) != port) {
                ++count;
            }
        }
    }
    return count;
}

}  // namespace testsupport
