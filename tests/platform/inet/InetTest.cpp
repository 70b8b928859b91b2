#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/inet/Inet.h"
#include "platform/inet/Log.h"
#include "support/Warnings.h"
#include "support/https/HttpsTestServer.h"
#include "support/https/RawHttpsCapture.h"

using namespace inet;
using testsupport::HttpsTestServer;

namespace {

// A plain HTTP proxy on loopback that refuses every tunnel with 403, keeping
// the head of each request it was asked first.
class RefusingProxy {
public:
    RefusingProxy() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 4) != 0) {
            ADD_FAILURE() << "proxy cannot listen";
        }
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RefusingProxy() {
        shutdown(m_listener, SHUT_RDWR);  // ends the waiting accept
        m_thread.join();
        close(m_listener);
    }

    int Port() const { return m_port; }
    std::vector<std::string> Heads() {
        std::lock_guard lock(m_mutex);
        return m_heads;
    }

private:
    void Serve() {
        for (int s; (s = accept(m_listener, nullptr, nullptr)) >= 0; close(s)) {
            std::string head;
            char buffer[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = recv(s, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                head.append(buffer, static_cast<size_t>(n));
            }
            {
                std::lock_guard lock(m_mutex);
                m_heads.push_back(head);
            }
            const char answer[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
            send(s, answer, sizeof answer - 1, MSG_NOSIGNAL);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::vector<std::string> m_heads;
    std::thread m_thread;
};

// Sets an environment variable for one scope, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A loopback HTTPS server whose CA the process trusts through LUMETTA_CA_FILE.
class InetTest : public ::testing::Test {
protected:
    ~InetTest() override { gate.Open(); }
    InetTest() : pki(testsupport::MakeTestPki(folder.Path())), server(pki) {
        setenv("LUMETTA_CA_FILE", pki.caFile.c_str(), 1);
    }

    // Opens session, connection and request; the test closes them in Close.
    HINTERNET Open(const char* verb, const char* object, int port = -1) {
        session = InternetOpenA("inet-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        connection = InternetConnectA(session, "127.0.0.1",
                                      static_cast<INTERNET_PORT>(port < 0 ? server.Port() : port),
                                      nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        const char* accept[] = {"*/*", nullptr};
        request = HttpOpenRequestA(connection, verb, object, "HTTP/1.1", nullptr, accept,
                                   INTERNET_FLAG_SECURE, 0);
        return request;
    }

    void TearDown() override {
        for (HINTERNET* h : {&request, &connection, &session}) {
            if (*h) {
                InternetCloseHandle(*h);
            }
            *h = nullptr;
        }
    }

    std::string ReadAll(HINTERNET r) {
        std::string body;
        char buffer[1000];
        DWORD n = 0;
        while (InternetReadFile(r, buffer, sizeof buffer, &n) && n > 0) {
            body.append(buffer, n);
        }
        return body;
    }

    // Holds server handlers back until the test ends; it outlives the server,
    // so a request the server takes up late still finds it.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void Wait() {
            std::unique_lock lock(mutex);
            opened.wait(lock, [&] { return open; });
        }
        void Open() {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
    } gate;
    testsupport::TempFolder folder;
    testsupport::TestPki pki;
    HttpsTestServer server;
    HINTERNET session = nullptr, connection = nullptr, request = nullptr;
};

TEST_F(InetTest, GetReadsStatusHeadersAndBody) {
    std::string seenTarget, seenAccept;
    server.Server().Get("/files/.*", [&](const httplib::Request& req, httplib::Response& res) {
        seenTarget = req.target;
        seenAccept = req.get_header_value("Accept");
        res.status = 201;
        res.set_header("X-Twice", "first-long-value");
        res.set_header("X-Twice", "second");
        res.set_content(std::string(5000, 'z'), "text/plain");
    });
    server.Start();
    ASSERT_TRUE(Open("GET", "/files/a b\xC3\xA9?q=1"));
    ASSERT_TRUE(HttpAddRequestHeadersA(request, "X-One: 1\r\n", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
    EXPECT_EQ(seenTarget, "/files/a%20b%C3%A9?q=1");
    EXPECT_EQ(seenAccept, "*/*");

    DWORD status = 0, length = sizeof status;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                               &length, nullptr));
    EXPECT_EQ(status, 201u);
    char text[64];
    length = sizeof text;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_TEXT, text, &length, nullptr));
    EXPECT_STREQ(text, "Created");

    // Custom headers by index: a small buffer reports the size needed, and
    // the end of the occurrences is "header not found".
    char small[8] = "x-twice";
    DWORD index = 0;
    length = sizeof small;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, small, &length, &index));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(length, 17u);
    std::strcpy(small, "x-none");
    length = sizeof small;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, small, &length, &index));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    std::string values;
    for (;;) {
        length = sizeof text;
        std::strcpy(text, "x-twice");
        if (!HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, text, &length, &index)) {
            break;
        }
        values += std::string(text) + ";";
    }
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    EXPECT_EQ(values, "first-long-value;second;");
    EXPECT_EQ(index, 2u);

    EXPECT_TRUE(ReadAll(request) == std::string(5000, 'z'));
}

