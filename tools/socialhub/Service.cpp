#include "tools/socialhub/Service.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace socialhub {

namespace {

// Longer request heads than this are refused: one line may already be up to
// 8 KiB, and nothing of ours needs more than a few lines.
constexpr size_t kMaxHeadBytes = 32 * 1024;
constexpr time_t kUploadStallSeconds = 120;

size_t HeadBytes(const httplib::Request& req) {
    size_t total = req.target.size();
    for (const auto& [name, value] : req.headers) {
        total += name.size() + value.size() + 4;
    }
    return total;
}

}  // namespace

Service::Service(Store& store, const ServiceOptions& options)
    : m_options(options),
      m_hub{store, {}, options.maxUpload},
      m_server(options.certFile.c_str(), options.keyFile.c_str()) {
    if (!m_server.is_valid()) {
        throw std::runtime_error("cannot load the certificate " + options.certFile.string() +
                                 " with its key " + options.keyFile.string());
    }
    Configure();
}

void Service::Configure() {
    m_server.set_read_timeout(kUploadStallSeconds);
    m_server.set_write_timeout(kUploadStallSeconds);
    m_server.set_payload_max_length(m_options.maxUpload);
    m_server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                  {"Referrer-Policy", "no-referrer"},
                                  {"Cache-Control", "no-store"}});
    // The path only: queries carry access tokens, bodies carry passwords, and
    // neither is ever written anywhere.
    m_server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        // A line that is no request (the rest of a refused body read as the
        // next request) is not repeated: it could hold anything.
        static const std::set<std::string> methods = {"GET",    "HEAD",    "POST", "PUT",
                                                      "DELETE", "OPTIONS", "PATCH"};
        const bool readable =
            methods.count(req.method) && !req.path.empty() && req.path[0] == '/' &&
            std::none_of(req.path.begin(), req.path.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20; });
        if (readable) {
            std::fprintf(stderr, "socialhub: %s %s %d\n", req.method.c_str(), req.path.c_str(),
                         res.status);
        } else {
            std::fprintf(stderr, "socialhub: unreadable request %d\n", res.status);
        }
    });
    m_server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (HeadBytes(req) > kMaxHeadBytes) {
            SendPage(res, 400, "Bad request", "<p>The request's head is too large.</p>");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A client that waits for "100 Continue" learns of a refusal before it
    // sends the body.
    m_server.set_expect_100_continue_handler(
        [this](const httplib::Request& req, httplib::Response& res) {
            if (HeadBytes(req) > kMaxHeadBytes) {
                SendPage(res, 400, "Bad request", "<p>The request's head is too large.</p>");
                return 400;
            }
            if (IsUploadRequest(req)) {
                int status = PreflightUpload(m_hub, req, res);
                return status == 0 ? 100 : status;
            }
            if (ContentLength(req) > static_cast<long long>(kMaxFormBody)) {
                SendPage(res, 413, "Too large", "<p>The form is too large.</p>");
                return 413;
            }
            return 100;
        });
    AddLoginRoutes(m_server, m_hub);
    AddOAuthRoutes(m_server, m_hub);
    AddGraphRoutes(m_server, m_hub);
    AddGalleryRoutes(m_server, m_hub);
}

int Service::Bind() {
    if (m_options.port == 0) {
        return m_server.bind_to_any_port(m_options.host);
    }
    return m_server.bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
}

bool Service::Run() {
    return m_server.listen_after_bind();
}

void Service::Stop() {
    m_server.stop();
}

}  // namespace socialhub
