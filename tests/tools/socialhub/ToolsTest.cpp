// The command-line tools and the readers of addresses and forms.

#include "ServiceFixture.h"
#include "tools/socialhub/CommandLine.h"
#include "tools/socialhub/Query.h"

namespace shtest {
namespace {

// "&" or "=" that does not start a known key stays in the value. A repeated access_token keeps the
// last one as the token and leaves the earlier one inside the description. "+" stays a plus while
// %20 becomes a space, and absent keys read as empty.
TEST(Query, TheVideoAddressKeepsTextsWithAmpersandsAndEquals) {
    struct Case {
        const char* query;
        const char* title;
        const char* description;
        const char* token;
    };
    const Case cases[] = {
        {"title=a&description=b&access_token=k", "a", "b", "k"},
        {"title=a & b=c&description=x&access_token=y&access_token=k", "a & b=c", "x&access_token=y",
         "k"},
        {"title=&description=&access_token=k", "", "", "k"},
        {"title=a%20b+c&description=%C3%A9&access_token=k", "a b+c", "\xC3\xA9", "k"},
        {"access_token=k", "", "", "k"},
        {"title=t", "t", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto q = socialhub::ParseVideoQuery(c.query);
        ASSERT_TRUE(q);
        EXPECT_EQ(q->title, c.title);
        EXPECT_EQ(q->description, c.description);
        EXPECT_EQ(q->token, c.token);
    }
    // Each of these is refused: "%" without two hex digits after it, a non-hex digit, an escape
    // decoding to NUL, and a broken escape in the token.
    for (const char* broken :
         {"title=%&access_token=k", "title=%4&access_token=k", "title=%x1&access_token=k",
          "title=a%00&access_token=k", "title=a&access_token=%zz"}) {
        EXPECT_FALSE(socialhub::ParseVideoQuery(broken)) << broken;
    }
}

// Unlike the video address, this form turns "+" into a space and takes its fields in either order;
// "%26" and "%3D" in the password decode to plain characters, not to field separators.
TEST(Query, TheLoginBodyIsAnEncodedForm) {
    const struct {
        const char* body;
        bool shaped;
        const char* email;
        const char* password;
    } cases[] = {
        {"email=a%40b&pass=x%26pass%3Dy", true, "a@b", "x&pass=y"},
        {"email=a@b&pass=", true, "a@b", ""},
        {"pass=c+d%25%2B&email=a@b", true, "a@b", "c d%+"},
        {"email=a@b", false, "", ""},
        {"email=a@b&pass=%zz", false, "", ""},
        {"email=a@b&pass=%00", false, "", ""},
    };
    // A body without pass, or with a broken or NUL escape, is refused; email and password are
    // checked only when the body was accepted.
    for (const auto& c : cases) {
        std::string email, password;
        EXPECT_EQ(socialhub::ParseLoginForm(c.body, email, password), c.shaped) << c.body;
        if (c.shaped) {
            EXPECT_EQ(email, c.email) << c.body;
            EXPECT_EQ(password, c.password) << c.body;
        }
    }
}

// A local path must start with a single "/"; "//host" and "/\host" count as other hosts, and a CR
// LF that could add a header line is refused.
TEST(Query, OnlyLocalPathsAreFollowedAfterALogin) {
    for (const char* good : {"/", "/dialog/oauth?client_id=1", "/media/12"}) {
        EXPECT_TRUE(socialhub::IsLocalPath(good)) << good;
    }
    for (const char* bad : {"", "https://evil.example/", "//evil.example/", "/\\evil.example",
                            "/a\r\nSet-Cookie: x=y", "evil"}) {
        EXPECT_FALSE(socialhub::IsLocalPath(bad)) << bad;
    }
}

// IPv6 hosts come in brackets, which are stripped. Both host and port are required, and the port
// must be digits no larger than 65535. A size is a plain byte count or has a G suffix meaning 2^30
// bytes; zero, fractions, signs and T are refused.
TEST(CommandLine, ListenAddressesAndSizes) {
    std::string host;
    int port = 0;
    EXPECT_TRUE(socialhub::ParseListen("0.0.0.0:8443", host, port));
    EXPECT_EQ(host, "0.0.0.0");
    EXPECT_EQ(port, 8443);
    EXPECT_TRUE(socialhub::ParseListen("[::1]:443", host, port));
    EXPECT_EQ(host, "::1");
    for (const char* bad : {"8443", ":8443", "host:", "host:65536", "host:12x", "[::1:80"}) {
        EXPECT_FALSE(socialhub::ParseListen(bad, host, port)) << bad;
    }
    std::uint64_t bytes = 0;
    EXPECT_TRUE(socialhub::ParseSize("2G", bytes));
    EXPECT_EQ(bytes, 2ull << 30);
    EXPECT_TRUE(socialhub::ParseSize("1500", bytes));
    EXPECT_EQ(bytes, 1500u);
    for (const char* bad : {"", "G", "0", "2T", "1.5G", "-1"}) {
        EXPECT_FALSE(socialhub::ParseSize(bad, bytes)) << bad;
    }
}

TEST(Tools, AccountsAndTokensAreManagedWithoutShowingSecrets) {
    Folder folder;
    const std::string data = (folder.Path() / "data").string();
    EXPECT_EQ(RunTool({"adduser", "anna@example.org", "--data", data}, "pw\n"), 0);
    // This address differs from the first only in case, so it is refused as a duplicate.
    EXPECT_NE(RunTool({"adduser", "Anna@Example.org", "--data", data}, "pw2\n"), 0);
    EXPECT_NE(RunTool({"adduser", "not an address", "--data", data}, "pw\n"), 0);
    // Empty stdin gives no password line, so no account is created.
    EXPECT_NE(RunTool({"adduser", "bert@example.org", "--data", data}, ""), 0);
    EXPECT_NE(RunTool({"passwd", "nobody@example.org", "--data", data}, "pw\n"), 0);

    std::string token;
    {
        ServiceProcess service(folder.Path() / "data");
        token = TokenFor(service, "anna@example.org", "pw");
        ASSERT_EQ(token.size(), 64u);
        std::string listing;
        EXPECT_EQ(RunTool({"tokens", "--data", data}, "", &listing), 0);
        EXPECT_NE(listing.find("anna@example.org"), std::string::npos);
        EXPECT_NE(listing.find(kAppId), std::string::npos);
        // The listing names the account and the application but never the token itself.
        EXPECT_EQ(listing.find(token), std::string::npos);
        // Revoked while the service runs, refused at once.
        EXPECT_EQ(RunTool({"revoke", "anna@example.org", "--data", data}, ""), 0);
        Reply reply = Send(service, {.url = service.Url("/me/albums?access_token=" + token)});
        EXPECT_EQ(reply.status, 401);
        // A second service on the same folder is refused.
        std::string output;
        // Must fail rather than serve: RunTool waits for the tool to end, so a second service that
        // ran would block the test.
        EXPECT_NE(RunTool({"serve", "--data", data, "--listen", "127.0.0.1:0"}, "", &output), 0);
    }
    std::string listing;
    RunTool({"tokens", "--data", data}, "", &listing);
    // Checked after the service has stopped: the revoked token is gone, so the listing is empty.
    EXPECT_EQ(listing, "");
}

}  // namespace
}  // namespace shtest