// The object name reaches the server whole, as one valid request target: a
// character that would end or break the target is percent-encoded, while
// escapes already made and the delimiters of paths and queries stay as given.
TEST_F(InetTest, ObjectNameIsSentWholeAsAValidTarget) {
    testsupport::RawHttpsCapture capture(pki);
    struct Case {
        const char* objectName;
        const char* target;
    } cases[] = {
        // A "#" would start a fragment, which is never sent: the rest of the
        // query would be lost.
        {"/me/videos?title=Party #1&description=d&access_token=t",
         "/me/videos?title=Party%20%231&description=d&access_token=t"},
        {"/page#frag", "/page%23frag"},
        {"/##", "/%23%23"},
        // Delimiters of paths and queries, and unreserved marks, stay.
        {"/a;b,c@d!e$f'g(h)i*j+k:l/m?n=o&p=q/r?s:t@u",
         "/a;b,c@d!e$f'g(h)i*j+k:l/m?n=o&p=q/r?s:t@u"},
        {"/-._~AZaz09", "/-._~AZaz09"},
        // Escapes already made stay; a "%" that starts none is itself escaped.
        {"/x%20y?q=%C3%a9%2F", "/x%20y?q=%C3%a9%2F"},
        {"/100%?q=%zz&r=%4", "/100%25?q=%25zz&r=%254"},
        // Characters that cannot stand in a target.
        {"/a b\t\x01\x7F", "/a%20b%09%01%7F"},
        {"/\"<>\\^`{|}[]", "/%22%3C%3E%5C%5E%60%7B%7C%7D%5B%5D"},
        {"/caf\xC3\xA9?t=\xFF", "/caf%C3%A9?t=%FF"},
        // A name without its leading slash, or none at all.
        {"a#b", "/a%23b"},
        {"?q=1", "/?q=1"},
        {"", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objectName);
        ASSERT_TRUE(Open("GET", c.objectName, capture.Port()));
        ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
        EXPECT_EQ(ReadAll(request), "stored");
        EXPECT_EQ(capture.Last().Target(), c.target);
        TearDown();
    }
}

