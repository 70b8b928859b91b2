// Multipart uploads against the loopback service: the exact bytes, their
// length, the progress statistics and the post context's life.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "LoopbackService.h"

using namespace Kesto;

namespace {

// Each test gets its own loopback service and client. The helpers build the expected multipart
// bytes from this client's boundary, so they only match uploads made by this same client.
class HttpClientUpload : public ::testing::Test {
protected:
    // Writes a file into the service's folder and returns its path.
    QString MakeFile(const std::string& name, const std::string& bytes) {
        auto path = service.Folder() / std::filesystem::u8path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path.string());
    }

    std::string B() { return client.GetBoundary().toStdString(); }

    // Builds one file part: the boundary line, the disposition with name and filename, the content
    // type, a blank line, the bytes and a closing CRLF. The final --boundary-- line is left to the
    // caller.
    std::string FilePart(const std::string& name, const std::string& path, const std::string& mime,
                         const std::string& bytes) {
        return "--" + B() + "\r\n" + "Content-Disposition: form-data; name=\"" + name +
               "\"; filename=\"" + path + "\"\r\n" + "Content-Type: " + mime + "\r\n\r\n" + bytes +
               "\r\n";
    }

    // Uploads the client's parameters to /raw; returns what arrived and the
    // body length the client announced.
    ReceivedRequest Upload(DWORD* announced = nullptr, DWORD flags = HTTPCLIENT_DEF_REQUEST_FLAGS) {
        // The body length is fixed by StartUpload, so the statistics read straight after it
        // already hold the total that Content-Length announces.
        client.StartUpload(service.RawUrl("/raw"), flags);
        CHttpPostStat stat;
        client.QueryPostStat(stat);
        if (announced) {
            *announced = stat.ActualTotalByte();
        }
        // The response is read to its end before the capture is asked, so Last holds this request.
        auto response = RunPost(client);
        EXPECT_EQ(response->GetStatus(), 200u);
        EXPECT_EQ(ReadBody(*response), "stored");
        return service.Last();
    }

    // Starts with bytes the sniffer takes for JPEG, then pads with index*31 mod 256 so the content
    // is not uniform. For size 22 the two added bytes are 620 mod 256 = 108 and 651 mod 256 = 139.
    // Sizes below 20 still give the full 20 leading bytes.
    static std::string JpegBytes(size_t size) {
        std::string bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
                          20);
        while (bytes.size() < size) {
            bytes += static_cast<char>(bytes.size() * 31 % 256);
        }
        return bytes;
    }

    LoopbackService service;
    CHttpClient client;
};

// The same parameters are sent twice. The first time goes to the raw capture for a byte-for-byte
// comparison; the second goes to /form, so the server's own multipart parser must read back the
// same name, filename, type and content.
TEST_F(HttpClientUpload, SingleFileBodyIsExactAndTheServerParsesItBack) {
    const std::string bytes = JpegBytes(30000);
    const QString path = MakeFile("photo.jpg", bytes);
    client.ClearParam();
    client.AddParam("Test", path);
    client.SetUseUtf8();

    DWORD announced = 0;
    ReceivedRequest raw = Upload(&announced);
    // One file part followed by the closing --boundary-- line, which ends with its own CRLF.
    const std::string expected =
        "--" + B() + "\r\n" + "Content-Disposition: form-data; name=\"Test\"; filename=\"" +
        path.toStdString() + "\"\r\n" + "Content-Type: image/jpeg\r\n\r\n" + bytes + "\r\n" + "--" +
        B() + "--\r\n";
    EXPECT_TRUE(raw.body == expected);
    EXPECT_EQ(raw.body.size(), expected.size());
    EXPECT_EQ(raw.contentLength, std::to_string(expected.size()));
    // The total the client knew at the start equals the bytes that actually arrived.
    EXPECT_EQ(announced, expected.size());
    EXPECT_EQ(raw.contentType, "multipart/form-data; boundary=" + B());
    EXPECT_EQ(raw.target, "/raw");

    client.StartUpload(service.Url("/form"));
    RunPost(client);
    const auto form = service.LastForm();
    ASSERT_EQ(form.count("Test"), 1u);
    const auto& file = form.find("Test")->second;
    EXPECT_EQ(file.filename, path.toStdString());
    EXPECT_EQ(file.content_type, "image/jpeg");
    EXPECT_TRUE(file.content == bytes);
}

