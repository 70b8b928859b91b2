// Albums and uploads as the program makes them: the album JSON it parses,
// a photo and a 50 MB video stored byte for byte with their texts, under
// names the service made.

#include <json/reader.h>

#include <memory>

#include "ServiceFixture.h"

namespace shtest {
namespace {

// Parses text with JsonCpp without checking the result or the error text, so a body that does not
// parse yields a root whose fields read as null, and the caller's expectations report that.
Json::Value ReadJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    return root;
}

// Each test starts from ServiceTest's service holding a token for the fixture's account; a token
// that is not 64 characters long is a fatal failure in SetUp, so the test body does not run.
class Upload : public ServiceTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because the service it provides is used on the next line.
        ServiceTest::SetUp();
        token = TokenFor(*service, kEmail, kPassword);
        ASSERT_EQ(token.size(), 64u);
    }

    // Fetches the album list the way the first test does, so that later tests can pick album ids
    // by position.
    Json::Value Albums() {
        return ReadJson(
            Send(*service, {.url = service->Url("/me/albums?access_token=" + token)}).body);
    }

    // Reads media.json from the data folder, so tests check what the service wrote to disk and not
    // only its reply.
    Json::Value Index() { return ReadJson(ReadFile(Data() / "media.json")); }

    std::string token;
};

TEST_F(Upload, TheAlbumListIsTheJsonTheProgramParses) {
    Reply reply = Send(*service, {.url = service->Url("/me/albums?access_token=" + token)});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("content-type"), "application/json; charset=UTF-8");
    Json::Value data = ReadJson(reply.body)["data"];
    // Exactly two albums, in this order, with string ids that differ from each other.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["name"].asString(), "Webcam Photos");
    EXPECT_EQ(data[1]["name"].asString(), "Family");
    EXPECT_TRUE(data[0]["id"].isString());
    EXPECT_NE(data[0]["id"].asString(), data[1]["id"].asString());
}

