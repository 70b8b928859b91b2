// The parts of the client that need no server: encodings, URL targets, the
// boundary, the parameter map, messages and MIME sniffing.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <fstream>

#include "lumetta/net/HttpClient.h"
#include "support/https/HttpsTestServer.h"

using namespace Kesto;

namespace {

// Runs op and returns the exception it throws (code 999 if none).
template <typename Op>
httpclientexceptionW Thrown(Op op) {
    try {
        op();
    } catch (const httpclientexceptionW& e) {
        return e;
    }
    // Returning the exception rather than failing here lets each test check only the code or only
    // the message it cares about.
    return httpclientexceptionW(QStringLiteral("nothing thrown"), 999);
}

// Every character other than ASCII letters and digits is percent-encoded from its UTF-8 bytes,
// even -_.~, and a space becomes +. The narrow form, and the wide form as its Latin-1 copy, must
// match each other whichever flag value is passed.
TEST(HttpEncoder, PercentEncodesEachCharacterAlone) {
    struct Case {
        QString text;
        const char* expected;
    } cases[] = {
        {QStringLiteral(" "), "+"},
        {QStringLiteral("/"), "%2F"},
        {QString::fromUtf8("\xC3\xA9"), "%C3%A9"},
        {QStringLiteral("aZ09"), "aZ09"},
        {QStringLiteral("-_.~&=+%"), "%2D%5F%2E%7E%26%3D%2B%25"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "%F0%9F%98%80"},  // one character, two units
        {QString(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CHttpEncoderW::UrlEncodeA(c.text, true, CP_ACP), c.expected)
            << c.text.toStdString();
        EXPECT_EQ(CHttpEncoderW::UrlEncodeW(c.text, false, CP_ACP),
                  QString::fromLatin1(c.expected));
    }
    // A lone surrogate has no narrow form.
    EXPECT_EQ(Thrown([] { CHttpEncoderW::Utf8Encode(QString(QChar(0xD800))); }).LastError(),
              HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED);
}

// Each call checks its arguments before touching a handle. UTF-8 and UTF-7 code pages are refused
// with a message naming the method, and so are a null connection, an empty server address, a zero
// step and a ContinuePost with no started post. A handle value of 1 only has to be non-null.
TEST(HttpTool, RefusesUtf8AndUtf7AsCodePageAndChecksArguments) {
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { CHttpToolW::OpenRequest(reinterpret_cast<HINTERNET>(1), "GET", "/", 0, CP_UTF8); },
         "CHttpToolW::OpenRequest: CP_UTF8 and CP_UTF7 can not be used for the CodePage "
         "parameter."},
        {[] { CHttpToolW::Unicode2Ansi("x", CP_UTF7); },
         "CHttpToolW::Unicode2Ansi: CP_UTF8 and CP_UTF7 can not be used for the CodePage "
         "parameter."},
        {[] { CHttpEncoderW::UrlEncodeA("x", false, CP_UTF8); },
         "CHttpEncoderW::UrlEncodeA: CP_UTF8 and CP_UTF7 can not be used for the CodePage "
         "parameter."},
        {[] { CHttpClient().SetAnsiCodePage(CP_UTF8); },
         "CHttpClientT::SetAnsiCodePage: CP_UTF8 and CP_UTF7 can not be used for the CodePage "
         "parameter."},
        {[] { CHttpToolW::OpenRequest(nullptr, "GET", "/", 0, CP_ACP); },
         "CHttpToolW::OpenRequest: hConnection can not be NULL."},
        {[] { CHttpToolW::OpenConnection(reinterpret_cast<HINTERNET>(1), "", 80, CP_ACP); },
         "CHttpToolW::OpenConnection: szServerAddr can not be an empty string."},
        {[] { CHttpClient().ContinuePost(0); },
         "CHttpClientT::_ProceedUploadContext: nDesired can not be zero."},
        {[] { CHttpClient().ContinuePost(10240); }, "The post context is not started yet."},
    };
    for (const Case& c : cases) {
        httpclientexceptionW e = Thrown(c.call);
        EXPECT_EQ(e.errmsg(), QString::fromLatin1(c.message));
    }
}