// For each shape of body, both the Content-Length header and the statistics' total must equal the
// number of bytes that arrived.
TEST_F(HttpClientUpload, ContentLengthEqualsTheBytesWritten) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<std::string()> expected;
    };
    const std::string utf8Name = "\xD0\xA2\xD0\xB5\xD1\x81\xD1\x82";  // Cyrillic "Test"
    const Case cases[] = {
        {"a file of 0 bytes", [&] { client.AddParam("Test", MakeFile("empty.jpg", "")); },
         [&] {
             // An empty file has nothing to sniff, so it gets the fallback type and an empty
             // content section.
             return FilePart("Test", (service.Folder() / "empty.jpg").string(),
                             "application/octet-stream", "") +
                    "--" + B() + "--\r\n";
         }},
        {"non-ASCII name and path in UTF-8",
         [&] {
             client.AddParam(QString::fromUtf8(utf8Name),
                             MakeFile("f\xC3\xB6t\xC3\xB6 \xC3\xA9.jpg", JpegBytes(5000)));
         },
         [&] {
             return FilePart(utf8Name,
                             (service.Folder() / "f\xC3\xB6t\xC3\xB6 \xC3\xA9.jpg").string(),
                             "image/jpeg", JpegBytes(5000)) +
                    "--" + B() + "--\r\n";
         }},
        {"no parameters", [] {}, [&] { return "\r\n--" + B() + "--\r\n"; }},
        {"a text part and a file part in name order",
         [&] {
             // The text part goes out first because parameters are sent in name order without
             // case, and c comes before T whatever order they were added in.
             client.AddParam("Test", MakeFile("a.jpg", JpegBytes(100)));
             client.AddParam("caption", QString::fromUtf8("caf\xC3\xA9"), CHttpClient::ParamNormal);
         },
         [&] {
             return "--" + B() +
                    "\r\nContent-Disposition: form-data; name=\"caption\"\r\n\r\ncaf\xC3\xA9\r\n" +
                    FilePart("Test", (service.Folder() / "a.jpg").string(), "image/jpeg",
                             JpegBytes(100)) +
                    "--" + B() + "--\r\n";
         }},
        {"a file that cannot be opened is an empty part",
         [&] { client.AddParam("Test", "/nonexistent/photo.jpg"); },
         [&] {
             // Without strict checking, an unopenable path is not an error: the part keeps its
             // filename, uses the fallback type and carries no bytes.
             return FilePart("Test", "/nonexistent/photo.jpg", "application/octet-stream", "") +
                    "--" + B() + "--\r\n";
         }},
        {"a quote in the path cannot end the field",
         [&] { client.AddParam("Test", MakeFile("say \"cheese\".jpg", JpegBytes(50))); },
         [&] {
             // A double quote in the filename is sent as %22, so it cannot close the quoted field
             // early.
             return FilePart("Test", (service.Folder() / "say %22cheese%22.jpg").string(),
                             "image/jpeg", JpegBytes(50)) +
                    "--" + B() + "--\r\n";
         }},
    };
    // Each case starts from an empty parameter map, so only its own parts are sent.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client.ClearParam();
        c.setUp();
        client.SetUseUtf8();
        DWORD announced = 0;
        ReceivedRequest raw = Upload(&announced);
        const std::string expected = c.expected();
        EXPECT_TRUE(raw.body == expected) << raw.body.substr(0, 400);
        EXPECT_EQ(raw.contentLength, std::to_string(raw.body.size()));
        EXPECT_EQ(announced, raw.body.size());
    }
}

