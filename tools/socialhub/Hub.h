#pragma once
// What every route of the service shares, and the helpers for reading small
// request bodies and writing pages and JSON errors. The routes are added per
// flow: login, the authorisation dialog, the graph (albums and uploads) and
// the gallery.

#include <httplib.h>

#include <cstdint>
#include <string>

#include "tools/socialhub/Query.h"
#include "tools/socialhub/Secrets.h"
#include "tools/socialhub/Sessions.h"
#include "tools/socialhub/Store.h"

namespace socialhub {

constexpr std::uint64_t kDefaultMaxUpload = 2ull << 30;
// Forms are small; anything larger is refused before it is read.
constexpr size_t kMaxFormBody = 16 * 1024;

struct Hub {
    Store& store;
    Sessions sessions;
    std::uint64_t maxUpload = kDefaultMaxUpload;
};

void AddLoginRoutes(httplib::Server& server, Hub& hub);
void AddOAuthRoutes(httplib::Server& server, Hub& hub);
void AddGraphRoutes(httplib::Server& server, Hub& hub);
void AddGalleryRoutes(httplib::Server& server, Hub& hub);

// Whether a request is one of the uploads (for the early answer).
bool IsUploadRequest(const httplib::Request& req);

// Checks an upload's head before its body is read: the token (401), the
// album (404) and the announced length (413). Returns 0 when the body may
// come, else the status, with the answer already in res. Shared by the
// routes and the early answer to "Expect: 100-continue".
int PreflightUpload(Hub& hub, const httplib::Request& req, httplib::Response& res,
                    std::string* accountId = nullptr);

// A form body of at most kMaxFormBody bytes: multipart fields into fields
// (raw stays empty), anything else as raw bytes. False when the body is too
// large (413 set) or broken (400 set).
bool ReadForm(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader, std::string& raw, Fields& fields);

// The announced body length; -1 when there is none (chunked), -2 when the
// header is malformed.
long long ContentLength(const httplib::Request& req);

void SendJsonError(httplib::Response& res, int status, const std::string& message, int code = 100);
void SendJson(httplib::Response& res, const std::string& json);
// A whole HTML page around an already escaped body.
void SendPage(httplib::Response& res, int status, const std::string& title,
              const std::string& bodyHtml);
// The login form, with an optional message (escaped here) and a local path
// to go on to after logging in.
void SendLoginPage(httplib::Response& res, int status, const std::string& message,
                   const std::string& next);

}  // namespace socialhub
