/*
 * Runs a single-threaded HTTPS server on a loopback port that reads each connection's request
 * whole, records it, and then answers through the given callback or a fixed reply. The constructor
 * loads the certificate and key, binds a port the kernel picks, and starts Serve on its own
 * thread. Serve accepts one connection at a time and hands it to Handle, so a slow answer delays
 * the next client. Requests are appended under a mutex so that Last can read them from the test
 * thread. The destructor sets the stop flag and shuts the listener down to wake accept before
 * joining.
 */
#include "support/https/RawHttpsCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <csignal>

#include <stdexcept>

namespace testsupport {

// The target lies between the first and second spaces of the request line: for "GET /a?b
// HTTP/1.1", start is 3 and end is 8, so the result is the 4 characters "/a?b".
std::string RawRequest::Target() const {
    size_t start = head.find(' ');
    size_t end = head.find(' ', start + 1);
    return start == std::string::npos ? "" : head.substr(start + 1, end - start - 1);
}

// Starts at the request line's CRLF so that the request line is skipped, then checks each
// following line. The text before the line's first colon must be exactly as long as name and equal
// to it ignoring case, so "Content-Length-X" never matches "Content-Length". Leading spaces of the
// value are dropped, and the first matching line wins.
std::string RawRequest::Header(const std::string& name) const {
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        size_t end = head.find("\r\n", pos + 2);
        std::string line = head.substr(pos + 2, end - pos - 2);
        size_t colon = line.find(':');
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
            size_t value = line.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? "" : line.substr(value);
        }
        pos = end;
    }
    return "";
}

RawHttpsCapture::RawHttpsCapture(const TestPki& pki, Answer answer) : m_answer(std::move(answer)) {
    // A client that gives up on an answer closes its end; writing on must
    // fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Both the certificate and its private key must load, or construction throws before any socket
    // exists.
    m_context = SSL_CTX_new(TLS_server_method());
    if (!m_context ||
        SSL_CTX_use_certificate_file(m_context, pki.certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_context, pki.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        throw std::runtime_error("the capture server cannot load its certificate");
    }
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0 so the kernel picks a free one; getsockname then writes the chosen
    // port back into the same address, and ntohs turns it into m_port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_listener, 16) != 0 ||
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("the capture server cannot listen on loopback");
    }
    m_port = ntohs(address.sin_port);
    // Started last, once m_listener and m_port are set, because Serve reads the object's members
    // from the other thread.
    m_thread = std::thread([this] { Serve(); });
}

RawHttpsCapture::~RawHttpsCapture() {
    m_stopping = true;
    shutdown(m_listener, SHUT_RDWR);  // wakes the accept call
    // Joined before the listener is closed and the context freed, since Handle may still be using
    // both.
    m_thread.join();
    close(m_listener);
    SSL_CTX_free(m_context);
}

std::string RawHttpsCapture::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

RawRequest RawHttpsCapture::Last() {
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, or an empty RawRequest when nothing has arrived yet.
    return m_requests.empty() ? RawRequest() : m_requests.back();
}

void RawHttpsCapture::Serve() {
    while (!m_stopping) {
        int socket = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept, including the one woken by shutdown in the destructor, goes back to the
        // stop check.
        if (socket < 0) {
            continue;
        }
        Handle(socket);
        close(socket);
    }
}

void RawHttpsCapture::Handle(int socket) {
    timeval timeout{60, 0};  // a client that stops sending cannot hold the server forever
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(m_context);
    SSL_set_fd(ssl, socket);
    if (SSL_accept(ssl) == 1) {
        std::string data;
        char buffer[65536];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        for (;;) {
            // The blank line is searched for only until it is found. wanted is then the head, the
            // four bytes of the blank line and the Content-Length body: a blank line at 120 with
            // Content-Length 10 gives 134. The probe keeps the final header's CRLF so that Header
            // can read the last line.
            if (headEnd == std::string::npos &&
                (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                RawRequest probe{data.substr(0, headEnd + 2), {}};
                const std::string length = probe.Header("Content-Length");
                wanted = headEnd + 4 + (length.empty() ? 0 : std::stoull(length));
            }
            if (headEnd != std::string::npos && data.size() >= wanted) {
                break;
            }
            // A closed connection, an error or the 60-second receive timeout ends the loop; an
            // incomplete request is then neither stored nor answered.
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            data.append(buffer, n);
        }
        if (headEnd != std::string::npos && data.size() >= wanted) {
            const RawRequest request{data.substr(0, headEnd + 2), data.substr(headEnd + 4)};
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request);
            }
            // Fails once the stop flag is set, on empty bytes, or when a write fails, so that an
            // endless answer can see it should return.
            const Send send = [this, ssl](const std::string& bytes) {
                return !m_stopping && !bytes.empty() &&
                       SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) > 0;
            };
            if (m_answer) {
                m_answer(request, send);
            } else {
                send(
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
                    "Connection: close\r\n\r\nstored");
            }
            // Close notify is sent only after an answer; Serve closes the socket itself.
            SSL_shutdown(ssl);
        }
    }
    SSL_free(ssl);
}

}  // namespace testsupport
