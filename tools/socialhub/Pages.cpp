// Pages, JSON answers and small form bodies shared by the routes.

#include <json/writer.h>

#include "tools/socialhub/Hub.h"

namespace socialhub {

// Writes {"error":{"message","type","code"}} compactly; status 401 is typed "OAuthException",
// every other status "GraphMethodException", and the code defaults to 100.
void SendJsonError(httplib::Response& res, int status, const std::string& message, int code) {
    Json::Value error(Json::objectValue);
    error["error"]["message"] = message;
    error["error"]["type"] = status == 401 ? "OAuthException" : "GraphMethodException";
    error["error"]["code"] = code;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    res.status = status;
    res.set_content(Json::writeString(builder, error), "application/json; charset=UTF-8");
}

void SendJson(httplib::Response& res, const std::string& json) {
    res.status = 200;
    res.set_content(json, "application/json; charset=UTF-8");
}

// Only the title is escaped here; bodyHtml goes in as given. The policy lets pages load images,
// media and form targets only from this service and refuses framing.
void SendPage(httplib::Response& res, int status, const std::string& title,
              const std::string& bodyHtml) {
    res.status = status;
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; img-src 'self'; media-src 'self'; "
                   "style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    res.set_content(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width\">"
        "<title>" +
            HtmlEscape(title) +
            "</title><style>body{font-family:sans-serif;margin:2em;}"
            "img{max-width:200px;max-height:200px;margin:4px;}"
            "video{max-width:480px;display:block;}"
            ".error{color:#a00;}</style></head><body>" +
            bodyHtml + "</body></html>\n",
        "text/html; charset=UTF-8");
}

void SendLoginPage(httplib::Response& res, int status, const std::string& message,
                   const std::string& next) {
    // The message is escaped; an empty next becomes "/", so the hidden field always names a path.
    std::string body = "<h1>socialhub</h1>";
    if (!message.empty()) {
        body += "<p class=\"error\">" + HtmlEscape(message) + "</p>";
    }
    // Sent as multipart, which keeps every character of the fields as typed
    // whatever the browser's form encoding.
    body +=
        "<form method=\"post\" action=\"/login.php?login_attempt=1\" "
        "enctype=\"multipart/form-data\">"
        "<p><label>E-mail <input name=\"email\" type=\"email\" autocomplete=\"username\" "
        "required></label></p>"
        "<p><label>Password <input name=\"pass\" type=\"password\" "
        "autocomplete=\"current-password\" required></label></p>"
        "<input type=\"hidden\" name=\"next\" value=\"" +
        HtmlEscape(next.empty() ? "/" : next) +
        "\"><p><button type=\"submit\">Log in</button></p></form>";
    SendPage(res, status, "Log in", body);
}

// At most 18 digits are accepted, so stoll cannot overflow: the largest value,
// 999,999,999,999,999,999, is below the 64-bit limit. Signs, spaces and empty values give -2.
long long ContentLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length")) {
        return -1;
    }
    const std::string text = req.get_header_value("Content-Length");
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -2;
    }
    return std::stoll(text);
}

// An announced length above kMaxFormBody is refused before reading, and the byte count during
// reading bounds chunked bodies too. Each multipart part becomes a field with its name, and data
// is appended to the most recent field.
bool ReadForm(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader, std::string& raw, Fields& fields) {
    const long long length = ContentLength(req);
    if (length == -2) {
        SendPage(res, 400, "Bad request", "<p>The request's length is malformed.</p>");
        return false;
    }
    // For example, a Content-Length of 16,385 is answered with 413 without any of the body being
    // read.
    if (length > static_cast<long long>(kMaxFormBody)) {
        SendPage(res, 413, "Too large", "<p>The form is too large.</p>");
        return false;
    }
    size_t total = 0;
    bool tooLarge = false;
    bool ok;
    if (req.is_multipart_form_data()) {
        ok = reader(
            [&](const httplib::MultipartFormData& part) {
                fields.emplace_back(part.name, std::string());
                return true;
            },
            [&](const char* data, size_t n) {
                total += n;
                // Data before any part header has no field to go into, so it stops the read;
                // unless the total is already over the limit, this ends as 400 rather than 413.
                if (total > kMaxFormBody || fields.empty()) {
                    tooLarge = total > kMaxFormBody;
                    return false;
                }
                fields.back().second.append(data, n);
                return true;
            });
    } else {
        ok = reader([&](const char* data, size_t n) {
            total += n;
            if (total > kMaxFormBody) {
                tooLarge = true;
                return false;
            }
            raw.append(data, n);
            return true;
        });
    }
    // Too large is tested before !ok, since stopping for size also makes the reader fail.
    if (tooLarge) {
        SendPage(res, 413, "Too large", "<p>The form is too large.</p>");
        return false;
    }
    if (!ok) {
        SendPage(res, 400, "Bad request", "<p>The form could not be read.</p>");
        return false;
    }
    return true;
}

}  // namespace socialhub
