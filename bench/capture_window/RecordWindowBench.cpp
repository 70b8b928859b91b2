// Recording from the capture window: a virtual 1280 x 720 camera with a
// microphone, the record button pressed, 20 seconds recorded to AVI (Motion
// JPEG, PCM) or WMV (WMV2, WMA2), the button pressed again. Side by side, in
// the same run, gst-launch-1.0 makes the same recording with the same elements
// (camera, microphone and recording chains with their settings) in a process
// of its own. Goals: no frame lost; the window's process within 1.2 times the
// CPU of gst-launch-1.0.
//
// The window's engine asks the camera for VideoCapture::kFrameRate (14)
// frames a second, for the preview and the recording alike: /14 is what the
// window records. /30 sets the camera's format to 30 frames a second through
// the engine just before the button is pressed, the rate a 30 fps recording
// would run at.
//
// Reported per format and rate:
//   window_cpu_percent   CPU of the whole process (recording, preview painted
//                        in the window, virtual devices) from the press to
//                        20 s of recording, in percent of one core;
//   gst_cpu_percent      the same of gst-launch-1.0 recording alone, from its
//                        start to its exit, over 20 s;
//   gst_preview_cpu_percent  gst-launch-1.0 with the preview's branch added
//                        (scaling to the window's preview area, conversion
//                        to the renderer's format; all it cannot do is paint);
//   cpu_ratio, cpu_ratio_with_preview  the window's CPU over those;
//   frames_expected, frames_in_file, frames_lost  the window's recording,
//                        against its running time at the stop;
//   gst_frames_lost      the reference's, against the frames its camera made;
//   same_elements        1 when the window's recording graph holds exactly the
//                        reference's elements (with the preview), else 0 and
//                        the difference on stderr;
//   load_average         of the machine, the minute before the end.
//   build-bench/bench-bin/capture_window_bench --benchmark_filter=Record

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gst/gst.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/capture/BenchSupport.h"
#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/store/XmlStore.h"
#include "platform/dshow/Devices.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "tests/platform/dshow/MediaCheck.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kSeconds = 20.0;
const QString kCameraName = QStringLiteral("Bench HD Cam");
const QString kMicrophoneName = QStringLiteral("Bench HD Mic");

// The virtual microphone's buffers: audiotestsrc's default of 1024 samples at
// 44.1 kHz.
constexpr double kAudioBufferSeconds = 1024.0 / 44100.0;

// Runs the event loop until `done` (looked at every 20 ms) or the bound. The
// loop sleeps in between: a loop that spins would itself be the CPU measured.
template <typename Done>
bool Await(Done done, int boundMs = 60000) {
    QElapsedTimer bound;
    bound.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || bound.elapsed() > boundMs) {
            loop.quit();
        }
    });
    // Seldom enough that the bench's own looking costs next to nothing of the
    // process's CPU.
    look.start(100);
    if (!done()) {
        loop.exec();
    }
    return done();
}

double RunningSeconds(CLumettaDlg& window) {
    const auto& graph = window.Engine().Graph();
    return graph ? testing_support::RunningSeconds(graph->Pipeline()) : 0;
}