TEST_F(HttpClientUpload, ProgressStatisticsAddUp) {
    // 16 header bytes plus 99984 filler bytes make a file of exactly 100000 bytes.
    const QString path = MakeFile("video.avi", std::string("RIFF\x10\x00\x00\x00"
                                                           "AVI LIST",
                                                           16) +
                                                   std::string(99984, 'v'));
    client.AddParam("Test", path);
    client.SetUseUtf8();
    client.StartUpload(service.RawUrl("/raw"));

    CHttpPostStat stat;
    client.QueryPostStat(stat);  // the starting snapshot names the first file
    EXPECT_TRUE(stat.IsActive());
    EXPECT_EQ(stat.CurrParam(), QStringLiteral("Test"));
    EXPECT_EQ(stat.CurrFile(), path);
    EXPECT_TRUE(stat.CurrParamIsFile());
    EXPECT_EQ(stat.CurrParamTotalByte(), 100000u);
    EXPECT_EQ(stat.CurrParamPostedByte(), 0u);
    EXPECT_EQ(stat.TotalByte(), 100000u);
    EXPECT_EQ(stat.TotalCount(), 1u);
    EXPECT_EQ(stat.FileCount(), 1u);
    EXPECT_EQ(stat.PostedCount(), 0u);
    EXPECT_EQ(stat.ActualPostedByte(), 0u);
    // ActualTotalByte counts the whole body with boundaries and part headers. TotalByte and the
    // per-parameter counts cover only the file content, 100000 here.
    const DWORD total = stat.ActualTotalByte();

    int steps = 0;
    DWORD lastPosted = 0;
    std::unique_ptr<CHttpResponse> response;
    // ContinuePost returns null while bytes remain and the response once the body is done.
    while (!(response = client.ContinuePost(10240))) {
        ++steps;
        client.QueryPostStat(stat);
        EXPECT_LE(stat.CurrParamPostedByte() - lastPosted, 10240u);
        EXPECT_EQ(stat.PostedByte(), stat.CurrParamPostedByte());
        EXPECT_EQ(stat.CurrParamRemainByte(), 100000u - stat.CurrParamPostedByte());
        EXPECT_LE(stat.ActualPostedByte(), total);
        lastPosted = stat.CurrParamPostedByte();
    }
    // Head, ten data steps, closing boundary; the next call returned the response.
    EXPECT_EQ(steps, 12);
    EXPECT_EQ(stat.ActualPostedByte(), total);
    EXPECT_EQ(stat.PostedByte(), stat.TotalByte());
    EXPECT_EQ(stat.PostedCount(), 1u);
    EXPECT_EQ(stat.PostedFileCount(), 1u);
    EXPECT_TRUE(stat.CurrParamIsComplete());
    EXPECT_EQ(response->GetStatus(), 200u);
    EXPECT_EQ(service.Last().body.size(), total);

    // Once the response has been returned the context is over, and queries on the inactive
    // snapshot throw instead of answering.
    client.QueryPostStat(stat);
    EXPECT_FALSE(stat.IsActive());
    try {
        stat.TotalCount();
        ADD_FAILURE() << "no exception";
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.errmsg(),
                  QStringLiteral("CHttpPostStatT::TotalCount: The post context is not active."));
    }
}

// Only the no-cache pragma among the request flags changes what is sent: the
// program's usual flags carry it, so every request asks past any cache.
TEST_F(HttpClientUpload, NoCachePragmaFlagAsksPastCaches) {
    client.AddParam("Test", MakeFile("a.jpg", JpegBytes(1000)));
    const struct {
        const char* what;
        DWORD flags;
        std::string cacheControl;
    } cases[] = {
        {"the program's flags", HTTPCLIENT_DEF_REQUEST_FLAGS, "no-cache"},
        {"the pragma alone", inet::INTERNET_FLAG_PRAGMA_NOCACHE, "no-cache"},
        {"all but the pragma", HTTPCLIENT_DEF_REQUEST_FLAGS & ~inet::INTERNET_FLAG_PRAGMA_NOCACHE,
         ""},
        {"no flags", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same file is uploaded again for each set of flags, and only the Cache-Control header
        // that arrived is compared.
        EXPECT_EQ(Upload(nullptr, c.flags).cacheControl, c.cacheControl);
    }
}

// While a post is active, calls that change the parameters or the encoding throw with LastError 0
// and a message naming the method, and the parameters stay unchanged: once the post is done,
// adding one more makes two.
TEST_F(HttpClientUpload, ParametersAreLockedWhileAPostIsActive) {
    client.AddParam("Test", MakeFile("a.jpg", JpegBytes(1000)));
    client.StartUpload(service.RawUrl("/raw"));
    for (auto [method, call] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"AddParam", [&] { client.AddParam("More", "x"); }},
             {"ClearParam", [&] { client.ClearParam(); }},
             {"SetUseUtf8", [&] { client.SetUseUtf8(); }},
         }) {
        try {
            call();
            ADD_FAILURE() << method << " was allowed";
        } catch (const httpclientexceptionW& e) {
            EXPECT_EQ(e.errmsg(), QStringLiteral("CHttpClientT::") + method +
                                      ": It is not allowed to call this method if the POST "
                                      "context is active.");
            EXPECT_EQ(e.LastError(), 0u);
        }
    }
    RunPost(client);
    EXPECT_NO_THROW(client.AddParam("More", "x"));
    EXPECT_EQ(client.Params().Count(), 2u);
}