TEST_F(Upload, APhotoInTheProgramsOwnBodyIsStoredByteForByteUnderTheServicesName) {
    // Index 1 is the second album, which the first test shows to be "Family".
    const std::string albumId = Albums()["data"][1]["id"].asString();
    const std::string bytes = RandomBytes(300000, 1);
    const std::string boundary = "----MIRVA-0123456789abcdef0123456789abcdef-";
    Reply reply =
        Send(*service, {.url = service->Url("/" + albumId + "/photos?access_token=" + token),
                        .method = "POST",
                        .body = ProgramMultipart(boundary,
                                                 "/home/anna/Pictures/OrlaWebcamPhotos/"
                                                 "OrlaWebcamPicture_0001.jpg",
                                                 bytes),
                        .headers = {"Content-Type: multipart/form-data; boundary=" + boundary}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    Json::Value albums = Index()["albums"];
    Json::Value photo;
    // Only the album with the posted id is inspected; if none matches, photo stays null and the
    // expectations below fail.
    for (const auto& album : albums) {
        if (album["id"].asString() == albumId) {
            ASSERT_EQ(album["photos"].size(), 1u);
            photo = album["photos"][0];
        }
    }
    EXPECT_EQ(photo["id"].asString(), ReadJson(reply.body)["id"].asString());
    // The stored name comes from the service's id, not from the long client path sent in the body.
    EXPECT_EQ(photo["file"].asString(), photo["id"].asString() + ".jpg");
    EXPECT_EQ(photo["type"].asString(), "image/jpeg");
    EXPECT_TRUE(ReadFile(Data() / "media" / photo["file"].asString()) == bytes);
}

TEST_F(Upload, AVideoOf50MegabytesKeepsItsBytesTitleAndDescription) {
    // 50 << 20 is 52,428,800 bytes; the first 16 are a RIFF AVI header, given with an explicit
    // length because it holds NUL bytes, which is why the expected type is video/x-msvideo.
    const std::string bytes = RandomBytes(50 << 20, 2,
                                          std::string("RIFF\x00\x00\x00\x00"
                                                      "AVI LIST",
                                                      16));
    WriteFile(folder.Path() / "OrlaWebcamVideo_0003.avi", bytes);
    // As the program's client puts typed texts into the address: spaces and
    // a stray "%" escaped, "&" and "=" as they are.
    Reply reply =
        Send(*service, {.url = service->Url("/me/videos?title=Birthday%20&%20cake%20=%20fun"
                                            "&description=100%25%20real,%20caf%C3%A9"
                                            "&access_token=" +
                                            token),
                        .method = "POST",
                        .partName = "Test",
                        .file = folder.Path() / "OrlaWebcamVideo_0003.avi"});
    ASSERT_EQ(reply.status, 200) << reply.body;
    Json::Value videos = Index()["videos"];
    ASSERT_EQ(videos.size(), 1u);
    // The raw "&" and "=" must stay inside the title value, "%20" becomes a space, "%25" becomes
    // "%" and "%C3%A9" becomes the two UTF-8 bytes of é.
    EXPECT_EQ(videos[0]["title"].asString(), "Birthday & cake = fun");
    EXPECT_EQ(videos[0]["description"].asString(), "100% real, caf\xC3\xA9");
    EXPECT_EQ(videos[0]["type"].asString(), "video/x-msvideo");
    EXPECT_EQ(videos[0]["size"].asUInt64(), bytes.size());
    EXPECT_TRUE(ReadFile(Data() / "media" / videos[0]["file"].asString()) == bytes);
    // The gallery shows it with its texts.
    const std::string cookie = SessionCookie(shtest::Login(*service, kEmail, kPassword));
    Reply gallery = Send(*service, {.url = service->Url("/"), .cookie = cookie});
    // The gallery is HTML, so the "&" of the title appears escaped as "&amp;".
    EXPECT_NE(gallery.body.find("Birthday &amp; cake = fun"), std::string::npos);
    Reply file = Send(
        *service, {.url = service->Url("/media/" + videos[0]["id"].asString()), .cookie = cookie});
    // Served back by id under the session cookie, the file must be the same 52,428,800 bytes.
    EXPECT_TRUE(file.body == bytes);
}

TEST_F(Upload, ClientFileNamesNeverBecomePaths) {
    const std::string albumId = Albums()["data"][0]["id"].asString();
    // A parent-folder traversal, an absolute path, a name with an embedded NUL (hence the explicit
    // length 12), a 20,000-character name and a Windows path.
    const std::string names[] = {"../../escaped.jpg", "/tmp/escaped.jpg",
                                 std::string("nul\0name.jpg", 12), std::string(20000, 'n'),
                                 "C:\\Users\\anna\\OrlaWebcamPicture_0001.jpg"};
    const auto before = FilesBelow(folder.Path());
    int stored = 0;
    for (const auto& name : names) {
        Reply reply =
            Send(*service, {.url = service->Url("/" + albumId + "/photos?access_token=" + token),
                            .method = "POST",
                            .body = ProgramMultipart("b0undary", name, RandomBytes(1000, 3)),
                            .headers = {"Content-Type: multipart/form-data; boundary=b0undary"}});
        // Both refusal and acceptance are allowed; only the accepted uploads are counted.
        stored += reply.status == 200;
    }
    // Only the service's own names appear, and only inside media/.
    size_t added = 0;
    for (const auto& file : FilesBelow(folder.Path())) {
        if (std::find(before.begin(), before.end(), file) == before.end()) {
            ++added;
            // rfind at position 0 is a prefix test: each new file must lie under data/media/.
            EXPECT_EQ(file.rfind("data/media/", 0), 0u) << file;
            EXPECT_EQ(file.find("escaped"), std::string::npos) << file;
        }
    }
    // Each accepted upload must add exactly one file, and each refused one none.
    EXPECT_EQ(added, static_cast<size_t>(stored));
    EXPECT_FALSE(fs::exists("/tmp/escaped.jpg"));
}

}  // namespace
}  // namespace shtest
