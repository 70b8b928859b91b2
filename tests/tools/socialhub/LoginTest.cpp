// The password login as the program sends it: a refusal is recognised only
// by its failure phrase, an acceptance only by the absence of all of them
// and the session cookie it leaves.

#include "ServiceFixture.h"

namespace shtest {
namespace {

// The tests pick these by index, so the order is fixed: 0 follows a wrong password, 1 a locked
// address, 2 a body without a usable e-mail, 3 an unknown e-mail and 4 an earlier password.
const char* const kPhrases[] = {
    "Please re-enter your password", "Please enter the words shown.", "Incorrect username",
    "The email you entered does not belong to any account", "Sorry! You Entered An Old Password"};

// The phrases a page holds.
std::vector<std::string> PhrasesIn(const std::string& page) {
    // Each phrase is matched verbatim and at most once, in the order of kPhrases, so comparing the
    // result with a one-element vector demands exactly that phrase and no other.
    std::vector<std::string> found;
    for (const char* phrase : kPhrases) {
        if (page.find(phrase) != std::string::npos) {
            found.push_back(phrase);
        }
    }
    return found;
}

class Login : public ServiceTest {};

TEST_F(Login, EachRefusalCarriesExactlyItsPhraseAndNoCookie) {
    struct Case {
        const char* rule;
        std::string body;
        const char* phrase;
    };
    const Case cases[] = {
        {"a wrong password", "email=anna@example.org&pass=wrong", kPhrases[0]},
        {"an address in other case, wrong password", "email=ANNA@example.org&pass=x", kPhrases[0]},
        {"an unknown e-mail", "email=bert@example.org&pass=correct horse", kPhrases[3]},
        {"no e-mail at all", "email=&pass=correct horse", kPhrases[2]},
        {"a body of another shape", "user=anna@example.org&password=x", kPhrases[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The body goes out exactly as written in the case, not through Login's encoding, so each
        // case controls its raw bytes.
        Reply reply =
            Send(*service, {.url = service->Url("/login.php?login_attempt=1"),
                            .method = "POST",
                            .body = c.body,
                            .headers = {"Content-Type: application/x-www-form-urlencoded;"}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(PhrasesIn(reply.body), std::vector<std::string>{c.phrase});
        EXPECT_EQ(SessionCookie(reply), "");
    }
}

TEST_F(Login, AGoodLoginSetsASecureSessionCookieAndNoPhrase) {
    Reply reply = shtest::Login(*service, kEmail, kPassword);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(PhrasesIn(reply.body).empty()) << reply.body;
    const std::string cookie = reply.Header("set-cookie");
    // rfind starting at 0 can only match at position 0, so this is a prefix test for
    // "sh_session=".
    EXPECT_EQ(cookie.rfind("sh_session=", 0), 0u) << cookie;
    EXPECT_NE(cookie.find("Secure"), std::string::npos);
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    // The cookie opens the gallery.
    Reply gallery = Send(*service, {.url = service->Url("/"), .cookie = SessionCookie(reply)});
    EXPECT_NE(gallery.body.find("Webcam Photos"), std::string::npos);
    EXPECT_NE(gallery.body.find("Family"), std::string::npos);
}

// The password holds "&pass=e", which would become a second field if it were not escaped, and
// "%zz" must reach the account as three plain characters.
TEST_F(Login, AddressAndPasswordArriveIntactThroughTheirFormEncoding) {
    // "&", "=", "%" and "+" are escaped by the client and decoded here.
    const std::string email = "tom&jerry+cam@example.org";
    const std::string password = "a&b=c%zz+d&pass=e";
    // adduser reads the password from the first line of its standard input.
    ASSERT_EQ(RunTool({"adduser", email, "--data", Data().string()}, password + "\n"), 0);
    Reply reply = shtest::Login(*service, email, password);
    EXPECT_TRUE(PhrasesIn(reply.body).empty()) << reply.body;
    EXPECT_NE(SessionCookie(reply), "");
}

TEST_F(Login, AnEarlierPasswordIsToldApartFromAWrongOne) {
    // Once passwd has replaced the password, logging in with the replaced one must bring phrase 4
    // and not the generic wrong-password phrase 0.
    ASSERT_EQ(RunTool({"passwd", kEmail, "--data", Data().string()}, "newer secret\n"), 0);
    EXPECT_EQ(PhrasesIn(shtest::Login(*service, kEmail, kPassword).body),
              std::vector<std::string>{kPhrases[4]});
    EXPECT_NE(SessionCookie(shtest::Login(*service, kEmail, "newer secret")), "");
}

TEST_F(Login, RepeatedWrongPasswordsLockTheAddressEvenForTheRightOne) {
    // Five wrong guesses in a row; their replies are not checked, only their effect on the right
    // password that follows.
    for (int i = 0; i < 5; ++i) {
        shtest::Login(*service, kEmail, "guess" + std::to_string(i));
    }
    Reply reply = shtest::Login(*service, kEmail, kPassword);
    EXPECT_EQ(PhrasesIn(reply.body), std::vector<std::string>{kPhrases[1]});
    EXPECT_EQ(SessionCookie(reply), "");
}

TEST_F(Login, TheGalleryFormLogsInWithMultipartFieldsAndGoesOn) {
    // Each field is framed as "--XyZ", a Content-Disposition line, a blank line and the value, and
    // the form ends with "--XyZ--".
    const std::string b = "XyZ";
    auto field = [&](const std::string& name, const std::string& value) {
        return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
               value + "\r\n";
    };
    Reply reply = Send(*service, {.url = service->Url("/login.php?login_attempt=1"),
                                  .method = "POST",
                                  .body = field("email", kEmail) + field("pass", kPassword) +
                                          field("next", "/") + "--" + b + "--\r\n",
                                  .headers = {"Content-Type: multipart/form-data; boundary=" + b}});
    // Send does not follow redirects, so the 303 and its Location taken from the "next" field stay
    // visible here together with the cookie.
    EXPECT_EQ(reply.status, 303);
    EXPECT_EQ(reply.Header("location"), "/");
    EXPECT_NE(SessionCookie(reply), "");
}

}  // namespace
}  // namespace shtest