// A 3 MiB file (3145728 bytes) is far from done after 20 steps of 10240 bytes (204800), so exactly
// one connection is open when the abort happens.
TEST_F(HttpClientUpload, AbortPostLeavesNoOpenConnection) {
    client.AddParam("Test", MakeFile("big.jpg", JpegBytes(3 << 20)));
    client.StartUpload(service.RawUrl("/raw"));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(client.ContinuePost(10240), nullptr);
    }
    EXPECT_EQ(testsupport::CountClientConnectionsTo(service.RawPort()), 1);
    // AbortPost returns true only when there was a post to abort; a second call returns false.
    EXPECT_TRUE(client.AbortPost());
    EXPECT_EQ(testsupport::CountClientConnectionsTo(service.RawPort()), 0);
    EXPECT_FALSE(client.AbortPost());
    EXPECT_FALSE(client.IsPostContextActive());

    // The client is ready for the next upload.
    client.ClearParam();
    client.AddParam("Test", MakeFile("small.jpg", JpegBytes(10)));
    ReceivedRequest raw = Upload();
    EXPECT_EQ(raw.contentLength, std::to_string(raw.body.size()));
}

// With strict checking, a missing file fails StartUpload itself, carries ENOENT as the system
// error and leaves no post context behind.
TEST_F(HttpClientUpload, StrictFileCheckRefusesAMissingFile) {
    client.SetStrictFileCheck(true);
    client.AddParam("Test", "/nonexistent/photo.jpg");
    try {
        client.StartUpload(service.RawUrl("/raw"));
        ADD_FAILURE() << "no exception";
    } catch (const httpclientexceptionW& e) {
        EXPECT_EQ(e.LastError(), HTTPCLIENT_ERR_OPENFILE_FAILED);
        EXPECT_EQ(e.SystemError(), static_cast<DWORD>(ENOENT));
        EXPECT_EQ(e.errmsg(),
                  QStringLiteral("OpenFile (::CreateFile) failed (\"/nonexistent/photo.jpg\")."));
    }
    EXPECT_FALSE(client.IsPostContextActive());
}

// A post without file parameters is url-encoded: pairs in name order joined with &. Normal values
// are encoded, so a space becomes + and a slash %2F, while a value flagged as already encoded is
// sent as it is.
TEST_F(HttpClientUpload, UrlEncodedPostStreamsNameValuePairs) {
    client.AddParam("b", "/", CHttpClient::ParamNormal);
    client.AddParam("a", "1 2", CHttpClient::ParamNormal);
    client.AddParam("c", "%41", CHttpClient::ParamEncodedValue);
    client.SetUseUtf8();
    client.StartPost(service.RawUrl("/raw"));
    // A step of 2 bytes sends the 17-byte body in many small writes.
    auto response = RunPost(client, 2);
    EXPECT_EQ(response->GetStatus(), 200u);
    ReceivedRequest raw = service.Last();
    EXPECT_EQ(raw.body, "a=1+2&b=%2F&c=%41");
    EXPECT_EQ(raw.contentType, "application/x-www-form-urlencoded");
}

}  // namespace