TEST_F(InetTest, StreamedBodyArrivesWholeWithItsLength) {
    std::string received, contentLength;
    server.Server().Post("/up", [&](const httplib::Request& req, httplib::Response& res) {
        received = req.body;
        contentLength = req.get_header_value("Content-Length");
        res.set_content("done", "text/plain");
    });
    server.Start();
    std::string body;
    for (int i = 0; i < 300000; ++i) {
        body += static_cast<char>('a' + i % 26);
    }
    ASSERT_TRUE(Open("POST", "/up"));
    INTERNET_BUFFERSA buffers;
    buffers.dwBufferTotal = static_cast<DWORD>(body.size());
    ASSERT_TRUE(HttpSendRequestExA(request, &buffers, nullptr, 0, 0)) << GetLastError();
    // Pieces of every size class: tiny, one staging buffer, larger than it.
    size_t pos = 0;
    for (size_t piece : {1, 10240, 65536, 100000, 3}) {
        DWORD written = 0;
        ASSERT_TRUE(InternetWriteFile(request, body.data() + pos, DWORD(piece), &written));
        EXPECT_EQ(written, piece);
        pos += piece;
    }
    // Ending early is refused; too many bytes are refused.
    EXPECT_FALSE(HttpEndRequestA(request, nullptr, 0, 0));
    DWORD written = 0;
    EXPECT_FALSE(InternetWriteFile(request, body.data(), DWORD(body.size()), &written));
    ASSERT_TRUE(InternetWriteFile(request, body.data() + pos, DWORD(body.size() - pos), &written));
    ASSERT_TRUE(HttpEndRequestA(request, nullptr, 0, 0)) << GetLastError();
    DWORD status = 0, length = sizeof status;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                               &length, nullptr));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(ReadAll(request), "done");
    EXPECT_EQ(contentLength, std::to_string(body.size()));
    EXPECT_EQ(received.size(), body.size());
    EXPECT_TRUE(received == body);
}

TEST_F(InetTest, CookiesAreSharedByEveryRequestOfTheProcess) {
    ClearCookies();
    std::string cookieSeen;
    server.Server().Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc123; Path=/");
    });
    server.Server().Get("/echo", [&](const httplib::Request& req, httplib::Response&) {
        cookieSeen = req.get_header_value("Cookie");
    });
    server.Start();
    ASSERT_TRUE(Open("GET", "/set"));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    TearDown();
    ASSERT_TRUE(Open("GET", "/echo"));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(cookieSeen, "session=abc123");

    auto cookies = ExportCookies();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_NE(cookies[0].find("session\tabc123"), std::string::npos);
    ClearCookies();
    EXPECT_TRUE(ExportCookies().empty());
    EXPECT_TRUE(ImportCookie("Set-Cookie: other=1; domain=127.0.0.1; path=/"));
    EXPECT_EQ(ExportCookies().size(), 1u);
    ClearCookies();
}

// The cookies of a Cookie header, in no particular order.
std::set<std::string> CookieSet(const std::string& header) {
    std::set<std::string> cookies;
    for (size_t start = 0; start < header.size();) {
        size_t end = header.find("; ", start);
        cookies.insert(header.substr(start, end - start));
        start = end == std::string::npos ? header.size() : end + 2;
    }
    return cookies;
}

// Ending the browser session forgets the cookies that live only as long as
// it; cookies with an expiry stay. The option is taken on a session handle
// and, as a process-wide option, on no handle at all.
TEST_F(InetTest, EndingBrowserSessionDropsOnlySessionCookies) {
    std::string cookieSeen;
    server.Server().Get("/set", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc; Path=/");
        res.set_header("Set-Cookie", "persistent=xyz; Path=/; Max-Age=3600");
    });
    server.Server().Get("/echo", [&](const httplib::Request& req, httplib::Response&) {
        cookieSeen = req.get_header_value("Cookie");
    });
    server.Start();
    for (bool onSession : {true, false}) {
        SCOPED_TRACE(onSession ? "on the session handle" : "on no handle");
        ClearCookies();
        ASSERT_TRUE(Open("GET", "/set"));
        ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
        TearDown();
        ASSERT_TRUE(Open("GET", "/echo"));
        ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(CookieSet(cookieSeen), (std::set<std::string>{"session=abc", "persistent=xyz"}));
        TearDown();

        session = InternetOpenA("inet-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        EXPECT_TRUE(InternetSetOptionA(onSession ? session : nullptr,
                                       INTERNET_OPTION_END_BROWSER_SESSION, nullptr, 0))
            << GetLastError();
        TearDown();
        ASSERT_TRUE(Open("GET", "/echo"));
        ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(CookieSet(cookieSeen), std::set<std::string>{"persistent=xyz"});
        TearDown();
    }
    ClearCookies();
}