// Factory names of every element inside `bin`, at any depth, sorted.
std::vector<std::string> ElementNames(GstBin* bin) {
    std::vector<std::string> names;
    GstIterator* iterator = gst_bin_iterate_recurse(bin);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        // The engine keeps each filter's elements in a bin of its own.
        GstElementFactory* factory = gst_element_get_factory(element);
        if (!GST_IS_BIN(element) && factory != nullptr) {
            names.emplace_back(GST_OBJECT_NAME(factory));
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
    std::sort(names.begin(), names.end());
    return names;
}

// The recording the window makes, as a gst-launch-1.0 description: the
// virtual camera and microphone, the queues, converters, encoders, caps and
// multiplexer the engine puts in its graph, with their settings. The sources
// stop by themselves after `seconds`, so that the file ends as a stopped
// recording does, with end-of-stream.
// `preview`, when not empty, adds the preview's branch scaling the picture to
// the window's size.
std::string ReferencePipeline(bool avi, int fps, double seconds, const QString& file,
                              QSize preview) {
    const int frames = static_cast<int>(std::lround(seconds * fps));
    const int audioBuffers = static_cast<int>(std::ceil(seconds / kAudioBufferSeconds));
    const std::string queue =
        "queue max-size-buffers=0 max-size-bytes=0 max-size-time=" + std::to_string(3 * GST_SECOND);
    std::string text =
        "videotestsrc is-live=true horizontal-speed=4 num-buffers=" + std::to_string(frames) +
        " ! video/x-raw,format=I420,width=" + std::to_string(kWidth) +
        ",height=" + std::to_string(kHeight) + ",framerate=" + std::to_string(fps) +
        "/1 ! videobalance ! tee name=camera "
        "audiotestsrc is-live=true volume=0.2 num-buffers=" +
        std::to_string(audioBuffers) + " ! audioconvert ! tee name=microphone ";
    // The engine puts every encoded stream on a timeline from zero with a pad
    // probe (an encoder may move its output far from zero, and asfmux then
    // writes packets no player reads); identity does the same here.
    const std::string restamp = " ! identity single-segment=true";
    if (avi) {
        text +=
            "avimux name=mux bigfile=true ! filesink async=false location=" + file.toStdString() +
            " camera. ! " + queue + " ! videoconvert ! jpegenc" + restamp +
            " ! mux.video_0 microphone. ! " + queue +
            " ! audioconvert ! audioresample ! "
            "capsfilter caps=\"audio/x-raw,format=S16LE,layout=interleaved,rate=44100,"
            "channels=2\"" +
            restamp + " ! mux.audio_0";
    } else {
        text += "asfmux name=mux ! filesink async=false location=" + file.toStdString() +
                " camera. ! " + queue + " ! videoconvert ! avenc_wmv2 bitrate=2000000" + restamp +
                " ! mux.video_0 microphone. ! " + queue +
                " ! audioconvert ! audioresample ! avenc_wmav2 bitrate=128000" + restamp +
                " ! mux.audio_0";
    }
    if (!preview.isEmpty()) {
        // The renderer takes each frame as it comes; here nothing takes them,
        // and an appsink waiting for that would hold the end back forever.
        text +=
            " camera. ! queue ! videoscale add-borders=false ! capsfilter "
            "caps=\"video/x-raw,width=" +
            std::to_string(preview.width()) + ",height=" + std::to_string(preview.height()) +
            "\" ! videoconvert ! appsink caps=\"video/x-raw,format=BGRx\" sync=true "
            "max-buffers=1 drop=true wait-on-eos=false";
    }
    return text;
}

// Whether the window's running graph holds the reference's elements; the
// difference goes to stderr.
bool SameElements(GstElement* pipeline, const std::string& reference) {
    GError* error = nullptr;
    GstElement* parsed = gst_parse_launch(reference.c_str(), &error);
    if (parsed == nullptr || error != nullptr) {
        std::cerr << "reference does not parse: " << (error ? error->message : "") << '\n';
        g_clear_error(&error);
        if (parsed != nullptr) {
            gst_object_unref(parsed);
        }
        return false;
    }
    std::vector<std::string> theirs = ElementNames(GST_BIN(parsed));
    gst_object_unref(parsed);
    // The engine's probes in place of identity are no elements.
    std::erase(theirs, std::string("identity"));
    const std::vector<std::string> ours = ElementNames(GST_BIN(pipeline));
    if (ours == theirs) {
        return true;
    }
    std::vector<std::string> onlyOurs;
    std::vector<std::string> onlyTheirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                        std::back_inserter(onlyOurs));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                        std::back_inserter(onlyTheirs));
    std::cerr << "elements only in the window's graph:";
    for (const std::string& name : onlyOurs) {
        std::cerr << ' ' << name;
    }
    std::cerr << "\nelements only in the reference:";
    for (const std::string& name : onlyTheirs) {
        std::cerr << ' ' << name;
    }
    std::cerr << '\n';
    return false;
}

