// The authorisation dialog seen from a browser: the permission page, Allow
// and Deny ending on the login-success page, and a later dialog that goes
// straight there.

#include "ServiceFixture.h"

namespace shtest {
namespace {

// Each test starts logged in as kEmail and sends the resulting session cookie with its later
// requests.
class Authorisation : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        cookie = SessionCookie(shtest::Login(*service, kEmail, kPassword));
        ASSERT_NE(cookie, "");
    }

    // Takes the 32 characters after the 23-character prefix name="form_key" value="; a page
    // without the field gives an empty key.
    std::string FormKey(const std::string& page) {
        size_t at = page.find("name=\"form_key\" value=\"");
        return at == std::string::npos ? "" : page.substr(at + 23, 32);
    }

    // Posts the decision as the permission page's form would, with the given key, the fixture's
    // application id, its success page and the session cookie.
    Reply Decide(const std::string& decision, const std::string& key) {
        return Send(*service,
                    {.url = service->Url("/dialog/oauth/decide"),
                     .method = "POST",
                     .body = "form_key=" + key + "&client_id=" + kAppId +
                             "&redirect_uri=" + SuccessPage(*service) + "&decision=" + decision,
                     .cookie = cookie});
    }

    // What the program takes for the token: after "access_token=" up to the
    // next "&", else the address after its first 13 characters up to "&".
    static std::string ProgramToken(const std::string& address) {
        // 13 is the length of "access_token=". Without that field, the address's first 13
        // characters are skipped instead, and the rest up to the next "&" is returned.
        size_t at = address.find("access_token=");
        std::string rest = at != std::string::npos ? address.substr(at + 13) : address.substr(13);
        return rest.substr(0, rest.find('&'));
    }

    std::string cookie;
};

TEST_F(Authorisation, ThePermissionPageOffersAllowAndDeny) {
    Reply page = Send(*service, {.url = DialogUrl(*service), .cookie = cookie});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("request for permission"), std::string::npos);
    EXPECT_NE(page.body.find("value=\"allow\">Allow</button>"), std::string::npos);
    EXPECT_NE(page.body.find("value=\"deny\">Deny</button>"), std::string::npos);
    // The page itself is shown, not a redirect.
    EXPECT_EQ(page.Header("location"), "");
}

TEST_F(Authorisation, AllowEndsOnTheSuccessPageWithATokenAndALaterDialogSkipsThePage) {
    Reply page = Send(*service, {.url = DialogUrl(*service), .cookie = cookie});
    Reply allowed = Decide("allow", FormKey(page.body));
    EXPECT_EQ(allowed.status, 303);
    const std::string address = allowed.Header("location");
    EXPECT_EQ(address.rfind(SuccessPage(*service), 0), 0u) << address;
    const std::string token = ProgramToken(address);
    EXPECT_EQ(token.size(), 64u);
    // A token of 64 lowercase hex characters.
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The token works at once for the albums listing.
    Reply albums = Send(*service, {.url = service->Url("/me/albums?access_token=" + token)});
    EXPECT_EQ(albums.status, 200);

    Reply success = Send(*service, {.url = address});
    EXPECT_EQ(success.status, 200);
    EXPECT_NE(success.body.find("<body>success</body>"), std::string::npos);

    // Allow is remembered: the same dialog now redirects with a fresh token instead of showing the
    // page.
    Reply again = Send(*service, {.url = DialogUrl(*service), .cookie = cookie});
    EXPECT_EQ(again.status, 303);
    EXPECT_EQ(again.body.find("request for permission"), std::string::npos);
    const std::string second = ProgramToken(again.Header("location"));
    EXPECT_EQ(second.size(), 64u);
    EXPECT_NE(second, token);
}

TEST_F(Authorisation, DenyEndsOnTheSuccessPageWithTheRefusalTheProgramReads) {
    Reply page = Send(*service, {.url = DialogUrl(*service), .cookie = cookie});
    Reply denied = Decide("deny", FormKey(page.body));
    EXPECT_EQ(denied.status, 303);
    const std::string address = denied.Header("location");
    EXPECT_EQ(address.rfind(SuccessPage(*service) + "?", 0), 0u) << address;
    EXPECT_EQ(address.find("access_token="), std::string::npos);
    // With no access_token in the address, ProgramToken reads past its first 13 characters, and
    // what remains must contain user_denied.
    EXPECT_NE(ProgramToken(address).find("user_denied"), std::string::npos) << address;
    // Deny is not remembered: the next dialog asks again.
    Reply again = Send(*service, {.url = DialogUrl(*service), .cookie = cookie});
    EXPECT_NE(again.body.find("request for permission"), std::string::npos);
}

TEST_F(Authorisation, DialogsThatCouldLeakATokenAreRefused) {
    struct Case {
        const char* rule;
        std::string url;
        std::string cookie;
        long status;
    };
    const std::string base = std::string("/dialog/oauth?client_id=") + kAppId + "&redirect_uri=";
    const Case cases[] = {
        {"a success page on another host",
         service->Url(base + "https://evil.example/connect/login_success.html&response_type=token"),
         cookie, 400},
        {"another page on this host",
         service->Url(base + "https://" + service->Host() + "/&response_type=token"), cookie, 400},
        {"no application id",
         service->Url("/dialog/oauth?client_id=&redirect_uri=" + SuccessPage(*service) +
                      "&response_type=token"),
         cookie, 400},
        {"a broken escape", service->Url(base + "%zz&response_type=token"), cookie, 400},
        // Without a session the login form comes first, never a token.
        {"no session", DialogUrl(*service), "", 200},
    };
    // Allowed once, so that a good dialog would redirect at once.
    Decide("allow", FormKey(Send(*service, {.url = DialogUrl(*service), .cookie = cookie}).body));
    // Each case must get its expected status, with no redirect and no token anywhere in the body,
    // even though the application is already allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Reply reply = Send(*service, {.url = c.url, .cookie = c.cookie});
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.Header("location"), "");
        EXPECT_EQ(reply.body.find("access_token"), std::string::npos);
    }
}

TEST_F(Authorisation, ADecisionFromAnotherPageIsRefused) {
    Send(*service, {.url = DialogUrl(*service), .cookie = cookie});
    // A key of the right length, 32 zeros, that the service never issued.
    Reply forged = Decide("allow", std::string(32, '0'));
    EXPECT_EQ(forged.status, 400);
    EXPECT_EQ(forged.Header("location"), "");
}

}  // namespace
}  // namespace shtest
