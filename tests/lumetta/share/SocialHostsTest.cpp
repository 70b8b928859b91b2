#include <gtest/gtest.h>

#include <cstdlib>

#include "lumetta/share/SocialHosts.h"

namespace {

TEST(SocialHosts, TheDialogAddressIsBuiltFromTheDeploymentValues) {
    struct Case {
        const char* webHost;  // null: unset
        const char* scheme;
        const char* expected;
    } cases[] = {
        // Unset: the local service, with the success page over https.
        {nullptr, nullptr,
         "https://127.0.0.1:8443/dialog/oauth?client_id=507193884216350"
         "&redirect_uri=https://127.0.0.1:8443/connect/login_success.html"},
        // The success page may be reached over plain http on the web host.
        {"www.example.org", "http",
         "https://www.example.org/dialog/oauth?client_id=507193884216350"
         "&redirect_uri=http://www.example.org/connect/login_success.html"},
    };
    for (const Case& c : cases) {
        if (c.webHost != nullptr) {
            setenv("LUMETTA_SOCIAL_WEB_HOST", c.webHost, 1);
            setenv("LUMETTA_SOCIAL_SUCCESS_SCHEME", c.scheme, 1);
        } else {
            unsetenv("LUMETTA_SOCIAL_WEB_HOST");
            unsetenv("LUMETTA_SOCIAL_SUCCESS_SCHEME");
        }
        EXPECT_EQ(OAUTH_URL().toStdString(),
                  std::string(c.expected) +
                      "&&scope=email,read_stream,offline_access,publish_stream,user_activities,"
                      "user_website,user_videos,user_photos,user_relationships,user_about_me"
                      "&response_type=token");
    }
    unsetenv("LUMETTA_SOCIAL_WEB_HOST");
    unsetenv("LUMETTA_SOCIAL_SUCCESS_SCHEME");
}

TEST(SocialHosts, UploadAddressesCarryTheUsersTextsAsTyped) {
    setenv("LUMETTA_SOCIAL_GRAPH_HOST", "graph.example:444", 1);
    setenv("LUMETTA_SOCIAL_VIDEO_HOST", "video.example", 1);
    EXPECT_EQ(AlbumsUrl("T0K").toStdString(),
              "https://graph.example:444/me/albums?access_token=T0K");
    EXPECT_EQ(PhotoUploadUrl("42", "T0K").toStdString(),
              "https://graph.example:444/42/photos?access_token=T0K");
    // An ampersand, an equals sign, a plus, a percent sign and a space in a
    // title cannot end the title or change the query: each is an escape.
    EXPECT_EQ(VideoUploadUrl(QStringLiteral("Tom & Jerry = 1+1 100%"), QStringLiteral("été"), "T0K")
                  .toStdString(),
              "https://video.example/me/videos?title=Tom%20%26%20Jerry%20%3D%201%2B1%20100%25"
              "&description=%C3%A9t%C3%A9&access_token=T0K");
    unsetenv("LUMETTA_SOCIAL_GRAPH_HOST");
    unsetenv("LUMETTA_SOCIAL_VIDEO_HOST");
}

TEST(SocialHosts, HostsSplitIntoNameAndPort) {
    struct Case {
        const char* text;
        const char* host;
        int port;
    } cases[] = {
        {"login.example", "login.example", 443},  // the login form's port by default
        {"127.0.0.1:8443", "127.0.0.1", 8443},
        {"[::1]:9000", "::1", 9000},
        {"[::1]", "::1", 443},
        {"host:99999", "host", 443},  // no such port: the default
    };
    for (const Case& c : cases) {
        const share::HostAndPort split = share::SplitHost(QString::fromLatin1(c.text));
        EXPECT_EQ(split.host.toStdString(), c.host) << c.text;
        EXPECT_EQ(split.port, c.port) << c.text;
    }
}

TEST(SocialHosts, TheTokenIsReadFromTheSuccessPageAddress) {
    struct Case {
        const char* address;
        const char* token;
    } cases[] = {
        {"https://h/connect/login_success.html#access_token=abc123&expires_in=0", "abc123"},
        {"https://h/connect/login_success.html#access_token=abc123", "abc123"},
        // A refusal has no token: what follows the first 13 characters up to
        // the first "&" says why.
        {"https://127.0.0.1:8443/connect/login_success.html?error=user_denied&error_reason=x",
         ".0.1:8443/connect/login_success.html?error=user_denied"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(share::TokenFromAddress(QString::fromLatin1(c.address)).toStdString(), c.token);
    }
}

TEST(SocialHosts, FormTextKeepsOnlyTheSafeCharacters) {
    struct Case {
        const char* text;
        const char* form;
        const char* address;
    } cases[] = {
        {"anna@example.org", "anna%40example.org", "anna%40example.org"},
        {"a&b=c+d%e f", "a%26b%3Dc%2Bd%25e+f", "a%26b%3Dc%2Bd%25e%20f"},
        {"*-._~", "*-._%7E", "*-._%7E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(share::FormEncode(QString::fromUtf8(c.text)).toStdString(), c.form);
        EXPECT_EQ(share::PercentEncode(QString::fromUtf8(c.text)).toStdString(), c.address);
    }
}

}  // namespace
