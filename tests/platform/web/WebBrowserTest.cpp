/*
 * Tests the web browser control against local HTTPS servers. The engine must load only on the
 * first navigation, DocumentComplete must give the trimmed body text and final address, cookies
 * must be shared both ways with the inet calls, and a certificate from an unknown CA must leave
 * the page empty. Site is built once per process through TheSite. It makes two PKIs in a temp
 * folder, points LUMETTA_CA_FILE at the trusted one, and starts a server for each with fixed
 * routes. Each test gets a fresh CWebBrowser, and Load waits for its DocumentComplete count to
 * rise.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/inet/Inet.h"
#include "platform/web/WebBrowser.h"
#include "support/https/HttpsTestServer.h"
#include "support/qt/Wait.h"

using testing_support::WaitFor;
using testsupport::HttpsTestServer;
using testsupport::MakeTestPki;
using testsupport::TempFolder;
using testsupport::TestPki;
using web::CWebBrowser;

namespace {

// Before the test main makes the application.
const bool kPrepared = [] {
    // The lambda's result exists only so that this call runs during static initialization.
    web::CWebBrowser::PrepareApplication();
    return true;
}();

// One HTTPS server for the whole executable: the engine's certificate
// decisions are remembered per host and port for the life of the process.
std::filesystem::path Made(const std::filesystem::path& folder) {
    // MakeTestPki writes into the folder, so it must exist first. The folder is returned so the
    // call fits in the member initializers of Site.
    std::filesystem::create_directories(folder);
    return folder;
}

// Members are built in declaration order: the folder first, then both PKIs inside it, then each
// server from its PKI.
struct Site {
    TempFolder folder;
    TestPki pki = MakeTestPki(Made(folder.Path() / "trusted"));
    TestPki stranger = MakeTestPki(Made(folder.Path() / "stranger"), "Stranger CA");
    HttpsTestServer server{pki};
    HttpsTestServer strangerServer{stranger};

    Site() {
        // Overwrites any earlier value so that the engine and the inet calls pick up this run's
        // trusted CA before the first navigation.
        setenv("LUMETTA_CA_FILE", pki.caFile.c_str(), 1);
        auto& s = server.Server();
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<html><head><title>t</title><script>document.title='x'</script></head>"
                "<body>\n   Request for   permission  \n<p>second line</p>  </body></html>",
                "text/html");
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head></head></html>", "text/html");
        });
        // The cookies a request carried, as the page's text.
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("<body>cookies:" + req.get_header_value("Cookie") + "</body>",
                            "text/html");
        });
        s.Get("/set", [](const httplib::Request& req, httplib::Response& res) {
            // The cookie comes from the query parameter c, so "/set?c=fromInet%3Done" sets
            // fromInet=one. It is marked Secure and HttpOnly, so only an HTTPS request can send it
            // back and page script cannot read it.
            res.set_header("Set-Cookie", req.get_param_value("c") + "; Path=/; Secure; HttpOnly");
            res.set_content("<body>set</body>", "text/html");
        });
        s.Get("/go", [](const httplib::Request&, httplib::Response& res) {
            // A 303 to a target whose address carries a fragment. The test expects the fragment to
            // survive into LocationURL.
            res.status = 303;
            res.set_header("Location", "/landing#access_token=abc&expires_in=0");
        });
        s.Get("/landing", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<body>success</body>", "text/html");
        });
        server.Start();
        // This server's certificate is signed by the stranger CA, which is not in LUMETTA_CA_FILE,
        // so this page must never load.
        strangerServer.Server().Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<body>should not be seen</body>", "text/html");
        });
        strangerServer.Start();
    }
};

// A function-local static, built on first use and kept until the process ends.
Site& TheSite() {
    static Site site;
    return site;
}

// The body of a GET made by the internet calls, which share the cookie store.
std::string InetGet(int port, const char* path) {
    using namespace inet;
    // Opens a session, a connection to the loopback port, and a GET request with
    // INTERNET_FLAG_SECURE for HTTPS. The body is read in 4096-byte chunks until a read fails or
    // returns 0 bytes. A failed send gives an empty body. Handles are closed in the reverse of
    // their opening order.
    HINTERNET session = InternetOpenA("test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(port),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connection, "GET", path, "HTTP/1.1", nullptr, nullptr,
                                         INTERNET_FLAG_SECURE, 0);
    std::string body;
    if (HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
        char buffer[4096];
        DWORD read = 0;
        while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) {
            body.append(buffer, read);
        }
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    return body;
}

// Scans the process's memory maps for the engine core library name to tell whether it has been
// loaded.
bool EngineLibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libQt6WebEngineCore") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_browser = std::make_unique<CWebBrowser>();
        m_browser->resize(400, 300);
        m_browser->SetDocumentComplete([this] { ++m_completed; });
    }

    // Navigates and waits for the page's DocumentComplete.
    bool Load(const std::string& url) {
        // The count is taken before navigating so the wait is for a new completion, not one left
        // over from an earlier load.
        const int before = m_completed;
        m_browser->Navigate(QString::fromStdString(url));
        return WaitFor([&] { return m_completed > before; });
    }

    Site& site = TheSite();
    std::unique_ptr<CWebBrowser> m_browser;
    int m_completed = 0;
};

TEST_F(WebBrowserTest, TheEngineStartsWithTheFirstNavigationNotWithTheControl) {
    // The engine stays started for the rest of the process, so this check is only meaningful if it
    // runs before any other navigation.
    if (CWebBrowser::EngineStarted()) {
        GTEST_SKIP() << "an earlier test of this run started the engine";
    }
    CWebBrowser idle;
    EXPECT_FALSE(CWebBrowser::EngineStarted());
    // Not even the engine's libraries are in the process before.
    EXPECT_FALSE(EngineLibraryMapped());
    EXPECT_TRUE(Load(site.server.Url("/empty")));
    EXPECT_TRUE(CWebBrowser::EngineStarted());
    EXPECT_TRUE(EngineLibraryMapped());
}

TEST_F(WebBrowserTest, DocumentCompleteGivesTheTrimmedBodyTextAndTheAddress) {
    struct Case {
        const char* path;
        const char* text;
        const char* address;  // after the page's origin
    } cases[] = {
        // The text as the page shows it: spaces collapsed, paragraphs apart, trimmed.
        {"/text", "Request for permission\n\nsecond line", "/text"},
        // A page without a body has no text.
        {"/empty", "", "/empty"},
        // A redirect ends on its target, whose address keeps the fragment.
        {"/go", "success", "/landing#access_token=abc&expires_in=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The address is compared with the full server URL of the expected path, so a redirect
        // must report its final target.
        ASSERT_TRUE(Load(site.server.Url(c.path)));
        EXPECT_EQ(m_browser->BodyText().toStdString(), c.text);
        EXPECT_EQ(m_browser->LocationURL().toStdString(), site.server.Url(c.address));
    }
}

TEST_F(WebBrowserTest, CookiesOfTheInternetCallsAreSentByTheBrowser) {
    // %3D decodes to '=', so the page must see the cookie fromInet=one set by the inet call.
    InetGet(site.server.Port(), "/set?c=fromInet%3Done");
    ASSERT_TRUE(Load(site.server.Url("/echo")));
    EXPECT_NE(m_browser->BodyText().indexOf(QStringLiteral("fromInet=one")), -1)
        << m_browser->BodyText().toStdString();
}

TEST_F(WebBrowserTest, CookiesSetByAPageAreSentByTheInternetCalls) {
    ASSERT_TRUE(Load(site.server.Url("/set?c=fromPage%3Dtwo")));
    // Polled until the echo shows the cookie rather than checked once, giving the page's cookie
    // time to reach the shared store.
    ASSERT_TRUE(WaitFor([&] {
        return InetGet(site.server.Port(), "/echo").find("fromPage=two") != std::string::npos;
    }));
}

TEST_F(WebBrowserTest, ACertificateOfAnotherCaIsRefusedAndThePageStaysEmpty) {
    // Load still succeeds, so DocumentComplete fires even when the certificate is refused. The
    // body is empty.
    ASSERT_TRUE(Load(site.strangerServer.Url("/")));
    EXPECT_EQ(m_browser->BodyText().toStdString(), "");
}

}  // namespace