struct ChildRun {
    bool ok = false;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

// Runs gst-launch-1.0 on the description to its end; its CPU from its own
// rusage.
ChildRun RunGstLaunch(const std::string& description) {
    ChildRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // gst-launch-1.0 takes the description word by word, as a shell would
    // split it (one argument is one word to it); no word holds a space.
    std::vector<std::string> words = {"gst-launch-1.0", "-q"};
    std::istringstream text(description);
    for (std::string word; text >> word;) {
        words.push_back(word);
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    QElapsedTimer wall;
    wall.start();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << "gst-launch-1.0 did not start: " << std::strerror(spawned) << '\n';
        return run;
    }
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = wait4(pid, &status, WNOHANG, &usage)) == 0) {
        if (wall.elapsed() > static_cast<qint64>(kSeconds * 1000) + 60000) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::cerr << "gst-launch-1.0 did not end\n";
            return run;
        }
        usleep(20000);
    }
    run.wallSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok) {
        std::cerr << "gst-launch-1.0 failed on: " << description << '\n';
    }
    return run;
}

// The window with the bench camera selected, the format chosen, its preview
// running.
std::unique_ptr<CLumettaDlg> OpenWindow(bool avi) {
    // The window picks its camera when it is made: the settings come first.
    CXmlStore settings;
    if (!settings.Load(QStringLiteral("LumettaSettings.xml"))) {
        return nullptr;
    }
    settings.SetValue(kRecordVideoSection, QStringLiteral("VideoFormat"),
                      avi ? QStringLiteral("avi") : QStringLiteral("wmv"));
    settings.SetValue(kRecordVideoSection, QStringLiteral("Video_PreSet"), QStringLiteral("0"));
    settings.SetValue(kCurrentDeviceSection, QStringLiteral("Webcam_Name"), kCameraName);
    settings.SetValue(kCurrentDeviceSection, QStringLiteral("Audiodevice_Name"), kMicrophoneName);
    auto window = std::make_unique<CLumettaDlg>();
    window->show();
    if (!Await([&] {
            return window->IsPreviewOn() && !window->HasTimer(CLumettaDlg::kPreviewTimer);
        })) {
        return nullptr;
    }
    return window;
}

