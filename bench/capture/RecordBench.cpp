// Timing goal of the recording graphs: a virtual 1280 x 720 camera at 30 frames
// per second with a microphone, recorded for 20 seconds to AVI (Motion JPEG,
// PCM) and to WMV (WMV2, WMA2), in real time with no frame lost on two cores.
// Reported: frames the file should hold and does hold, the difference
// (dropped), and the process's CPU (virtual camera and tone included) in
// percent of one core.
//   build-bench/bench-bin/bench_capture --benchmark_filter=Record

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "bench/capture/BenchSupport.h"
#include "lumetta/capture/VideoCapture.h"
#include "platform/dshow/Devices.h"
#include "tests/platform/dshow/MediaCheck.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kSeconds = 20.0;
constexpr dshow::REFERENCE_TIME k30Fps = 333333;

double RunningSeconds(const VideoCapture& capture) {
    return capture.Graph() ? testing_support::RunningSeconds(capture.Graph()->Pipeline()) : 0;
}

void Record(benchmark::State& state, int code, const char* extension) {
    dshow::SetRealDevicesEnabled(false);
    dshow::DeviceRecord camera;
    camera.friendlyName = QStringLiteral("Bench camera");
    camera.devicePath = QStringLiteral("bench#720p");
    camera.sizes = {{dshow::SubType::I420, kWidth, kHeight}};
    dshow::AddVirtualDevice(camera);
    dshow::DeviceRecord microphone;
    microphone.category = dshow::DeviceCategory::AudioInput;
    microphone.friendlyName = QStringLiteral("Bench microphone");
    microphone.devicePath = QStringLiteral("bench#mic");
    dshow::AddVirtualDevice(microphone);

    QTemporaryDir folder;
    QWidget owner;
    owner.resize(640, 360);
    owner.show();
    double cpu = 0;
    double span = 0;
    QString file = folder.filePath(QStringLiteral("bench.") + QLatin1String(extension));
    for (auto _ : state) {
        VideoCapture capture;
        QStringList devices;
        capture.GetVideoCaptureDevices(devices);
        if (!capture.Initialize(&owner, camera.friendlyName, &owner, kHeight, kWidth)) {
            state.SkipWithError("camera did not open");
            break;
        }
        // The preview runs at its own 14 frames a second; recording here asks
        // the camera for 30.
        dshow::AM_MEDIA_TYPE format;
        capture.StreamConfig()->GetFormat(format);
        format.video.AvgTimePerFrame = k30Fps;
        capture.StreamConfig()->SetFormat(format);
        const double cpuBefore = bench::CpuSeconds();
        if (!capture.StartCapture(file, microphone.friendlyName, code)) {
            state.SkipWithError("recording did not start");
            break;
        }
        if (!QTest::qWaitFor([&] { return RunningSeconds(capture) >= kSeconds; }, 60000)) {
            state.SkipWithError("the graph stopped running");
        }
        span = RunningSeconds(capture);
        capture.StopVideoPreview();
        cpu = bench::CpuSeconds() - cpuBefore;
        capture.ReleaseInterfaces();
    }
    const testing_support::MediaSummary summary = testing_support::Discover(file);
    const double expected = std::floor(span * 30.0);
    state.counters["seconds_recorded"] = span;
    state.counters["seconds_in_file"] = summary.seconds;
    state.counters["frames_expected"] = expected;
    state.counters["frames_in_file"] = summary.videoFrames;
    state.counters["frames_dropped"] = std::max(0.0, expected - summary.videoFrames);
    state.counters["cpu_percent_of_one_core"] = span > 0 ? 100.0 * cpu / span : 0;
    dshow::RemoveVirtualDevice(camera.devicePath);
    dshow::RemoveVirtualDevice(microphone.devicePath);
}

void BM_RecordAvi720p30(benchmark::State& state) {
    Record(state, 0, "avi");
}
BENCHMARK(BM_RecordAvi720p30)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

void BM_RecordWmv720p30(benchmark::State& state) {
    Record(state, 2, "wmv");
}
BENCHMARK(BM_RecordWmv720p30)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