// The scheme is matched without case, and only https exactly is secure, with port 443; anything
// else, even httpsx, is plain with port 80. The object name always begins with /, so a query or
// fragment straight after the host or port gets one put in front. The brackets around an IPv6
// literal are dropped from the host.
TEST(HttpClient, AnalyzesTheTargetOfAUrl) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* objectName;
        bool secure;
    } cases[] = {
        {"https://graph.example/me/albums?access_token=t", "graph.example", 443,
         "/me/albums?access_token=t", true},
        {"HTTPS://h", "h", 443, "/", true},
        {"http://h", "h", 80, "/", false},
        {"httpsx://h", "h", 80, "/", false},
        {"http://h:8080", "h", 8080, "/", false},
        {"http://h:8080?x=1#f", "h", 8080, "/?x=1#f", false},
        {"https://h:1/p/q?x#y", "h", 1, "/p/q?x#y", true},
        {"http://h:65535/", "h", 65535, "/", false},
        {"http://[::1]:81/a", "::1", 81, "/a", false},
        {"https://[::1]?q#f", "::1", 443, "/?q#f", true},
    };
    for (const Case& c : cases) {
        auto target = CHttpClient::AnalyzeTarget(QString::fromLatin1(c.url));
        EXPECT_EQ(target.host, QString::fromLatin1(c.host)) << c.url;
        EXPECT_EQ(target.port, c.port) << c.url;
        EXPECT_EQ(target.objectName, QString::fromLatin1(c.objectName)) << c.url;
        EXPECT_EQ(target.secure, c.secure) << c.url;
    }
    // A port must be written as plain digits from 1 to 65535, with no leading zeros and not empty.
    // A missing host or scheme makes the whole URL invalid.
    struct Bad {
        const char* url;
        DWORD code;
    } bad[] = {
        {"http://h:65536/", HTTPCLIENT_ERR_INVALID_PORT},
        {"http://h:0/", HTTPCLIENT_ERR_INVALID_PORT},
        {"http://h:008080/", HTTPCLIENT_ERR_INVALID_PORT},
        {"http://h:80a/", HTTPCLIENT_ERR_INVALID_PORT},
        {"http://h:/", HTTPCLIENT_ERR_INVALID_PORT},
        {"http:///path", HTTPCLIENT_ERR_INVALID_URL},
        // An IPv6 literal is the whole host: nothing may follow its "]"
        // but a port, a path, a query or a fragment, and it is never empty.
        {"https://[::1]evil.example/x", HTTPCLIENT_ERR_INVALID_URL},
        {"https://[::1]@evil.example/x", HTTPCLIENT_ERR_INVALID_URL},
        {"http://[]/x", HTTPCLIENT_ERR_INVALID_URL},
        {"http://[]:80/x", HTTPCLIENT_ERR_INVALID_URL},
        {"http://[::1/x", HTTPCLIENT_ERR_INVALID_URL},
        {"http://h]x/", HTTPCLIENT_ERR_INVALID_URL},
        {"no-scheme", HTTPCLIENT_ERR_INVALID_URL},
    };
    for (const Bad& b : bad) {
        httpclientexceptionW e = Thrown([&] { CHttpClient::AnalyzeTarget(b.url); });
        EXPECT_EQ(e.LastError(), b.code) << b.url;
        EXPECT_EQ(e.errmsg(), HttpClientErrorMessage(b.code)) << b.url;
    }
}

// The shape is ----MIRVA-, then 32 lowercase hex digits, then -, which makes 10 + 32 + 1 = 43
// characters. Two clients must get different boundaries, and the upload content type embeds the
// boundary.
TEST(HttpClient, BoundaryIsAFreshGuidInTheFixedShape) {
    CHttpClient first, second;
    static const QRegularExpression shape(QStringLiteral("^----MIRVA-[0-9a-f]{32}-$"));
    EXPECT_TRUE(shape.match(first.GetBoundary()).hasMatch()) << first.GetBoundary().toStdString();
    EXPECT_EQ(first.GetBoundary().size(), 43);
    EXPECT_NE(first.GetBoundary(), second.GetBoundary());
    EXPECT_EQ(first.GetUploadContentType(),
              QStringLiteral("multipart/form-data; boundary=") + first.GetBoundary());
}