void BM_RecordFromWindow(benchmark::State& state) {
    const bool avi = state.range(0) == 0;
    const int fps = static_cast<int>(state.range(1));
    dshow::SetRealDevicesEnabled(false);
    dshow::DeviceRecord camera;
    camera.friendlyName = kCameraName;
    camera.devicePath = QStringLiteral("usb#vid_1234&pid_0720#1");
    camera.sizes = {{dshow::SubType::I420, kWidth, kHeight}};
    dshow::AddVirtualDevice(camera);
    dshow::DeviceRecord microphone;
    microphone.category = dshow::DeviceCategory::AudioInput;
    microphone.friendlyName = kMicrophoneName;
    microphone.devicePath = QStringLiteral("usb#vid_1234&pid_0720#2");
    dshow::AddVirtualDevice(microphone);
    // The review that the stop opens is closed at once.
    ui::SetModalHook([](ui::Window& modal) {
        modal.EndDialog(dynamic_cast<CPostCaptureDlg*>(&modal) != nullptr ? ui::IDOK
                                                                          : ui::IDCANCEL);
    });
    QTemporaryDir references;

    for (auto _ : state) {
        std::unique_ptr<CLumettaDlg> window = OpenWindow(avi);
        if (window == nullptr || window->DeviceListText() != kCameraName) {
            state.SkipWithError("the window shows no preview of the bench camera");
            break;
        }
        if (fps != VideoCapture::kFrameRate) {
            // The camera's format is set while its graph stands still.
            window->Engine().StopVideoPreview();
            const auto& config = window->Engine().StreamConfig();
            dshow::AM_MEDIA_TYPE format;
            if (config == nullptr || config->GetFormat(format) != dshow::S_OK) {
                state.SkipWithError("the camera has no format to set");
                break;
            }
            format.video.AvgTimePerFrame = 10000000 / fps;
            if (config->SetFormat(format) != dshow::S_OK) {
                state.SkipWithError("the camera took no other rate");
                break;
            }
        }
        const double cpuBefore = bench::CpuSeconds();
        ui::SendCommand(ui::GetDlgItem(window.get(), CLumettaDlg::IDC_RECORD), ui::BN_CLICKED);
        if (!window->IsRecording()) {
            state.SkipWithError("the record button started no recording");
            break;
        }
        if (!Await([&] { return RunningSeconds(*window) >= kSeconds; })) {
            state.SkipWithError("the recording stopped running");
            break;
        }
        const double cpu = bench::CpuSeconds() - cpuBefore;
        const double span = RunningSeconds(*window);
        const QSize preview = window->PreviewArea()->size();
        const bool same = SameElements(window->Engine().Graph()->Pipeline(),
                                       ReferencePipeline(avi, fps, kSeconds, "x", preview));
        const QString file = window->RecordFile();
        ui::SendCommand(ui::GetDlgItem(window.get(), CLumettaDlg::IDC_RECORD), ui::BN_CLICKED);
        window->close();
        window.reset();
        const testing_support::MediaSummary ours = testing_support::Discover(file);
        QFile::remove(file);

        const QString referenceFile =
            references.filePath(avi ? QStringLiteral("r.avi") : QStringLiteral("r.wmv"));
        const ChildRun bare =
            RunGstLaunch(ReferencePipeline(avi, fps, kSeconds, referenceFile, QSize()));
        const testing_support::MediaSummary theirs = testing_support::Discover(referenceFile);
        const ChildRun withPreview =
            RunGstLaunch(ReferencePipeline(avi, fps, kSeconds, referenceFile, preview));
        if (!bare.ok || !withPreview.ok) {
            state.SkipWithError("gst-launch-1.0 failed");
            break;
        }

        const double expected = std::floor(span * fps);
        const double windowPercent = 100.0 * cpu / span;
        const double gstPercent = 100.0 * bare.cpuSeconds / kSeconds;
        const double gstPreviewPercent = 100.0 * withPreview.cpuSeconds / kSeconds;
        state.counters["frames_expected"] = expected;
        state.counters["frames_in_file"] = ours.videoFrames;
        state.counters["frames_lost"] = std::max(0.0, expected - ours.videoFrames);
        state.counters["seconds_in_file"] = ours.seconds;
        state.counters["gst_frames_lost"] =
            std::max(0.0, std::lround(kSeconds * fps) - static_cast<double>(theirs.videoFrames));
        state.counters["window_cpu_percent"] = windowPercent;
        state.counters["gst_cpu_percent"] = gstPercent;
        state.counters["gst_preview_cpu_percent"] = gstPreviewPercent;
        state.counters["cpu_ratio"] = windowPercent / gstPercent;
        state.counters["cpu_ratio_with_preview"] = windowPercent / gstPreviewPercent;
        state.counters["same_elements"] = same ? 1 : 0;
        double load[1] = {0};
        getloadavg(load, 1);
        state.counters["load_average"] = load[0];
    }
    ui::SetModalHook({});
    dshow::RemoveVirtualDevice(camera.devicePath);
    dshow::RemoveVirtualDevice(microphone.devicePath);
}

// wmv: 0 records AVI, 1 WMV; fps: frames a second asked of the camera.
BENCHMARK(BM_RecordFromWindow)
    ->ArgNames({"wmv", "fps"})
    ->Args({0, VideoCapture::kFrameRate})
    ->Args({1, VideoCapture::kFrameRate})
    ->Args({0, 30})
    ->Args({1, 30})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
