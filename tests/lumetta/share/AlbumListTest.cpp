// The album list: its answers read into names and ids, and fetched from the
// real service and from a server that answers as a test needs.

#include <thread>

#include "ShareFixture.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "support/https/HttpsTestServer.h"

namespace share_test {
namespace {

// Adds to the shared fixture a way to run the album request on its own thread. The tests then read
// the outcome from the globals g_albumNames, g_albumIds and g_albumResponse, from the window's
// recorded posts and from the recorded message boxes in asked.
class Albums : public ShareTest {
protected:
    // Runs the album worker to its end.
    void Fetch(const QString& url) {
        // Earlier posts are dropped first so that WaitFor and Of(UWM_ALBUMS_LOADED)[0] see only
        // this request's post; EachRequestReplacesThePreviousAnswer calls Fetch twice on one
        // window.
        window.posted.clear();
        std::thread worker = StartAlbumRequest(url, &window, QStringLiteral("Lumetta"));
        // A thread that is not joinable means no worker started, so the wait below is skipped;
        // ASSERT in a void helper only returns from Fetch.
        ASSERT_TRUE(worker.joinable());
        // The worker's UWM_ALBUMS_LOADED post marks its end; the join afterwards keeps the
        // std::thread from being destroyed while still joinable, which would call std::terminate.
        ASSERT_TRUE(window.WaitFor(UWM_ALBUMS_LOADED));
        worker.join();
    }
};

TEST_F(Albums, AnswersAreReadIntoNamesAndIdsOrToldAsUnreadable) {
    // Status line and headers without a protocol version, ending in the blank line; every case
    // appends its body, and the empty-body case uses it alone.
    const QString head =
        QStringLiteral("200 OK\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n");
    // One answer as stored in g_albumResponse, with the result, names and ids in order, and the
    // single message box text it must raise.
    struct Case {
        const char* what;
        QString answer;
        AlbumListResult result;
        QStringList names;
        QStringList ids;
        const char* message;  // told to the user, or null
    } cases[] = {
        {"albums in answer order",
         head + R"({"data":[{"name":"Webcam Photos","id":"7"},)"
                R"({"id":"3","name":"Family","count":2}]})",
         AlbumListResult::Listed,
         {"Webcam Photos", "Family"},
         {"7", "3"},
         nullptr},
        // Two albums of one name stay two albums, each with its own id.
        {"two albums of one name",
         head + R"({"data":[{"id":"1","name":"Trip"},)"
                R"({"id":"2","name":"Trip"}]})",
         AlbumListResult::Listed,
         {"Trip", "Trip"},
         {"1", "2"},
         nullptr},
        // JSON is UTF-8 whether the Content-Type says so or not.
        {"no charset named",
         QStringLiteral("200 OK\r\nContent-Type: application/json\r\n\r\n"
                        R"({"data":[{"id":"9","name":"Été"}]})"),
         AlbumListResult::Listed,
         {"Été"},
         {"9"},
         nullptr},
        // An album without a name cannot be chosen; it shifts no other.
        {"an album without a name",
         head + R"({"data":[{"id":"1"},{"id":"2","name":"B"}]})",
         AlbumListResult::Listed,
         {"B"},
         {"2"},
         nullptr},
        {"no albums", head + R"({"data":[]})", AlbumListResult::Listed, {}, {}, nullptr},
        {"not JSON",
         head + QStringLiteral("<html>Service unavailable</html>"),
         AlbumListResult::NotJson,
         {},
         {},
         "The album list could not be read: the answer is not JSON."},
        {"JSON of another shape",
         head + R"({"error":{"message":"bad token"}})",
         AlbumListResult::OtherShape,
         {},
         {},
         "The album list could not be read: the answer holds no albums."},
        {"an array of albums without data",
         head + R"([{"id":"1","name":"A"}])",
         AlbumListResult::OtherShape,
         {},
         {},
         "The album list could not be read: the answer holds no albums."},
        {"an empty body",
         head,
         AlbumListResult::EmptyInput,
         {},
         {},
         "Failed to read input or empty input:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that a message counted below belongs to this answer only.
        asked.clear();
        // A leftover name shows that every parse, failures included, replaces the list instead of
        // adding to it; "no albums" must end with {} rather than {"left over"}.
        g_albumNames = QStringList{QStringLiteral("left over")};
        g_albumResponse = c.answer;
        // ParseAlbumList reads the answer from g_albumResponse, which is why that global is set
        // just above.
        EXPECT_EQ(ParseAlbumList(&window, QStringLiteral("Lumetta")), c.result);
        EXPECT_EQ(g_albumNames, c.names);
        EXPECT_EQ(g_albumIds, c.ids);
        if (c.message == nullptr) {
            EXPECT_TRUE(asked.empty());
        } else {
            // ASSERT stops the case before asked[0] could be read from an empty list.
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].text.toStdString(), c.message);
            EXPECT_EQ(asked[0].caption.toStdString(), "Lumetta");
            EXPECT_EQ(asked[0].type, ui::MB_ICONINFORMATION);
        }
    }
}

// Two rounds against the service's account: the second must leave exactly two names, not four, and
// a fresh response text.
TEST_F(Albums, EachRequestReplacesThePreviousAnswer) {
    const std::string email = hub.NewAccount("secret");
    const std::string token = shtest::TokenFor(hub.Service(), email, "secret");
    // An empty token means signing in failed, so no album request is made with it.
    ASSERT_FALSE(token.empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Fetch(AlbumsUrl(QString::fromStdString(token)));
        EXPECT_EQ(window.Of(UWM_ALBUMS_LOADED)[0].lParam, ALBUMS_READY);
        EXPECT_EQ(g_albumNames, (QStringList{"Webcam Photos", "Family"}));
        EXPECT_EQ(g_albumIds.size(), 2);
        // The stored answer keeps the status line at its start, as the parse cases' head does.
        EXPECT_TRUE(g_albumResponse.startsWith(QStringLiteral("200 OK\r\n")));
        EXPECT_TRUE(asked.empty());
    }
}

// A local HTTPS server with its own test PKI answers the album path with HTML instead of JSON.
TEST_F(Albums, AnAnswerThatIsNotJsonTextIsSkippedAndTold) {
    testsupport::TempFolder folder;
    const testsupport::TestPki pki = testsupport::MakeTestPki(folder.Path());
    testsupport::HttpsTestServer server(pki);
    server.Server().Get("/me/albums", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<html>maintenance</html>", "text/html");
    });
    server.Start();
    // Set before Fetch, because the worker starts inside Fetch and points at the test PKI's CA
    // file through this variable.
    setenv("LUMETTA_CA_FILE", pki.caFile.c_str(), 1);
    Fetch(QString::fromStdString(server.Url("/me/albums?access_token=x")));
    // The request itself succeeded, so the post still says ALBUMS_READY; the unreadable body is
    // told through the one message box instead.
    EXPECT_EQ(window.Of(UWM_ALBUMS_LOADED)[0].lParam, ALBUMS_READY);
    EXPECT_TRUE(g_albumNames.isEmpty());
    // The 24-byte body "<html>maintenance</html>" (6 + 11 + 7 characters) is replaced after the
    // headers by a note of its length.
    EXPECT_TRUE(g_albumResponse.endsWith(QStringLiteral("\r\n\r\n24 bytes skipped..\r\n")));
    ASSERT_EQ(asked.size(), 1u);
}

// Nothing listens on a free loopback port, so the request fails: lParam is 0 and no message box is
// shown.
TEST_F(Albums, ARequestThatFailsPostsZero) {
    const std::string port = std::to_string(testsupport::FreeLoopbackPort());
    Fetch(QString::fromStdString("https://127.0.0.1:" + port + "/me/albums?access_token=x"));
    EXPECT_EQ(window.Of(UWM_ALBUMS_LOADED)[0].lParam, 0);
    EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace share_test