// Each failure ends the call with false and the error code, without hanging.
TEST_F(InetTest, SecureRequestsFollowOnlySecureRedirects) {
    // A plain HTTP server that must never be reached from a secure request.
    httplib::Server plain;
    std::atomic<int> plainHits{0};
    plain.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("in clear text", "text/plain");
    });
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    std::thread plainThread([&] { plain.listen_after_bind(); });

    const std::string clear = "http://127.0.0.1:" + std::to_string(plainPort) + "/landing";
    const std::string secure = "https://127.0.0.1:" + std::to_string(server.Port()) + "/landing";
    server.Server().Get("/landing", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("safe", "text/plain");
    });
    server.Server().Get(R"(/hop/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string to = req.matches[1];
        res.set_redirect(to == "clear"    ? clear
                         : to == "secure" ? secure
                                          : "ftp://127.0.0.1:" + std::to_string(plainPort) + "/x");
    });
    server.Start();

    struct Case {
        const char* object;
        bool followed;
    } cases[] = {
        {"/hop/secure", true},  // https to https goes on
        {"/hop/clear", false},  // https to http would send the cookies in clear text
        {"/hop/ftp", false},    // nothing but HTTP is spoken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        ASSERT_TRUE(Open("GET", c.object));
        const bool sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        EXPECT_EQ(sent, c.followed);
        if (c.followed) {
            EXPECT_EQ(ReadAll(request), "safe");
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
        }
        TearDown();
    }
    EXPECT_EQ(plainHits, 0);
    plain.stop();
    plainThread.join();
}

TEST_F(InetTest, FailuresReportTheirErrorCode) {
    server.Server().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write(std::string(1000, 'c').data(), 1000);
            return false;  // drops the connection mid-body
        });
    });
    server.Start();

    // A server certificate from a CA nobody trusts.
    testsupport::TempFolder otherFolder;
    auto other = testsupport::MakeTestPki(otherFolder.Path(), "Unknown CA");
    HttpsTestServer stranger(other);
    stranger.Server().Get("/", [](const httplib::Request&, httplib::Response&) {});
    stranger.Start();
    ASSERT_TRUE(Open("GET", "/", stranger.Port()));
    EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_CA);
    TearDown();

    // Nothing listens on a port just freed.
    ASSERT_TRUE(Open("POST", "/", testsupport::FreeLoopbackPort()));
    INTERNET_BUFFERSA buffers;
    buffers.dwBufferTotal = 10;
    EXPECT_FALSE(HttpSendRequestExA(request, &buffers, nullptr, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
    TearDown();

    ASSERT_TRUE(Open("GET", "/cut"));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    char buffer[4096];
    DWORD n = 0, total = 0;
    bool ok = true;
    while ((ok = InternetReadFile(request, buffer, sizeof buffer, &n)) && n > 0) {
        total += n;
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
    EXPECT_LT(total, 100000u);
}

TEST_F(InetTest, FailuresWarnNamingTheRequestAndNoSecret) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcInet().isWarningEnabled());
    EXPECT_FALSE(lcInet().isDebugEnabled());
    server.Server().Get("/me", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    server.Start();
    testing_support::CategoryWarnings warnings("platform.inet");

    // Nothing listens: the warning names host, object name and libcurl's
    // reason, and leaves out the token, the password and the headers.
    session = InternetOpenA("inet-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    connection = InternetConnectA(session, "127.0.0.1", testsupport::FreeLoopbackPort(), "user",
                                  "pass-word-1", INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestA(connection, "POST",
                               "/me/photos?access_token=tok-en-2&ACCESS%5FTOKEN=tok-en-3&a=1",
                               nullptr, nullptr, nullptr, INTERNET_FLAG_SECURE, 0);
    ASSERT_TRUE(request);
    EXPECT_FALSE(HttpSendRequestA(request, "Cookie: c=cook-ie-4\r\n", DWORD(-1), "x", 1));
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains("127.0.0.1")) << text.toStdString();
    EXPECT_TRUE(text.contains("/me/photos?access_token=<redacted>&ACCESS%5FTOKEN=<redacted>&a=1"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(curl_easy_strerror(CURLE_COULDNT_CONNECT))) << text.toStdString();
    for (const char* secret : {"pass-word-1", "tok-en-2", "tok-en-3", "cook-ie-4"}) {
        EXPECT_FALSE(text.contains(secret)) << secret << " in " << text.toStdString();
    }
    TearDown();

    ASSERT_TRUE(Open("GET", "/me"));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
    // Asking for the size, or for a header that is not there, is no failure.
    DWORD length = 0;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr));
    char name[16] = "X-Absent";
    length = sizeof name;
    EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, name, &length, nullptr));
    EXPECT_EQ(ReadAll(request), "{}");
    EXPECT_TRUE(warnings.TakeText().isEmpty());  // success says nothing

    EXPECT_FALSE(HttpSendRequestA(connection, nullptr, 0, nullptr, 0));
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains("expected a request handle, got a connection handle"))
        << text.toStdString();
}

