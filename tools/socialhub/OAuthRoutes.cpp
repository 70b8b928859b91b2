// The authorisation dialog. A logged-in user who has not yet allowed the
// application sees the permission page (Allow, Deny); once allowed, the
// dialog sends the browser straight to the login-success page with a new
// access token after "#access_token=". A refusal lands on the same page with
// "error=user_denied" in the query. The success page may only be on the host
// the dialog itself was asked on, so no token ever travels elsewhere.

#include <algorithm>

#include "tools/socialhub/Hub.h"

namespace socialhub {

namespace {

constexpr std::string_view kSuccessPath = "/connect/login_success.html";
// Application ids must be one to 32 digits.
constexpr size_t kMaxAppId = 32;

struct Dialog {
    std::string app;
    std::string redirect;
    std::string scope;
};

// Each char is passed to tolower as an unsigned char, since a negative char value is not a valid
// argument to it.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool ValidRedirect(const std::string& redirect, const httplib::Request& req) {
    std::string_view rest = redirect;
    if (rest.substr(0, 8) == "https://") {
        rest.remove_prefix(8);
    } else if (rest.substr(0, 7) == "http://") {
        rest.remove_prefix(7);
    } else {
        return false;
    }
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    // An empty or absent Host header refuses every redirect.
    const std::string host = req.get_header_value("Host");
    return !host.empty() && Lower(std::string(rest.substr(0, slash))) == Lower(host) &&
           rest.substr(slash) == kSuccessPath;
}

// Checks the dialog's fields; on failure the page is already in res.
bool CheckDialog(const httplib::Request& req, httplib::Response& res, const Dialog& dialog) {
    if (dialog.app.empty() || dialog.app.size() > kMaxAppId ||
        dialog.app.find_first_not_of("0123456789") != std::string::npos) {
        SendPage(res, 400, "Error", "<p>The application id is missing or invalid.</p>");
        return false;
    }
    if (!ValidRedirect(dialog.redirect, req)) {
        SendPage(res, 400, "Error",
                 "<p>The redirect address must be this service's login-success page.</p>");
        return false;
    }
    return true;
}

void Redirect(httplib::Response& res, const std::string& location) {
    res.status = 303;
    res.set_header("Location", location);
}

// The token goes after "#", in the fragment; an empty token from the store is answered with 500
// and no redirect.
void GrantAndRedirect(Hub& hub, httplib::Response& res, const Session& session,
                      const Dialog& dialog) {
    const std::string token = hub.store.IssueToken(session.accountId, dialog.app);
    if (token.empty()) {
        SendPage(res, 500, "Error", "<p>The service cannot store a token.</p>");
        return;
    }
    Redirect(res, dialog.redirect + "#access_token=" + token + "&expires_in=0");
}

// Checks run in this order: query encoding, response_type, the app id and redirect, then the
// session. Only a request that passes them all sees the permission page, or goes straight to a
// token if the app was allowed before.
void ShowDialog(Hub& hub, const httplib::Request& req, httplib::Response& res) {
    auto fields = ParseQuery(QueryOf(req.target), true);
    if (!fields) {
        SendPage(res, 400, "Error", "<p>The address is not correctly encoded.</p>");
        return;
    }
    Dialog dialog{FieldValue(*fields, "client_id"), FieldValue(*fields, "redirect_uri"),
                  FieldValue(*fields, "scope")};
    if (FieldValue(*fields, "response_type") != "token") {
        SendPage(res, 400, "Error", "<p>Only response_type=token is offered.</p>");
        return;
    }
    if (!CheckDialog(req, res, dialog)) {
        return;
    }
    auto session = hub.sessions.Find(req.get_header_value("Cookie"));
    if (!session) {
        // The login form carries this dialog's address as next, so logging in can lead back here.
        SendLoginPage(res, 200, "", req.target);
        return;
    }
    if (hub.store.HasAllowed(session->accountId, dialog.app)) {
        GrantAndRedirect(hub, res, *session, dialog);
        return;
    }
    std::string scopes;
    size_t start = 0;
    // Scope is split on commas and each piece is escaped as one list entry: "email,,photos" gives
    // "email", an empty entry and "photos", while a trailing comma adds no entry.
    while (start < dialog.scope.size()) {
        size_t end = std::min(dialog.scope.find(',', start), dialog.scope.size());
        scopes += "<li>" + HtmlEscape(dialog.scope.substr(start, end - start)) + "</li>";
        start = end + 1;
    }
    // The form key ties the post to this session; the app and redirect travel in hidden fields and
    // are checked again when the form comes back.
    auto hidden = [](const char* name, const std::string& value) {
        return std::string("<input type=\"hidden\" name=\"") + name + "\" value=\"" +
               HtmlEscape(value) + "\">";
    };
    SendPage(res, 200, "Request for permission",
             "<h1>Request for permission</h1><p>Application " + HtmlEscape(dialog.app) +
                 " is making a request for permission to use your account " +
                 HtmlEscape(hub.store.EmailOf(session->accountId)) + ":</p><ul>" + scopes +
                 "</ul><form method=\"post\" action=\"/dialog/oauth/decide\">" +
                 hidden("form_key", session->formKey) + hidden("client_id", dialog.app) +
                 hidden("redirect_uri", dialog.redirect) +
                 "<button type=\"submit\" name=\"decision\" value=\"allow\">Allow</button> "
                 "<button type=\"submit\" name=\"decision\" value=\"deny\">Deny</button>"
                 "</form>");
}

// The body is read first; a multipart body gives its fields, and any other is parsed as a query
// string. Then the session (401 with the login form), the form key, and the returned app and
// redirect must all pass before a decision is taken.
void Decide(Hub& hub, const httplib::Request& req, httplib::Response& res,
            const httplib::ContentReader& reader) {
    std::string raw;
    Fields multipart;
    if (!ReadForm(req, res, reader, raw, multipart)) {
        return;
    }
    auto fields =
        req.is_multipart_form_data() ? std::optional<Fields>(multipart) : ParseQuery(raw, true);
    if (!fields) {
        SendPage(res, 400, "Error", "<p>The form is not correctly encoded.</p>");
        return;
    }
    auto session = hub.sessions.Find(req.get_header_value("Cookie"));
    if (!session) {
        SendLoginPage(res, 401, "Please log in again.", "/");
        return;
    }
    // Compared in constant time, so the time taken does not depend on how much of the key matched.
    if (!ConstantTimeEqual(FieldValue(*fields, "form_key"), session->formKey)) {
        SendPage(res, 400, "Error", "<p>This form did not come from this service.</p>");
        return;
    }
    Dialog dialog{FieldValue(*fields, "client_id"), FieldValue(*fields, "redirect_uri"), ""};
    if (!CheckDialog(req, res, dialog)) {
        return;
    }
    const std::string decision = FieldValue(*fields, "decision");
    if (decision == "allow") {
        // The permission is stored before the token is issued; if storing fails, no token is made.
        if (!hub.store.Allow(session->accountId, dialog.app)) {
            SendPage(res, 500, "Error", "<p>The service cannot store the permission.</p>");
            return;
        }
        GrantAndRedirect(hub, res, *session, dialog);
    } else if (decision == "deny") {
        // "user_denied" must come before the first "&": the program reads
        // the refusal from the address up to there.
        Redirect(res, dialog.redirect +
                          "?error=user_denied&error_reason=user_denied"
                          "&error_description=Permissions+error.");
    } else {
        // Any decision other than allow or deny, including none at all, sends no redirect.
        SendPage(res, 400, "Error", "<p>Choose Allow or Deny.</p>");
    }
}

}  // namespace

void AddOAuthRoutes(httplib::Server& server, Hub& hub) {
    server.Get("/dialog/oauth", [&hub](const httplib::Request& req, httplib::Response& res) {
        ShowDialog(hub, req, res);
    });
    server.Post("/dialog/oauth/decide",
                [&hub](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Decide(hub, req, res, reader); });
    // The whole text of this page is what the program waits for.
    server.Get(std::string(kSuccessPath), [](const httplib::Request&, httplib::Response& res) {
        // The page is served with no allowed sources, so it loads nothing and runs nothing.
        res.set_header("Content-Security-Policy", "default-src 'none'");
        res.set_content(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>success</title></head>"
            "<body>success</body></html>\n",
            "text/html; charset=UTF-8");
    });
}

}  // namespace socialhub
