// Photo, burst and video uploads to the real service: every file found in
// the service's media folder byte for byte, the progress the window is told,
// a stop between two photos, and uploads that fail.

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <fstream>
#include <thread>

#include <json/reader.h>
#include <json/value.h>

#include "ShareFixture.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "lumetta/share/UploadWorker.h"
#include "support/https/HttpsTestServer.h"

namespace share_test {
namespace {

class Upload : public ShareTest {
protected:
    // Every test gets its own account and a token for it, and the album worker loads that
    // account's albums into g_albumIds; the window's messages are cleared afterwards.
    void SetUp() override {
        ShareTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        const std::string email = hub.NewAccount("secret");
        m_token = QString::fromStdString(shtest::TokenFor(hub.Service(), email, "secret"));
        ASSERT_FALSE(m_token.isEmpty());
        // The album worker posts UWM_ALBUMS_LOADED to the window, and it is joined only after that
        // message has been handled.
        std::thread albums = StartAlbumRequest(AlbumsUrl(m_token), &window, {});
        ASSERT_TRUE(window.WaitFor(UWM_ALBUMS_LOADED));
        albums.join();
        // Tests address albums 0 and 1, so exactly two are required.
        ASSERT_EQ(g_albumIds.size(), 2);
        window.posted.clear();
    }

    // A file of this size with the head of the kind it claims to be.
    QString MakeFile(const char* name, size_t size, unsigned seed, const std::string& head) {
        const QString path = m_files.filePath(QString::fromLatin1(name));
        // `head` gives the file the opening bytes of its kind; each file gets its own seed so that
        // StoredCopies can look for it by its bytes.
        shtest::WriteFile(path.toStdString(), shtest::RandomBytes(size, seed, head));
        return path;
    }
    static std::string Bytes(const QString& path) { return shtest::ReadFile(path.toStdString()); }

    UploadJob Job(const QString& url, const QStringList& files) {
        // The client, the stop flag and the window belong to the fixture, and Run joins the
        // worker, so all three outlive it.
        return UploadJob{&m_client, url, files, &m_stop, &window};
    }
    // Runs a worker to its end; the messages it posted are in window.posted.
    void Run(std::thread worker, ui::UINT done) {
        ASSERT_TRUE(worker.joinable());
        // The wait's result is not checked: the join alone decides when the worker is done, and
        // processEvents then delivers anything it posted late.
        window.WaitFor(done);
        worker.join();
        QCoreApplication::processEvents();  // anything posted after the end
    }

    std::vector<UploadProgress> Progress() const {
        std::vector<UploadProgress> steps;
        for (const Posted& p : window.Of(UWM_UPLOAD_PROGRESS)) {
            steps.push_back(ReadUploadProgress(p.wParam, p.lParam));
        }
        return steps;
    }

    QTemporaryDir m_files;
    QString m_token;
    Kesto::CHttpClient m_client;
    std::atomic<bool> m_stop{false};
};

const std::string kJpeg = "\xFF\xD8\xFF\xE0";
// The length is given because the text holds zero bytes; built from the bare literal, the string
// would end after "RIFF".
const std::string kAvi = std::string("RIFF\0\0\0\0AVI LIST", 16);

TEST_F(Upload, ABurstOfThreeIsThreeRequestsWithTheirPositionsAndOneEnd) {
    const QStringList files = {MakeFile("b0.jpg", 300000, 1, kJpeg),
                               MakeFile("b1.jpg", 200000, 2, kJpeg),
                               MakeFile("b2.jpg", 1, 3, "\xFF")};
    const int before = hub.StoredFiles();
    Run(StartPhotoUploadThread(Job(PhotoUploadUrl(g_albumIds[1], m_token), files)),
        UWM_PHOTOS_UPLOADED);

    const auto ends = window.Of(UWM_PHOTOS_UPLOADED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].lParam, UPLOAD_DONE);
    EXPECT_EQ(hub.StoredFiles(), before + 3);
    for (const QString& file : files) {
        EXPECT_EQ(hub.StoredCopies(Bytes(file)), 1) << file.toStdString();
    }
    // The sub-status walks (1/3), (2/3), (3/3); within a file it only grows.
    std::vector<int> positions;
    int lastPercent = 0;
    for (const UploadProgress& step : Progress()) {
        EXPECT_EQ(step.n, 3);
        // A new position starts a new file and resets the floor, so the percentage may drop
        // between files but never within one.
        if (positions.empty() || positions.back() != step.pos) {
            positions.push_back(step.pos);
            lastPercent = 0;
        }
        EXPECT_GE(step.percent, lastPercent);
        lastPercent = step.percent;
    }
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2}));
    // Traced: the last step has pos 2 of n 3 at 100 percent, shown one-based as "(3/3)" after the
    // percentage.
    EXPECT_EQ(UploadSubStatus(Progress().back(), true).toStdString(), "[100 %]   (3/3)");
}