// The session's access type picks the proxy: its own, the environment's, or
// none; the bypass list and the direct type go around it. The proxy account
// goes to the proxy, the server account to the server.
TEST_F(InetTest, ProxyAndAccountsGoWhereTheSettingsSay) {
    std::string seenAuthorization;
    server.Server().Get("/who", [&](const httplib::Request& req, httplib::Response& res) {
        seenAuthorization = req.get_header_value("Authorization");
        res.set_content("here", "text/plain");
    });
    server.Start();
    RefusingProxy proxy;
    const std::string proxyAddress = "http://127.0.0.1:" + std::to_string(proxy.Port());
    const std::string tunnel = "CONNECT 127.0.0.1:" + std::to_string(server.Port()) + " ";
    ScopedEnv noProxy("no_proxy", nullptr), noProxyUpper("NO_PROXY", nullptr);
    ScopedEnv environmentProxy("https_proxy", proxyAddress.c_str());

    struct Case {
        const char* what;
        DWORD accessType;
        const char* proxy;
        const char* bypass;
        const char* serverUser;  // and "site-pass"
        bool viaProxy;
    } cases[] = {
        {"named proxy", INTERNET_OPEN_TYPE_PROXY, proxyAddress.c_str(), nullptr, nullptr, true},
        {"named proxy, bypassed", INTERNET_OPEN_TYPE_PROXY, proxyAddress.c_str(), "127.0.0.1",
         "site-user", false},
        {"proxy of the environment", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, nullptr, true},
        {"direct, environment ignored", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, "site-user",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t headsBefore = proxy.Heads().size();
        seenAuthorization.clear();
        session = InternetOpenA("inet-test", c.accessType, c.proxy, c.bypass, 0);
        connection = InternetConnectA(
            session, "127.0.0.1", static_cast<INTERNET_PORT>(server.Port()), c.serverUser,
            c.serverUser ? "site-pass" : nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        for (auto [option, value] : {std::pair{INTERNET_OPTION_PROXY_USERNAME, "proxy-user"},
                                     std::pair{INTERNET_OPTION_PROXY_PASSWORD, "proxy-pass"}}) {
            ASSERT_TRUE(InternetSetOptionA(connection, option, value, DWORD(strlen(value) + 1)));
        }
        request = HttpOpenRequestA(connection, "GET", "/who", nullptr, nullptr, nullptr,
                                   INTERNET_FLAG_SECURE, 0);
        const bool sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);

        const std::vector<std::string> heads = proxy.Heads();
        if (c.viaProxy) {
            // The proxy's refusal of the tunnel comes back as the response.
            ASSERT_TRUE(sent) << GetLastError();
            DWORD status = 0, length = sizeof status;
            ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                                       &status, &length, nullptr));
            EXPECT_EQ(status, 403u);
            ASSERT_EQ(heads.size(), headsBefore + 1);
            EXPECT_TRUE(heads.back().starts_with(tunnel)) << heads.back();
            EXPECT_NE(heads.back().find("Proxy-Authorization: Basic cHJveHktdXNlcjpwcm94eS1wYXNz"),
                      std::string::npos)
                << heads.back();
        } else {
            ASSERT_TRUE(sent) << GetLastError();
            EXPECT_EQ(heads.size(), headsBefore);
            EXPECT_EQ(ReadAll(request), "here");
            EXPECT_EQ(seenAuthorization, "Basic c2l0ZS11c2VyOnNpdGUtcGFzcw==");
        }
        TearDown();
    }
}

