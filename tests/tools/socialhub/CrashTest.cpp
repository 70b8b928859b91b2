// A service killed with SIGKILL in the middle of an upload, twenty times over:
// every restart finds every earlier album and photo intact, and nothing of
// the upload that was cut off.

#include <json/reader.h>
#include <signal.h>

#include <cstring>

#include <memory>

#include "ServiceFixture.h"

namespace shtest {
namespace {

// State shared with curl's read callback: the body, how much of it has gone out, where to cut, and
// the service's pid, which is set to -1 once the service has been killed.
struct Cutter {
    const std::string* body;
    size_t sent = 0;
    size_t killAt;
    pid_t service;
};

// Kills the service on the first read at or after killAt, so the cut falls on a read boundary of
// up to 65536 bytes. The kill is sent before the piece from this read is handed over.
size_t FeedAndKill(char* buffer, size_t size, size_t count, void* data) {
    auto* cut = static_cast<Cutter*>(data);
    if (cut->sent >= cut->killAt && cut->service > 0) {
        kill(cut->service, SIGKILL);
        cut->service = -1;
    }
    // Returns 0 once the body is used up, which tells curl the upload is complete.
    size_t n = std::min(size * count, cut->body->size() - cut->sent);
    std::memcpy(buffer, cut->body->data() + cut->sent, n);
    cut->sent += n;
    return n;
}

// Posts body and kills the service once killAt bytes of it have gone out.
void UploadAndKill(ServiceProcess& service, const std::string& url, const std::string& body,
                   size_t killAt) {
    Cutter cut{&body, 0, killAt, service.Pid()};
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, service.CaFile().c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // A fixed size makes curl send Content-Length rather than chunked encoding.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, FeedAndKill);
    curl_easy_setopt(curl, CURLOPT_READDATA, &cut);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 65536L);
    // Discards any answer.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) { return size * count; });
    curl_slist* headers =
        curl_slist_append(nullptr, "Content-Type: multipart/form-data; boundary=cut");
    // An empty Expect header stops curl waiting for 100 Continue, so the body starts at once.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The result is ignored, because the transfer is meant to fail when the service dies.
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (cut.service > 0) {
        kill(cut.service, SIGKILL);  // the whole body went out before the cut
    }
    service.Kill();
}

TEST(Crash, AKilledUploadNeverCostsAnEarlierPhoto) {
    Folder folder;
    const fs::path data = folder.Path() / "data";
    ASSERT_EQ(RunTool({"adduser", "anna@example.org", "--data", data.string()}, "pw\n"), 0);
    std::map<std::string, std::string> stored;  // photo id -> bytes
    std::string token, album;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new service process on the same data folder each round, after the previous one was
        // killed.
        auto service = std::make_unique<ServiceProcess>(data);
        // The token and album id come from round 0 and are reused in every later round, so both
        // must survive every restart.
        if (token.empty()) {
            token = TokenFor(*service, "anna@example.org", "pw");
            Reply albums =
                Send(*service, {.url = service->Url("/me/albums?access_token=" + token)});
            // The album id is the 15 characters after the first "id":" in the listing.
            album = albums.body.substr(albums.body.find("\"id\":\"") + 6, 15);
        }
        // Everything stored so far is listed, whole, and nothing else is there.
        Json::Value index;
        std::string errors;
        std::string text = ReadFile(data / "media.json");
        std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &index, &errors));
        std::map<std::string, std::string> listed;
        for (const auto& a : index["albums"]) {
            for (const auto& p : a["photos"]) {
                listed[p["id"].asString()] = p["file"].asString();
            }
        }
        // The index must list exactly the photos whose uploads completed, each file equal to its
        // bytes. The cut upload must leave no extra file in media and nothing in incoming.
        ASSERT_EQ(listed.size(), stored.size());
        for (const auto& [id, bytes] : stored) {
            ASSERT_TRUE(listed.count(id));
            EXPECT_TRUE(ReadFile(data / "media" / listed[id]) == bytes);
        }
        EXPECT_EQ(FilesBelow(data / "media").size(), stored.size());
        EXPECT_TRUE(FilesBelow(data / "incoming").empty());
        Reply albums = Send(*service, {.url = service->Url("/me/albums?access_token=" + token)});
        EXPECT_NE(albums.body.find("Webcam Photos"), std::string::npos);

        // A 1 MiB photo with a seed that differs each round, uploaded whole and then recorded as
        // stored.
        const std::string photo = RandomBytes(1 << 20, 100 + round);
        Reply done =
            Send(*service, {.url = service->Url("/" + album + "/photos?access_token=" + token),
                            .method = "POST",
                            .body = ProgramMultipart("cut", "/p.jpg", photo),
                            .headers = {"Content-Type: multipart/form-data; boundary=cut"}});
        ASSERT_EQ(done.status, 200);
        stored[done.body.substr(done.body.find("\"id\":\"") + 6, 15)] = photo;

        const std::string cutBody = ProgramMultipart("cut", "/q.jpg", RandomBytes(5 << 20, round));
        // The cut point moves through the body of about 5 MiB, from 1/21 of it in round 0 to 20/21
        // in round 19.
        UploadAndKill(*service, service->Url("/" + album + "/photos?access_token=" + token),
                      cutBody, cutBody.size() * (round + 1) / (kRounds + 1));
    }
}

}  // namespace
}  // namespace shtest
