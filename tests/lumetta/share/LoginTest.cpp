// The password login thread against the real service, and its form body as
// it arrives on the wire.

#include <thread>

#include "ShareFixture.h"
#include "lumetta/share/FacebookLoginHandler.h"
#include "lumetta/share/ShareMessages.h"
#include "support/https/HttpsTestServer.h"
#include "support/https/RawHttpsCapture.h"

namespace share_test {
namespace {

// Each test runs the login worker against a hub account it has just made, and compares the single
// result the worker posts to the recording window.
class Login : public ShareTest {
protected:
    // Runs the login thread to its end; the result it posted.
    ui::LPARAM LoginAs(const std::string& email, const std::string& password) {
        // StartLogin is given the recording window, so the result comes back as an event on it
        // rather than as a return value.
        std::thread worker =
            StartLogin(QString::fromStdString(email), QString::fromStdString(password), &window);
        EXPECT_TRUE(worker.joinable());
        // The result reaches `posted` only when the window handles the event, so the wait comes
        // first; the join then ensures the thread has ended before the next case.
        EXPECT_TRUE(window.WaitFor(UWM_LOGIN_RESULT));
        worker.join();
        const auto results = window.Of(UWM_LOGIN_RESULT);
        // Exactly one result per login: a second post, or none, fails here.
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? -1 : results.back().lParam;
    }
};

TEST_F(Login, TheServiceAcceptsOrRefusesByItsPhrases) {
    // A null `typed` logs in with the account's own password; knownEmail false logs in with an
    // address that no account has.
    struct Case {
        const char* what;
        const char* local;     // of the account's e-mail address
        const char* password;  // the account's
        const char* typed;     // null: the account's own
        bool knownEmail;
        ui::LPARAM result;
    } cases[] = {
        {"the right password", "anna", "correct horse", nullptr, true, LOGIN_ACCEPTED},
        // Characters with a meaning in a form body arrive as typed.
        {"a password of form characters", "ben", "p=q%25&r+s %", nullptr, true, LOGIN_ACCEPTED},
        {"an e-mail address with a plus", "carl+webcam", "secret", nullptr, true, LOGIN_ACCEPTED},
        {"a wrong password", "dora", "secret", "Secret", true, LOGIN_REFUSED},
        {"an unknown e-mail address", "emil", "secret", nullptr, false, LOGIN_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string email = hub.NewAccount(c.password, c.local);
        if (!c.knownEmail) {
            // The prefix makes an address that was never added, while the password is still the
            // real account's.
            email = "nobody-" + email;
        }
        window.posted.clear();
        EXPECT_EQ(LoginAs(email, c.typed ? c.typed : c.password), c.result);
    }
}

TEST_F(Login, EveryStepIsLoggedAndNeitherPasswordNorBodyIs) {
    const std::string password = "Very=Secret%Pass&word";
    const std::string email = hub.NewAccount(password);
    // This is the log size before the login, so LogSince below returns only the records this login
    // wrote.
    const size_t from = LogSize();
    ASSERT_EQ(LoginAs(email, password), LOGIN_ACCEPTED);
    const std::string log = LogSince(from);
    // Each step is searched from where the previous one was found, so the steps must appear in
    // this order.
    std::string::size_type at = 0;
    for (const char* step :
         {"Entering Login", "Calling InternetOpen", "Calling InternetConnect",
          "Calling HttpOpenRequest", "Calling HttpSendRequest", "Calling InternetReadFile",
          "dwRead = 0", "Closing Handles hSession,hDownload,hRequest"}) {
        at = log.find(std::string("@FacebookLoginHandler@CFacebookLoginHandler::Login@"), at);
        // The step must be the whole record text up to the line end, so "dwRead = 0" does not
        // match a record such as "dwRead = 04".
        const auto found = log.find(std::string("@") + step + "\r\n", at);
        EXPECT_NE(found, std::string::npos) << step << " missing or out of order in\n" << log;
        at = found == std::string::npos ? at : found;
    }
    // The password, its form-encoded start ("=" becomes "%3D") and a fragment common to both must
    // all be absent from the log.
    for (const std::string& secret :
         {password, std::string("Very%3DSecret"), std::string("Secret")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(Login, ANetworkThatCannotBeReachedIsAConnectionFailure) {
    const std::string port = std::to_string(testsupport::FreeLoopbackPort());
    setenv("LUMETTA_SOCIAL_LOGIN_HOST", ("127.0.0.1:" + port).c_str(), 1);
    const size_t from = LogSize();
    EXPECT_EQ(LoginAs("anna@example.org", "secret"), LOGIN_CONNECTION_FAILED);
    // The failing call with the system's error, and nothing after it.
    const std::string log = LogSince(from);
    EXPECT_NE(log.find("@HttpSendRequest Failed-12029\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Calling InternetReadFile"), std::string::npos);
}

TEST_F(Login, TheBodyIsAUrlEncodedForm) {
    testsupport::TempFolder folder;
    const testsupport::TestPki pki = testsupport::MakeTestPki(folder.Path());
    testsupport::RawHttpsCapture capture(pki);
    // The login goes to the capturing server, and the client checks that server's certificate
    // against this test CA.
    setenv("LUMETTA_SOCIAL_LOGIN_HOST", ("127.0.0.1:" + std::to_string(capture.Port())).c_str(), 1);
    setenv("LUMETTA_CA_FILE", pki.caFile.c_str(), 1);

    // The capture's answer has none of the phrases: accepted.
    EXPECT_EQ(LoginAs("a&b=c@example.org", "p=q%r+s t"), LOGIN_ACCEPTED);
    const testsupport::RawRequest request = capture.Last();
    EXPECT_EQ(request.head.substr(0, request.head.find("\r\n")),
              "POST /login.php?login_attempt=1 HTTP/1.1");
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded;");
    // Traced: "&" becomes %26, "=" %3D, "@" %40, "%" %25 and "+" %2B, while the space becomes "+";
    // a bare "&" joins the two fields.
    EXPECT_EQ(request.body, "email=a%26b%3Dc%40example.org&pass=p%3Dq%25r%2Bs+t");
}

}  // namespace
}  // namespace share_test