// A peer that never answers ends the call with a timeout instead of a hang:
// during the handshake by the connect timeout, later by the stall timeout.
TEST_F(InetTest, SilentPeersTimeOut) {
    server.Server().Get("/silent",
                        [this](const httplib::Request&, httplib::Response&) { gate.Wait(); });
    server.Start();

    // Connections to this socket wait in its backlog: no handshake ever starts.
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);

    // Only the timeout under test is short, so a slow handshake on a busy
    // machine cannot stand in for the stall.
    struct Case {
        const char* what;
        int port;
        const char* object;
        DWORD connectTimeout;
        DWORD stallTimeout;
    } cases[] = {{"no handshake", ntohs(address.sin_port), "/", 300, 60000},
                 {"no response", server.Port(), "/silent", 60000, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session = InternetOpenA("inet-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_TRUE(InternetSetOptionA(session, INTERNET_OPTION_CONNECT_TIMEOUT, &c.connectTimeout,
                                       sizeof c.connectTimeout));
        ASSERT_TRUE(InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &c.stallTimeout,
                                       sizeof c.stallTimeout));
        connection = InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(c.port),
                                      nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        request = HttpOpenRequestA(connection, "GET", c.object, "HTTP/1.1", nullptr, nullptr,
                                   INTERNET_FLAG_SECURE, 0);
        EXPECT_FALSE(HttpSendRequestA(request, nullptr, 0, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
        TearDown();
    }
    close(listener);
}

