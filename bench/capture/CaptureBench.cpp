// Timing goals of the capture engine, on a virtual 640 x 480 camera:
// - a photo (grab, flip, double, JPEG quality 100, file on disk) under 40 ms;
// - the live preview at 14 frames per second under 10 % of one core.
// Pin to one core to compare with the goals: taskset -c 0 build-bench/bench-bin/bench_capture

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "lumetta/capture/VideoCapture.h"
#include "platform/dshow/Devices.h"

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A running 640 x 480 preview painting into a shown widget.
struct Preview {
    Preview() {
        dshow::SetRealDevicesEnabled(false);
        dshow::DeviceRecord camera;
        camera.friendlyName = QStringLiteral("Bench camera");
        camera.devicePath = QStringLiteral("bench#640x480");
        camera.sizes = {{dshow::SubType::I420, 640, 480}};
        dshow::AddVirtualDevice(camera);
        owner.resize(640, 480);
        owner.show();
        QStringList devices;
        capture.GetVideoCaptureDevices(devices);
        running =
            capture.Initialize(&owner, camera.friendlyName, &owner, 480, 640) &&
            capture.StartVideoPreview() &&
            QTest::qWaitFor([this] { return capture.Grabber().grabber->FramesSeen() >= 2; }, 30000);
    }
    ~Preview() {
        capture.StopVideoPreview();
        capture.ReleaseInterfaces();
        dshow::RemoveVirtualDevice(QStringLiteral("bench#640x480"));
    }
    QWidget owner;
    VideoCapture capture;
    bool running = false;
};

void BM_SaveFrameAsJpeg640x480(benchmark::State& state) {
    Preview preview;
    QTemporaryDir folder;
    if (!preview.running) {
        state.SkipWithError("preview did not start");
        return;
    }
    const QString path = folder.filePath(QStringLiteral("photo.jpg"));
    for (auto _ : state) {
        if (!preview.capture.SaveFrameAsJpeg(path)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveFrameAsJpeg640x480)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// CPU of the whole process (camera, conversion, grabber, painting) while the
// event loop paints the preview for five seconds.
void BM_Preview640x480At14Fps(benchmark::State& state) {
    Preview preview;
    if (!preview.running) {
        state.SkipWithError("preview did not start");
        return;
    }
    double cpu = 0;
    double wall = 0;
    int frames = 0;
    for (auto _ : state) {
        const int framesBefore = preview.capture.Grabber().grabber->FramesSeen();
        const double cpuBefore = CpuSeconds();
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(5000);
        wall += timer.elapsed() / 1000.0;
        cpu += CpuSeconds() - cpuBefore;
        frames += preview.capture.Grabber().grabber->FramesSeen() - framesBefore;
    }
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
    state.counters["frames_per_second"] = frames / wall;
}
BENCHMARK(BM_Preview640x480At14Fps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
