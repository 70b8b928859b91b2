// The password login form: the program posts "email=..&pass=.." as an
// url-encoded form; the gallery's own form posts the same fields as
// multipart. A refusal is a
// page carrying exactly one of the network's failure phrases; acceptance
// sets the session cookie.

#include "tools/socialhub/Hub.h"

namespace socialhub {

namespace {

// The phrases the program looks for, one per reason of refusal.
constexpr const char* kWrongPassword = "Please re-enter your password";
// Shown when Sessions reports the email as throttled, before any password is checked.
constexpr const char* kTooManyAttempts = "Please enter the words shown.";
constexpr const char* kBadUserName = "Incorrect username";
constexpr const char* kUnknownEmail = "The email you entered does not belong to any account";
constexpr const char* kOldPassword = "Sorry! You Entered An Old Password";

// Url-encoded bodies are parsed by ParseLoginForm and never carry next; multipart bodies give
// email, pass and next as fields. The checks run form, then throttle, then password, so a
// throttled email never reaches CheckLogin, and each refusal is answered with status 200 and one
// phrase.
void Login(Hub& hub, const httplib::Request& req, httplib::Response& res,
           const httplib::ContentReader& reader) {
    std::string raw, email, password, next;
    Fields fields;
    if (!ReadForm(req, res, reader, raw, fields)) {
        return;
    }
    bool shaped;
    if (req.is_multipart_form_data()) {
        email = FieldValue(fields, "email");
        password = FieldValue(fields, "pass");
        next = FieldValue(fields, "next");
        shaped = true;
    } else {
        shaped = ParseLoginForm(raw, email, password);
    }
    // Only a local path is kept as the place to go after login; anything else falls back to the
    // plain success page.
    if (!IsLocalPath(next)) {
        next.clear();
    }
    if (!shaped || !Store::ValidEmail(email)) {
        SendLoginPage(res, 200, kBadUserName, next);
        return;
    }
    if (hub.sessions.Throttled(email)) {
        SendLoginPage(res, 200, kTooManyAttempts, next);
        return;
    }
    std::string accountId;
    const LoginCheck check = hub.store.CheckLogin(email, password, accountId);
    if (check != LoginCheck::Accepted) {
        // Unknown emails and old passwords count as failures too, not only wrong passwords.
        hub.sessions.NoteFailure(email);
        SendLoginPage(res, 200,
                      check == LoginCheck::UnknownEmail  ? kUnknownEmail
                      : check == LoginCheck::OldPassword ? kOldPassword
                                                         : kWrongPassword,
                      next);
        return;
    }
    hub.sessions.NoteSuccess(email);
    // The cookie carries the new session id for every path, with Secure, HttpOnly and
    // SameSite=Lax.
    res.set_header("Set-Cookie", std::string(Sessions::kCookieName) + "=" +
                                     hub.sessions.Create(accountId) +
                                     "; Path=/; Secure; HttpOnly; SameSite=Lax");
    if (!next.empty()) {
        // With a next path, a 303 sends the browser there, for example back to the authorisation
        // dialog it came from; without one, a page names the account.
        res.status = 303;
        res.set_header("Location", next);
        return;
    }
    SendPage(res, 200, "Logged in",
             "<p>You are logged in as " + HtmlEscape(email) +
                 ".</p><p><a href=\"/\">Your albums</a></p>");
}

}  // namespace

void AddLoginRoutes(httplib::Server& server, Hub& hub) {
    server.Post("/login.php",
                [&hub](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Login(hub, req, res, reader); });
    // A direct visit gets the empty form, which returns to "/" after login.
    server.Get("/login.php", [](const httplib::Request&, httplib::Response& res) {
        SendLoginPage(res, 200, "", "/");
    });
    server.Get("/logout", [&hub](const httplib::Request& req, httplib::Response& res) {
        // The session named in the Cookie header is ended, and the cookie is cleared in the
        // browser with Max-Age=0 before the form is shown again.
        hub.sessions.End(req.get_header_value("Cookie"));
        res.set_header("Set-Cookie", std::string(Sessions::kCookieName) +
                                         "=; Path=/; Secure; HttpOnly; SameSite=Lax; Max-Age=0");
        SendLoginPage(res, 200, "", "/");
    });
}

}  // namespace socialhub