// Answers of a hostile server. Each ends the request with its error, and in
// a few seconds: the slow ones would otherwise hold it for as long as the
// server likes. (They end on their own after about twenty seconds, so a
// client that waits them out is caught without hanging the test.)
TEST_F(InetTest, HostileServersAreRefused) {
    using Send = testsupport::RawHttpsCapture::Send;
    using Answer = testsupport::RawHttpsCapture::Answer;
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    // A response with n header lines "X-Many: <i>", and its body "end".
    const auto headers = [ok](int n) {
        std::string head = ok;
        for (int i = 0; i < n - 1; ++i) {
            head += "X-Many: " + std::to_string(i) + "\r\n";
        }
        return head + "Content-Length: 3\r\n\r\nend";
    };
    const auto once = [](std::string bytes) {
        return Answer([bytes](const testsupport::RawRequest&, const Send& send) { send(bytes); });
    };
    const std::string big(150 * 1024, 'b');

    enum Step { None, AtSend, AtRead };
    struct Case {
        const char* what;
        Answer answer;
        Step failsAt;
        DWORD error;
        std::filesystem::path certFile = {};
    } cases[] = {
        {"as many header lines as allowed", once(headers(MAX_RESPONSE_HEADERS)), None, 0},
        {"one header line too many", once(headers(MAX_RESPONSE_HEADERS + 1)), AtSend,
         ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a header line over 100 KB", once(ok + "X-Big: " + big + "\r\nContent-Length: 0\r\n\r\n"),
         AtSend, ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"no answer at all", once(""), AtSend, ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"as many interim answers as allowed", once([&] {
             std::string all;
             for (int i = 0; i < MAX_INTERIM_RESPONSES; ++i) {
                 all += "HTTP/1.1 100 Continue\r\n\r\n";
             }
             return all + ok + "Content-Length: 3\r\n\r\nend";
         }()),
         None, 0},
        {"an interim answer every tenth of a second",
         [&](const testsupport::RawRequest&, const Send& send) {
             for (int i = 0; i < 200 && send("HTTP/1.1 100 Continue\r\n\r\n"); ++i) {
                 pause(100);
             }
             send(ok + "Content-Length: 3\r\n\r\nend");
         },
         AtSend, ERROR_HTTP_INVALID_SERVER_RESPONSE},
        {"a header line every half second",
         [&](const testsupport::RawRequest&, const Send& send) {
             bool on = send(ok);
             for (int i = 0; i < 40 && on; ++i) {
                 pause(500);
                 on = send("X-Slow: " + std::to_string(i) + "\r\n");
             }
             send("Content-Length: 3\r\n\r\nend");
         },
         AtSend, ERROR_INTERNET_TIMEOUT},
        {"a body byte every half second",
         [&](const testsupport::RawRequest&, const Send& send) {
             bool on = send(ok + "Content-Length: 40\r\n\r\n");
             for (int i = 0; i < 40 && on; ++i) {
                 pause(500);
                 on = send("z");
             }
         },
         AtRead, ERROR_INTERNET_TIMEOUT},
        {"a certificate for another host", once(headers(1)), AtSend,
         ERROR_INTERNET_SEC_CERT_CN_INVALID, pki.otherHostCertFile},
        {"a certificate naming the host only in its common name", once(headers(1)), AtSend,
         ERROR_INTERNET_SEC_CERT_CN_INVALID, pki.commonNameOnlyCertFile},
    };
    // The stall timeout is short here only so that the slow cases end soon;
    // the trickles still move more often than it.
    const DWORD stallTimeout = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TestPki served = pki;
        if (!c.certFile.empty()) {
            served.certFile = c.certFile;
        }
        testsupport::RawHttpsCapture server(served, c.answer);
        session = InternetOpenA("inet-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_TRUE(InternetSetOptionA(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &stallTimeout,
                                       sizeof stallTimeout));
        connection =
            InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(server.Port()),
                             nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
        request = HttpOpenRequestA(connection, "GET", "/", "HTTP/1.1", nullptr, nullptr,
                                   INTERNET_FLAG_SECURE, 0);
        const bool sent = HttpSendRequestA(request, nullptr, 0, nullptr, 0);
        if (c.failsAt == AtSend) {
            EXPECT_FALSE(sent);
            EXPECT_EQ(GetLastError(), c.error);
            TearDown();
            continue;
        }
        ASSERT_TRUE(sent) << GetLastError();
        std::string body;
        char buffer[100];
        DWORD n = 0;
        bool read = true;
        while ((read = InternetReadFile(request, buffer, sizeof buffer, &n)) && n > 0) {
            body.append(buffer, n);
        }
        if (c.failsAt == AtRead) {
            EXPECT_FALSE(read);
            EXPECT_EQ(GetLastError(), c.error);
        } else {
            EXPECT_TRUE(read) << GetLastError();
            EXPECT_EQ(body, "end");
        }
        TearDown();
    }
}

// Every occurrence of a header is found by its index, the last of many as
// well as the first.
TEST_F(InetTest, EveryOccurrenceOfAHeaderIsReadByIndex) {
    constexpr int kMany = (MAX_RESPONSE_HEADERS - 1) / 2;  // with as many others and a length
    testsupport::RawHttpsCapture capture(pki, [](const testsupport::RawRequest&,
                                                 const testsupport::RawHttpsCapture::Send& send) {
        std::string head = "HTTP/1.1 200 OK\r\n";
        for (int i = 0; i < kMany; ++i) {
            head += (i % 2 ? "x-many: " : "X-Many: ") + std::to_string(i) + "\r\nX-Other: o\r\n";
        }
        send(head + "Content-Length: 0\r\n\r\n");
    });
    ASSERT_TRUE(Open("GET", "/", capture.Port()));
    ASSERT_TRUE(HttpSendRequestA(request, nullptr, 0, nullptr, 0)) << GetLastError();
    DWORD index = 0;
    std::vector<std::string> values;
    for (;;) {
        char text[32] = "X-MANY";
        DWORD length = sizeof text;
        if (!HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, text, &length, &index)) {
            break;
        }
        values.push_back(text);
    }
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    ASSERT_EQ(values.size(), static_cast<size_t>(kMany));
    EXPECT_EQ(values.front(), "0");
    EXPECT_EQ(values.back(), std::to_string(kMany - 1));
    EXPECT_EQ(index, values.size());
}

}  // namespace
