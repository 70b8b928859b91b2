#pragma once
// A minimal HTTPS server that keeps every request exactly as it arrived (the
// head and the Content-Length bytes of body), for tests that check request
// bytes a full server would parse away. It answers each request with
// "200 OK" and the text "stored", or with whatever bytes a given answer
// sends (a hostile server: slow, endless, oversized), then closes the
// connection.

#include <openssl/ssl.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/https/HttpsTestServer.h"

namespace testsupport {

struct RawRequest {
    std::string head;  // request line and header lines, up to the empty line
    std::string body;
    std::string Target() const;                         // from the request line
    std::string Header(const std::string& name) const;  // first value, "" when absent
};

class RawHttpsCapture {
public:
    // Sends bytes to the client; false once the client has gone or the
    // server is stopping, when an answer should return.
    using Send = std::function<bool(const std::string& bytes)>;
    using Answer = std::function<void(const RawRequest& request, const Send& send)>;

    explicit RawHttpsCapture(const TestPki& pki, Answer answer = {});
    ~RawHttpsCapture();
    RawHttpsCapture(const RawHttpsCapture&) = delete;
    RawHttpsCapture& operator=(const RawHttpsCapture&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const;
    // The last complete request; stored before its answer is sent.
    RawRequest Last();

private:
    void Serve();
    void Handle(int socket);

    Answer m_answer;
    SSL_CTX* m_context = nullptr;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    std::vector<RawRequest> m_requests;
    std::thread m_thread;
};

}  // namespace testsupport