// Names sort without regard to case, and equal names keep the order they were added in. A and a
// both come before b and B, and A precedes a because it was added first. Count and Get treat a and
// A as one name, and the index given to Get picks among them in that order, so index 1 is the
// entry added with flag 4. With four entries, At(4) is out of range.
TEST(HttpClientMap, OrdersNamesWithoutCaseAndKeepsInsertionOrderOfEqualNames) {
    CHttpClientMap map;
    map.Add("b", QStringLiteral("1"));
    map.Add("A", QStringLiteral("2"));
    map.Add("a", QStringLiteral("3"), 4);
    map.Add("B", std::nullopt);
    QStringList order;
    for (const auto& [name, value] : map) {
        order << name + "=" + value.szValue.value_or("none");
    }
    EXPECT_EQ(order.join(","), QStringLiteral("A=2,a=3,b=1,B=none"));
    EXPECT_EQ(map.Count("a"), 2u);
    EXPECT_EQ(map.Get("A", 1)->dwFlag, 4u);
    EXPECT_EQ(map.Get("c"), nullptr);
    EXPECT_EQ(Thrown([&] { map.At(4); }).LastError(), HTTPCLIENT_ERR_OUT_OF_RANGE);
}

// A default exception reads NULL. A code whose message takes an argument puts it in quotes, an
// unknown code gets a generic text, and 0 reads Not specified. what() returns the narrow message,
// and the system error is kept apart from the code.
TEST(HttpClientException, CarriesMessageCodeAndSystemError) {
    EXPECT_EQ(errmsg_exceptionW().errmsg(), QStringLiteral("NULL"));
    EXPECT_EQ(HttpClientErrorMessage(603, "/tmp/x"),
              QStringLiteral("OpenFile (::CreateFile) failed (\"/tmp/x\")."));
    EXPECT_EQ(HttpClientErrorMessage(113),
              QStringLiteral("An interger divide by zero exception has been occurred."));
    EXPECT_EQ(HttpClientErrorMessage(1234), QStringLiteral("user-defined error message"));
    EXPECT_EQ(HttpClientErrorMessage(0), QStringLiteral("Not specified"));
    httpclientexceptionW e("m", 406, 12029);
    EXPECT_STREQ(e.what(), "m");
    EXPECT_EQ(e.SystemError(), 12029u);
}

// The type is taken from the first bytes, not from the extension. A .bin file whose bytes the
// sniffer takes for JPEG reads as image/jpeg, a .jpg holding AVI bytes reads as video, and empty
// or unrecognised content falls back to application/octet-stream.
TEST(HttpTool, MimeTypeComesFromTheFileContent) {
    testsupport::TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        const char* mime;
    } cases[] = {
        {"photo.bin",
         std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20),
         "image/jpeg"},
        {"clip.jpg",
         std::string("RIFF\x10\x00\x00\x00"
                     "AVI LIST",
                     16),
         "video/x-msvideo"},
        {"empty.jpg", std::string(), "application/octet-stream"},
        {"noise.avi", std::string("\x01\x02\x03\xFE\xFD\x00\x11\x80\x90", 9),
         "application/octet-stream"},
    };
    for (const Case& c : cases) {
        auto path = folder.Path() / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        // OpenFile returns an int descriptor, which GetMimeType, ReadFile and CloseFile take in
        // turn.
        int file = CHttpToolW::OpenFile(QString::fromStdString(path.string()), true);
        EXPECT_EQ(CHttpToolW::GetMimeType(file), QString::fromLatin1(c.mime)) << c.name;
        // Sniffing leaves the file at its start.
        BYTE first = 0;
        EXPECT_EQ(CHttpToolW::ReadFile(file, &first, 1), c.bytes.empty() ? 0u : 1u);
        CHttpToolW::CloseFile(file);
    }
    // An invalid descriptor is not an error here; it just gets the fallback type.
    EXPECT_EQ(CHttpToolW::GetMimeType(-1), QStringLiteral("application/octet-stream"));
}

}  // namespace
