// The capture window with a virtual 640 x 480 camera, in a working folder
// holding the shipped documents and pictures:
//   - start to the first live frame painted in the preview area: from the
//     start of main (the first start: GStreamer, the device monitor, the
//     skin) and for later windows of the same process; goal under 700 ms;
//   - a photo: from the end of the shutter sound to the file on disk (the
//     frame grabbed, doubled to 1280 x 960 and written as JPEG); goal under
//     40 ms;
//   - the resident size of the process while previewing, and whether the
//     embedded browser's library is mapped; goal under 120 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "platform/dshow/Sound.h"
#include "platform/dshow/widgets/VideoWindow.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

namespace {

QElapsedTimer g_sinceMain;
std::unique_ptr<QTemporaryDir> g_work;

void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.isDir()) {
            CopyFolder(entry.filePath(), to + '/' + entry.fileName());
        } else {
            QFile::copy(entry.filePath(), to + '/' + entry.fileName());
        }
    }
}

// Turns the event loop until the window's preview has painted a frame.
int WaitForFrames(CLumettaDlg& window, int frames) {
    QElapsedTimer bound;
    bound.start();
    for (;;) {
        const auto* view = window.PreviewArea()->findChild<dshow::VideoWindowWidget*>();
        if (view != nullptr && view->FramesPainted() >= frames) {
            return view->FramesPainted();
        }
        if (bound.elapsed() > 60000) {
            return 0;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    }
}

// Seconds from `timer`'s start to the first painted frame of a new window.
double StartToFirstFrame(const QElapsedTimer& timer) {
    CLumettaDlg window;
    window.show();
    if (WaitForFrames(window, 1) == 0) {
        return -1;
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    window.close();
    return seconds;
}

void BM_ProgramStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = StartToFirstFrame(g_sinceMain);
        if (seconds < 0) {
            state.SkipWithError("no frame was painted");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ProgramStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_WindowStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double seconds = StartToFirstFrame(timer);
        if (seconds < 0) {
            state.SkipWithError("no frame was painted");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_WindowStartToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// Each iteration takes one photo through the photo command; the time is
// from the sound's end to the file's appearance, seen by a thread that looks
// for it without pause (the file appears whole: it is written under another
// name and renamed).
void BM_ShutterEndToPhotoOnDisk(benchmark::State& state) {
    CLumettaDlg window;
    window.m_countdownTickMs = 1;
    window.show();
    if (WaitForFrames(window, 3) == 0) {
        state.SkipWithError("no frame was painted");
        return;
    }
    ui::SetModalHook([](ui::Window& modal) {
        if (dynamic_cast<CPostCaptureDlg*>(&modal) != nullptr) {
            modal.EndDialog(ui::IDOK);
        }
    });
    const QString folder = QDir::homePath() + QStringLiteral("/Pictures/OrlaWebcamPhotos");
    int n = 0;
    for (auto _ : state) {
        const std::filesystem::path photo =
            (folder + QStringLiteral("/OrlaWebcamPicture_%1.jpg").arg(n++, 4, 10, QLatin1Char('0')))
                .toStdString();
        std::atomic<bool> stop{false};
        std::chrono::steady_clock::time_point soundEnded;
        std::chrono::steady_clock::time_point onDisk;
        std::thread watcher;
        window.m_playShutter = [&](const QString& file) {
            dshow::PlaySound(file, true);
            soundEnded = std::chrono::steady_clock::now();
            watcher = std::thread([&] {
                while (!stop && !std::filesystem::exists(photo)) {
                }
                onDisk = std::chrono::steady_clock::now();
            });
        };
        ui::SendCommand(ui::GetDlgItem(&window, CLumettaDlg::IDC_SNAP), ui::BN_CLICKED);
        if (!watcher.joinable()) {
            state.SkipWithError("the photo command took no photo");
            break;
        }
        if (!std::filesystem::exists(photo)) {
            stop = true;
        }
        watcher.join();
        if (stop) {
            state.SkipWithError("no photo on disk");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(onDisk - soundEnded).count());
        // The preview restarts after the review, as for the user.
        QElapsedTimer restart;
        restart.start();
        while (window.HasTimer(CLumettaDlg::kPreviewTimer) && restart.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
        WaitForFrames(window, 3);
    }
    ui::SetModalHook({});
    window.close();
}
BENCHMARK(BM_ShutterEndToPhotoOnDisk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return -1;
}

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Resident size after two seconds of 640 x 480 preview (28 frames).
void BM_ResidentWhilePreviewing(benchmark::State& state) {
    for (auto _ : state) {
        CLumettaDlg window;
        window.show();
        WaitForFrames(window, 28);
        state.counters["resident_MB"] = ResidentMegabytes();
        state.counters["browser_mapped"] = Mapped("libQt6WebEngineCore") ? 1 : 0;
        window.close();
    }
}
BENCHMARK(BM_ResidentWhilePreviewing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    g_sinceMain.start();
    g_work = std::make_unique<QTemporaryDir>();
    CopyFolder(QStringLiteral(LUMETTA_DATA_DIR), g_work->path());
    QDir(g_work->path()).mkpath(QStringLiteral("home"));
    qputenv("HOME", (g_work->path() + QStringLiteral("/home")).toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("LUMETTA_VIRTUAL_DEVICES", "video|Bench Cam|usb#vid_1234&pid_0001#1|640x480");
    QDir::setCurrent(g_work->path());
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_work.reset();
    return 0;
}
