#pragma once
// A loopback HTTPS service for the client tests, trusted through
// LUMETTA_CA_FILE:
//   RawUrl(...)  any POST: the request kept exactly as it arrived
//   POST /form   parses the body with the server's multipart parser
//   GET  /data  50000 known bytes, a repeated header, the query echoed
//   GET  /cut   announces 100000 bytes and drops the connection after 1000

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "lumetta/net/HttpClient.h"
#include "support/https/HttpsTestServer.h"
#include "support/https/RawHttpsCapture.h"

struct ReceivedRequest {
    std::string target;
    std::string contentLength;
    std::string contentType;
    std::string cacheControl;
    std::string body;
};

inline std::string DataBody() {
    std::string body;
    for (int i = 0; i < 50000; ++i) {
        body += static_cast<char>(i * 7 % 251);
    }
    return body;
}

class LoopbackService {
public:
    LoopbackService()
        : m_pki(testsupport::MakeTestPki(m_folder.Path())), m_server(m_pki), m_raw(m_pki) {
        setenv("LUMETTA_CA_FILE", m_pki.caFile.c_str(), 1);
        auto& s = m_server.Server();
        s.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            m_form = req.files;
            res.set_content("parsed", "text/plain");
        });
        s.Get("/data", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Twice", "first");
            res.set_header("X-Twice", "second");
            res.set_header("X-Query", req.target.substr(req.target.find('?') + 1));
            res.set_content(DataBody(), "application/octet-stream");
        });
        s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100000, "text/plain",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(std::string(1000, 'c').data(), 1000);
                                         return false;
                                     });
        });
        m_server.Start();
    }

    QString Url(const std::string& path) const {
        return QString::fromStdString(m_server.Url(path));
    }
    QString RawUrl(const std::string& path) const {
        return QString::fromStdString(m_raw.Url(path));
    }
    int RawPort() const { return m_raw.Port(); }
    const std::filesystem::path& Folder() const { return m_folder.Path(); }

    // The last request the raw capture kept.
    ReceivedRequest Last() {
        testsupport::RawRequest raw = m_raw.Last();
        return {raw.Target(), raw.Header("Content-Length"), raw.Header("Content-Type"),
                raw.Header("Cache-Control"), raw.body};
    }
    // The parts of the last form the server parsed.
    httplib::MultipartFormDataMap LastForm() {
        std::lock_guard lock(m_mutex);
        return m_form;
    }

private:
    std::mutex m_mutex;  // before the servers: their handlers use it until they stop
    httplib::MultipartFormDataMap m_form;
    testsupport::TempFolder m_folder;
    testsupport::TestPki m_pki;
    testsupport::HttpsTestServer m_server;
    testsupport::RawHttpsCapture m_raw;
};

// Runs a started post to its end in steps of the given size.
inline std::unique_ptr<Kesto::CHttpResponse> RunPost(Kesto::CHttpClient& client,
                                                     Kesto::DWORD step = 10240) {
    std::unique_ptr<Kesto::CHttpResponse> response;
    while (!(response = client.ContinuePost(step))) {
    }
    return response;
}

inline std::string ReadBody(Kesto::CHttpResponse& response) {
    std::string body;
    Kesto::BYTE buffer[10240];
    while (Kesto::DWORD n = response.ReadContent(buffer, 10239)) {
        body.append(reinterpret_cast<char*>(buffer), n);
    }
    return body;
}