TEST_F(Upload, AStopDuringTheSecondPhotoSendsNoThirdAndTellsNoEnd) {
    const QStringList files = {MakeFile("s0.jpg", 100000, 4, kJpeg),
                               // Large, so that the stop comes while it is sent.
                               MakeFile("s1.jpg", 100000000, 5, kJpeg),
                               MakeFile("s2.jpg", 100000, 6, kJpeg)};
    // The user presses stop when the second photo is under way.
    window.onMessage = [this](const Posted& p) {
        // This fires when the first progress for the second file (pos 1) is handled.
        if (p.message == UWM_UPLOAD_PROGRESS && ReadUploadProgress(p.wParam, p.lParam).pos == 1) {
            m_stop = true;
        }
    };
    std::thread worker = StartPhotoUploadThread(Job(PhotoUploadUrl(g_albumIds[0], m_token), files));
    // No end message is expected, so the wait is on the stop flag instead.
    ASSERT_TRUE(testing_support::WaitFor([&] { return m_stop.load(); }));
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_TRUE(window.Of(UWM_PHOTOS_UPLOADED).empty());
    EXPECT_EQ(hub.StoredCopies(Bytes(files[0])), 1);
    // The interrupted file leaves no copy, and the third is never sent.
    EXPECT_EQ(hub.StoredCopies(Bytes(files[1])), 0);
    EXPECT_EQ(hub.StoredCopies(Bytes(files[2])), 0);
    for (const UploadProgress& step : Progress()) {
        EXPECT_LT(step.pos, 2);
    }
    // The stop also leaves the client with no open post.
    EXPECT_FALSE(m_client.IsPostContextActive());
}

TEST_F(Upload, AVideoOfSixtyMegabytesArrivesWithItsTitleAsTyped) {
    // 60u << 20 is 62,914,560 bytes.
    const QString video = MakeFile("v.avi", 60u << 20, 7, kAvi);
    // Sent as typed, "%41" would reach the network as "A".
    const QString title = QStringLiteral("Tom & Jerry = 100% +1 %41");
    const QString description = QStringLiteral("Été: a&b");
    Run(StartVideoUploadThread(
            Job(VideoUploadUrl(title, description, m_token), {video, QStringLiteral("ignored")})),
        UWM_VIDEO_UPLOADED);

    const auto ends = window.Of(UWM_VIDEO_UPLOADED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].lParam, UPLOAD_DONE);
    EXPECT_EQ(hub.StoredCopies(Bytes(video)), 1);
    // The percentage of a file beyond 41 MB only grows, up to 100.
    int last = 0;
    for (const UploadProgress& step : Progress()) {
        EXPECT_GE(step.percent, last);
        EXPECT_LE(step.percent, 100);
        // A single video has no position in a series, so pos is -1 on every step.
        EXPECT_EQ(step.pos, -1);
        last = step.percent;
    }
    EXPECT_EQ(last, 100);
    // With false, the sub-status has no "(n/m)" part.
    EXPECT_EQ(UploadSubStatus(Progress().back(), false).toStdString(), "[100 %]");

    std::ifstream in(hub.Data() / "media.json");
    Json::Value media;
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &media, nullptr));
    EXPECT_NE(media.toStyledString().find("\"title\" : \"Tom & Jerry = 100% +1 %41\""),
              std::string::npos);
    EXPECT_NE(media.toStyledString().find("\"description\" : \"\\u00c9t\\u00e9: a&b\""),
              std::string::npos)
        << media.toStyledString();
}

TEST_F(Upload, AnUploadThatFailsIsToldAsFailedNeverAsShared) {
    const QString photo = MakeFile("f.jpg", 50000, 8, kJpeg);
    const std::string closed = std::to_string(testsupport::FreeLoopbackPort());
    struct Case {
        const char* what;
        QString url;
        // This is the HTTP status the end message carries in wParam; it is 0 where no answer came.
        ui::WPARAM status;
    } cases[] = {
        {"a token the service does not know", PhotoUploadUrl(g_albumIds[0], QStringLiteral("0000")),
         401},
        {"an album of nobody", PhotoUploadUrl(QStringLiteral("999999"), m_token), 404},
        {"no service listening",
         QString::fromStdString("https://127.0.0.1:" + closed + "/1/photos?access_token=x"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.posted.clear();
        // There are two files, yet exactly one end message must come.
        Run(StartPhotoUploadThread(Job(c.url, {photo, photo})), UWM_PHOTOS_UPLOADED);
        const auto ends = window.Of(UWM_PHOTOS_UPLOADED);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].lParam, UPLOAD_FAILED);
        EXPECT_EQ(ends[0].wParam, c.status);
        // Neither copy of the photo reached the media folder.
        EXPECT_EQ(hub.StoredCopies(Bytes(photo)), 0);
    }
}

TEST_F(Upload, AnUploadCutShortByTheServerIsAFailure) {
    testsupport::TempFolder folder;
    const testsupport::TestPki pki = testsupport::MakeTestPki(folder.Path());
    const QString photo = MakeFile("lost.jpg", 20000000, 9, kJpeg);
    int port = 0;
    {
        // A server that answers and hangs up without reading the body.
        testsupport::HttpsTestServer server(pki);
        // The handler never reads the body through its ContentReader; it only sets 500.
        server.Server().Post("/1/photos", [](const httplib::Request&, httplib::Response& res,
                                             const httplib::ContentReader&) { res.status = 500; });
        server.Start();
        port = server.Port();
        setenv("LUMETTA_CA_FILE", pki.caFile.c_str(), 1);
        // Run is inside the block, so the server lives until the worker has ended.
        Run(StartPhotoUploadThread(
                Job(QString::fromStdString("https://127.0.0.1:" + std::to_string(port) +
                                           "/1/photos?access_token=x"),
                    {photo})),
            UWM_PHOTOS_UPLOADED);
    }
    const auto ends = window.Of(UWM_PHOTOS_UPLOADED);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].lParam, UPLOAD_FAILED);
}

}  // namespace
}  // namespace share_test
