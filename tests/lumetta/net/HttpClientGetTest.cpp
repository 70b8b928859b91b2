// GET requests and failures against the loopback service.

#include <gtest/gtest.h>

#include <functional>

#include "LoopbackService.h"

using namespace Kesto;

namespace {

// The added parameter is appended to the query already in the URL, joined with &, with the space
// sent as + and the slash as %2F.
TEST(HttpClientGet, ReadsStatusHeadersAndBodyInChunks) {
    LoopbackService service;
    CHttpClient client;
    client.AddParam("q", "a b/c", CHttpClient::ParamNormal);
    client.SetUseUtf8();
    auto response = client.SendGet(service.Url("/data?x=1"), HTTPCLIENT_DEF_REQUEST_FLAGS);
    EXPECT_EQ(response->GetStatus(), 200u);
    EXPECT_EQ(response->GetStatusText(), QStringLiteral("OK"));
    // The service sets X-Twice twice; the lookup ignores case in the name and yields the first
    // value.
    EXPECT_EQ(response->GetHeader("x-twice"), QStringLiteral("first"));
    EXPECT_EQ(response->GetHeader("X-Query"), QStringLiteral("x=1&q=a+b%2Fc"));
    // An absent header gives an empty optional, not an empty string.
    EXPECT_EQ(response->GetHeader("X-Missing"), std::nullopt);
    DWORD length = 0;
    EXPECT_TRUE(response->GetContentLength(length));
    EXPECT_EQ(length, 50000u);

    std::string body;
    BYTE buffer[10240];
    int reads = 0;
    // The loop ends when ReadContent returns 0. Asking for at most 10239 bytes of 50000 takes at
    // least five reads.
    while (DWORD n = response->ReadContent(buffer, 10239)) {
        EXPECT_LE(n, 10239u);
        body.append(reinterpret_cast<char*>(buffer), n);
        ++reads;
    }
    EXPECT_GE(reads, 5);
    EXPECT_TRUE(body == DataBody());
}

// Each failure throws its code with the platform's error, and returns.
TEST(HttpClientGet, FailuresThrowTheirCodes) {
    LoopbackService service;  // its CA is the trusted one
    testsupport::TempFolder otherFolder;
    // A second server whose certificate comes from an unrelated CA makes the handshake fail, while
    // a free port with nothing listening gives a refused connection.
    testsupport::HttpsTestServer stranger(
        testsupport::MakeTestPki(otherFolder.Path(), "Unknown CA"));
    stranger.Server().Get("/", [](const httplib::Request&, httplib::Response&) {});
    stranger.Server().Post("/", [](const httplib::Request&, httplib::Response&) {});
    stranger.Start();
    const QString strangerUrl = QString::fromStdString(stranger.Url("/"));
    const QString refusedUrl =
        QStringLiteral("https://127.0.0.1:%1/").arg(testsupport::FreeLoopbackPort());

    CHttpClient client;
    struct Case {
        const char* what;
        std::function<void()> call;
        DWORD code;
        DWORD systemError;
    } cases[] = {
        {"GET, unknown CA", [&] { client.SendGet(strangerUrl); },
         HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED, inet::ERROR_INTERNET_INVALID_CA},
        {"upload, unknown CA", [&] { client.StartUpload(strangerUrl); },
         HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED, inet::ERROR_INTERNET_INVALID_CA},
        {"GET, refused", [&] { client.SendGet(refusedUrl); }, HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED,
         inet::ERROR_INTERNET_CANNOT_CONNECT},
        {"upload, refused", [&] { client.StartUpload(refusedUrl); },
         HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED, inet::ERROR_INTERNET_CANNOT_CONNECT},
        {"server closes mid-response",
         [&] {
             // /cut announces 100000 bytes but stops after 1000, so the status is read normally
             // and only reading the body fails.
             auto response = client.SendGet(service.Url("/cut"));
             EXPECT_EQ(response->GetStatus(), 200u);
             ReadBody(*response);
         },
         HTTPCLIENT_ERR_INTERNETREADFILE_FAILED, inet::ERROR_INTERNET_CONNECTION_ABORTED},
    };
    // After each failure, including uploads that failed while starting, no post context may stay
    // active.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const httpclientexceptionW& e) {
            EXPECT_EQ(e.LastError(), c.code);
            EXPECT_EQ(e.SystemError(), c.systemError);
            EXPECT_EQ(e.errmsg(), HttpClientErrorMessage(c.code));
        }
        EXPECT_FALSE(client.IsPostContextActive());
    }
}

}  // namespace
