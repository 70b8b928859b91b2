// Requests the service refuses: each gets its status and leaves nothing on
// disk. The service runs with a 1 MiB upload limit so that 413 is cheap.

#include <sys/stat.h>

#include "ServiceFixture.h"

namespace shtest {
namespace {

// With a 1 MiB limit, the over-limit case needs only a 2 MiB body.
class Refusal : public ServiceTest {
protected:
    std::vector<std::string> ExtraArguments() const override { return {"--max-upload", "1M"}; }
};

TEST_F(Refusal, EveryRefusedUploadGetsItsStatusAndLeavesNothing) {
    const std::string token = TokenFor(*service, kEmail, kPassword);
    ASSERT_EQ(RunTool({"adduser", "bert@example.org", "--data", Data().string()}, "bert's\n"), 0);
    // Bert gets two tokens: the first stays valid so his album can be found, and the second is
    // revoked below.
    const std::string otherToken = TokenFor(*service, "bert@example.org", "bert's");
    const std::string revoked = TokenFor(*service, "bert@example.org", "bert's");
    std::string listing;
    RunTool({"tokens", "--data", Data().string()}, "", &listing);
    // Takes the last line of the listing, skipping its trailing newline because rfind starts two
    // bytes before the end, and reads the 8 characters after that newline as the token's id; this
    // relies on the newest token being listed last.
    const std::string lastId = listing.substr(listing.rfind('\n', listing.size() - 2) + 1, 8);
    ASSERT_EQ(RunTool({"revoke", lastId, "--data", Data().string()}, ""), 0);

    Reply albums = Send(*service, {.url = service->Url("/me/albums?access_token=" + token)});
    // Skips the 6 characters of "\"id\":\"" and reads a 15-character id, the same length as the
    // made-up album id in the cases below.
    const std::string album = albums.body.substr(albums.body.find("\"id\":\"") + 6, 15);
    Reply others = Send(*service, {.url = service->Url("/me/albums?access_token=" + otherToken)});
    const std::string otherAlbum = others.body.substr(others.body.find("\"id\":\"") + 6, 15);
    // The two ids must differ, or the other-user case would prove nothing.
    ASSERT_NE(album, otherAlbum);

    const std::string photo = RandomBytes(2000, 4);
    const std::string form = ProgramMultipart("bnd", "/p.jpg", photo);
    const std::string multipart = "Content-Type: multipart/form-data; boundary=bnd";
    // An empty Expect header makes libcurl leave out "Expect: 100-continue", so the body is sent
    // at once; only the over-limit case keeps libcurl's default.
    const std::string noExpect = "Expect:";
    struct Case {
        const char* rule;
        std::string target;
        std::string body;
        std::vector<std::string> headers;
        long status;
    };
    // Each case changes one thing in an otherwise valid upload. The encoded slashes in
    // "..%2F..%2Faccounts.json" must not lead out of the album store. The truncated form loses 10
    // of the 11 closing bytes "\r\n--bnd--\r\n", leaving only "\r" after the file. "Two Test
    // parts" puts a whole part before the form's own first boundary. The header cases send one
    // 9000-byte line, then five lines of about 8000 bytes each, some 40000 in all.
    const Case cases[] = {
        {"a wrong token",
         "/" + album + "/photos?access_token=" + std::string(64, 'a'),
         form,
         {multipart, noExpect},
         401},
        {"no token", "/me/videos?title=t&description=d", form, {multipart, noExpect}, 401},
        {"a revoked token",
         "/" + otherAlbum + "/photos?access_token=" + revoked,
         form,
         {multipart, noExpect},
         401},
        {"another user's album",
         "/" + otherAlbum + "/photos?access_token=" + token,
         form,
         {multipart, noExpect},
         404},
        {"an album that does not exist",
         "/123456789012345/photos?access_token=" + token,
         form,
         {multipart, noExpect},
         404},
        {"an album id climbing out",
         "/..%2F..%2Faccounts.json/photos?access_token=" + token,
         form,
         {multipart, noExpect},
         404},
        {"a body over the limit",
         "/" + album + "/photos?access_token=" + token,
         ProgramMultipart("bnd", "/p.jpg", RandomBytes(2 << 20, 5)),
         {multipart},
         413},
        {"a broken escape in the token",
         "/" + album + "/photos?access_token=%zz",
         form,
         {multipart, noExpect},
         400},
        {"a broken escape in the title",
         "/me/videos?title=%G1&description=&access_token=" + token,
         form,
         {multipart, noExpect},
         400},
        {"a NUL in the title",
         "/me/videos?title=a%00b&description=&access_token=" + token,
         form,
         {multipart, noExpect},
         400},
        {"no Test part",
         "/" + album + "/photos?access_token=" + token,
         ProgramMultipart("bnd", "/p.jpg", photo, "Other"),
         {multipart, noExpect},
         400},
        {"two Test parts",
         "/" + album + "/photos?access_token=" + token,
         "--bnd\r\nContent-Disposition: form-data; name=\"Test\"; filename=\"a\"\r\n\r\nx\r\n" +
             form,
         {multipart, noExpect},
         400},
        {"a truncated form",
         "/" + album + "/photos?access_token=" + token,
         form.substr(0, form.size() - 10),
         {multipart, noExpect},
         400},
        {"a form that is not multipart",
         "/" + album + "/photos?access_token=" + token,
         photo,
         {"Content-Type: image/jpeg", noExpect},
         400},
        {"a multipart form without boundary",
         "/" + album + "/photos?access_token=" + token,
         form,
         {"Content-Type: multipart/form-data", noExpect},
         400},
        {"an empty file",
         "/" + album + "/photos?access_token=" + token,
         ProgramMultipart("bnd", "/p.jpg", ""),
         {multipart, noExpect},
         400},
        {"an oversized header line",
         "/" + album + "/photos?access_token=" + token,
         form,
         {multipart, noExpect, "X-Long: " + std::string(9000, 'x')},
         400},
        {"oversized headers in all",
         "/" + album + "/photos?access_token=" + token,
         form,
         {multipart, noExpect, "X-A: " + std::string(8000, 'a'), "X-B: " + std::string(8000, 'b'),
          "X-C: " + std::string(8000, 'c'), "X-D: " + std::string(8000, 'd'),
          "X-E: " + std::string(8000, 'e')},
         400},
    };
    // The index is read once before all cases and compared after each one, so a case that writes
    // anything fails at that case and is not blamed on a later one.
    const std::string indexBefore = ReadFile(Data() / "media.json");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        Reply reply = Send(*service, {.url = service->Url(c.target),
                                      .method = "POST",
                                      .body = c.body,
                                      .headers = c.headers});
        EXPECT_EQ(reply.status, c.status);
        // Only the token refusals are checked for a JSON error body and its exact content type.
        if (c.status == 401) {
            EXPECT_NE(reply.body.find("\"error\""), std::string::npos) << reply.body;
            EXPECT_EQ(reply.Header("content-type"), "application/json; charset=UTF-8");
        }
        // recursive_directory_iterator throws on a folder that does not exist, so media and
        // incoming must be present under the data folder.
        EXPECT_TRUE(FilesBelow(Data() / "media").empty());
        EXPECT_TRUE(FilesBelow(Data() / "incoming").empty());
        EXPECT_EQ(ReadFile(Data() / "media.json"), indexBefore);
    }
    // The album list refuses a wrong token the same way.
    Reply list = Send(*service, {.url = service->Url("/me/albums?access_token=" + revoked)});
    EXPECT_EQ(list.status, 401);
}

TEST_F(Refusal, SecretsStayInTheAccountFilesAndOutOfTheLog) {
    const std::string token = TokenFor(*service, kEmail, kPassword);
    // A failed login is made so that its password, too, would show up in the log if the service
    // wrote it there.
    shtest::Login(*service, kEmail, "a wrong secret");
    struct stat st {};
    for (const char* file : {"accounts.json", "tokens.json"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(stat((Data() / file).c_str(), &st), 0);
        // Only the permission bits are compared: read and write for the owner, nothing for group
        // or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    ASSERT_EQ(stat(Data().c_str(), &st), 0);
    // The data folder may have any owner bits, but none for group or others.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    const std::string accounts = ReadFile(Data() / "accounts.json");
    // "scrypt$" shows the file holds a hash, and the password itself must not appear in it.
    EXPECT_NE(accounts.find("scrypt$"), std::string::npos);
    EXPECT_EQ(accounts.find(kPassword), std::string::npos);
    // The token must not be stored as it stands; the test knows it only from the redirect.
    EXPECT_EQ(ReadFile(Data() / "tokens.json").find(token), std::string::npos);
    // FilesBelow gives paths relative to the temporary folder, hence "data/accounts.json"; the
    // service log lies in that folder too, so it is also searched for hashes.
    for (const auto& file : FilesBelow(folder.Path())) {
        if (file != "data/accounts.json") {
            EXPECT_EQ(ReadFile(folder.Path() / file).find("scrypt$"), std::string::npos) << file;
        }
    }
    const std::string log = ReadFile(service->LogFile());
    // The login must appear in the log, which proves the log is written at all; only then does the
    // absence of secrets in it mean anything.
    EXPECT_NE(log.find("POST /login.php"), std::string::npos);
    for (const std::string& secret :
         {std::string(kPassword), std::string("a wrong secret"), token}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

}  // namespace
}  // namespace shtest
