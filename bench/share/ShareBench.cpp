// Sharing against the real socialhub on loopback, in one process that plays
// Lumetta's part:
//   1. Upload clicked in the review window to the album list shown, with the
//      permission already granted: first with the web engine not yet
//      started (its start included), then again with a fresh login
//      (goal: under 1.5 s each);
//   2. a 200 MB video sent by VideoUploadThread and by `curl -F` to the same
//      service in the same run (goal: at least 0.9x curl's throughput);
//   3. the resident memory before the first share and after it.
//
//   share_bench [video-size-in-MB]     (default 200)
// Runs on Qt's offscreen platform (scripts/bench sets it).

#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/share/LoginCache.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "lumetta/share/UploadWorker.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/web/WebBrowser.h"
#include "tools/socialhub/ServiceFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

bool EngineMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("libQt6WebEngineCore") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Runs the event loop until done() holds; false after a minute.
bool Until(const std::function<bool()>& done) {
    const auto start = Clock::now();
    while (!done()) {
        if (Since(start) > 60) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool Load(CXmlStore& store, const QString& folder, const QString& name) {
    const QString copy = folder + QLatin1Char('/') + name;
    return QFile::copy(QStringLiteral(LUMETTA_DATA_DIR "/") + name, copy) &&
           QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner) && store.Load(copy) &&
           (store.BuildCache(), true);
}

// Upload clicked to the album list shown, in a new review window.
double UploadToAlbums(CXmlStore& strings, CXmlStore& settings, QStringList& files) {
    CPostCaptureDlg window(CAPTURE_PHOTO, files, strings, settings, QImage(), nullptr);
    window.m_widthUnit = 12;
    window.m_heightUnit = 9;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return -1;
    }
    auto* albums =
        dynamic_cast<skin::CComboEx*>(ui::GetDlgItem(&window, CPostCaptureDlg::IDC_ALBUMS));
    auto* upload =
        qobject_cast<QAbstractButton*>(ui::GetDlgItem(&window, CPostCaptureDlg::IDC_UPLOAD));
    const auto start = Clock::now();
    QTest::mouseClick(upload, Qt::LeftButton);
    if (!Until([&] { return albums->isVisible() && albums->GetCount() > 0; })) {
        return -1;
    }
    return Since(start);
}

double CurlUpload(const std::string& url, const std::string& file, const std::string& ca) {
    const auto start = Clock::now();
    const std::string command =
        "curl -sS --fail -o /dev/null --cacert '" + ca + "' -F 'Test=@" + file + "' '" + url + "'";
    if (std::system(command.c_str()) != 0) {
        return -1;
    }
    return Since(start);
}

double WorkerUpload(const QString& url, const QString& file) {
    Kesto::CHttpClient client;
    std::atomic<bool> stop{false};
    bool done = false;
    ui::LPARAM outcome = -1;
    struct Ends : QObject {
        bool* done;
        ui::LPARAM* outcome;
        bool event(QEvent* e) override {
            if (e->type() == ui::MessageEvent::EventType()) {
                auto* m = static_cast<ui::MessageEvent*>(e);
                if (m->message == UWM_VIDEO_UPLOADED) {
                    *done = true;
                    *outcome = m->lParam;
                }
                return true;
            }
            return QObject::event(e);
        }
    } ends;
    ends.done = &done;
    ends.outcome = &outcome;
    const auto start = Clock::now();
    std::thread worker = StartVideoUploadThread({&client, url, {file}, &stop, &ends});
    Until([&] { return done; });
    const double seconds = Since(start);
    worker.join();
    return outcome == UPLOAD_DONE ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 200;
    // The engine's sandbox cannot run as root, which the benchmark machines are.
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    web::CWebBrowser::PrepareApplication();
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString work = folder.path();

    shtest::Folder hubFolder;
    const std::filesystem::path data = hubFolder.Path() / "data";
    const std::string email = "bench@example.org";
    shtest::RunTool({"adduser", email, "--data", data.string()}, "bench\n");
    shtest::ServiceProcess service(data);
    for (const char* name : {"LUMETTA_SOCIAL_LOGIN_HOST", "LUMETTA_SOCIAL_WEB_HOST",
                             "LUMETTA_SOCIAL_GRAPH_HOST", "LUMETTA_SOCIAL_VIDEO_HOST"}) {
        setenv(name, service.Host().c_str(), 1);
    }
    setenv("LUMETTA_CA_FILE", service.CaFile().c_str(), 1);
    // The permission is granted before the measured clicks.
    const QString token = QString::fromStdString(shtest::TokenFor(service, email, "bench"));

    CXmlStore strings, settings;
    if (!Load(strings, work, QStringLiteral("LumettaStrings.xml")) ||
        !Load(settings, work, QStringLiteral("LumettaSettings.xml"))) {
        std::fprintf(stderr, "the shipped stores could not be read\n");
        return 1;
    }
    const QString credentials = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");
    settings.SetValue(credentials, QStringLiteral("FBUserName"), QString::fromStdString(email));
    settings.SetValue(credentials, QStringLiteral("FBPassword"), QStringLiteral("bench"), true);
    QStringList files = {work + QStringLiteral("/photo.jpg")};
    shtest::WriteFile(files[0].toStdString(), shtest::RandomBytes(100000, 1));
    ui::SetDialogResponder([](const ui::DialogRequest&) { return QVariant(ui::IDOK); });

    const long before = ResidentKiB();
    const bool mappedBefore = EngineMapped();
    const double first = UploadToAlbums(strings, settings, files);
    CacheLogin({}, {}, {});  // a new login, with the engine running
    const double second = UploadToAlbums(strings, settings, files);
    const long after = ResidentKiB();

    const std::string video = (hubFolder.Path() / "video.avi").string();
    shtest::WriteFile(video, shtest::RandomBytes(static_cast<size_t>(megabytes) * 1000000, 2,
                                                 std::string("RIFF\0\0\0\0AVI LIST", 16)));
    const QString url = VideoUploadUrl(QStringLiteral("bench"), QStringLiteral("200 MB"), token);
    // Alternated, best of three each: the machine's other work varies more
    // than either upload does.
    double curl = 1e9, worker = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double byCurl = CurlUpload(url.toStdString(), video, service.CaFile().string());
        const double byWorker = WorkerUpload(url, QString::fromStdString(video));
        curl = byCurl > 0 ? std::min(curl, byCurl) : -1;
        worker = byWorker > 0 ? std::min(worker, byWorker) : -1;
    }

    const double mb = static_cast<double>(megabytes);
    std::printf("Upload to album list (permission granted, goal < 1.5 s)\n");
    std::printf("  first, web engine started on the way: %6.2f s\n", first);
    std::printf("  again, new login, engine running    : %6.2f s\n", second);
    std::printf("Video of %ld MB to socialhub, best of 3 (goal: worker >= 0.9x curl)\n", megabytes);
    std::printf("  curl -F          : %7.1f MB/s\n", mb / curl);
    std::printf("  VideoUploadThread: %7.1f MB/s  (%.2fx curl)\n", mb / worker, curl / worker);
    std::printf("Resident memory\n");
    std::printf("  before the first share: %ld KiB (web engine mapped: %s)\n", before,
                mappedBefore ? "yes" : "no");
    std::printf("  after the first share : %ld KiB (web engine mapped: %s)\n", after,
                EngineMapped() ? "yes" : "no");
    const bool ok = first > 0 && first < 1.5 && second > 0 && second < 1.5 && curl > 0 &&
                    worker > 0 && curl / worker >= 0.9 && !mappedBefore;
    std::printf("  %s\n", ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
