// Doubling a 640 x 480 photograph to 1280 x 960: our edge-directed doubler
// on one and on two threads against OpenCV's bicubic and Lanczos resize on
// one thread. After the runs the ratios of the goals are printed. A picture
// of random noise, where no area is smooth, shows our worst case. A photo
// from a 1920 x 1080 camera, the largest frame a webcam commonly gives, is
// doubled on one and on two threads as well: it tells whether the photo
// path gains enough from a second thread to use one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "TestPictures.h"
#include "lumetta/imaging/DoublePicture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

const reference::Picture& Photograph() {
    static const reference::Picture picture = testpictures::Photograph(kWidth, kHeight);
    return picture;
}

const reference::Picture& FullHd() {
    static const reference::Picture picture = testpictures::Photograph(1920, 1080);
    return picture;
}

const reference::Picture& Noise() {
    static const reference::Picture picture = testpictures::Random(kWidth, kHeight, 1);
    return picture;
}

void OurDoubler(benchmark::State& state, int threads, const reference::Picture& source) {
    reference::Picture out = reference::MakePicture(2 * source.width, 2 * source.height);
    for (auto _ : state) {
        const bool ok = DoublePictureInBands(
            source.width, source.height, source.stride, static_cast<int>(source.bytes.size()),
            source.bytes.data(), out.width, out.height, out.stride,
            static_cast<int>(out.bytes.size()), out.bytes.data(), threads);
        if (!ok) {
            state.SkipWithError("DoublePicture failed");
        }
        benchmark::DoNotOptimize(out.bytes.data());
    }
}

void OpenCvResize(benchmark::State& state, int interpolation) {
    cv::setNumThreads(1);
    const reference::Picture& source = Photograph();
    const cv::Mat in(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(source.bytes.data()),
                     source.stride);
    cv::Mat out(2 * kHeight, 2 * kWidth, CV_8UC3);
    for (auto _ : state) {
        cv::resize(in, out, out.size(), 0, 0, interpolation);
        benchmark::DoNotOptimize(out.data);
    }
}

void Register() {
    // Wall-clock time throughout: the two-thread run is judged by it.
    for (auto* b :
         {benchmark::RegisterBenchmark("Doubler/1thread", OurDoubler, 1, Photograph()),
          benchmark::RegisterBenchmark("Doubler/2threads", OurDoubler, 2, Photograph()),
          benchmark::RegisterBenchmark("Doubler/1thread/noise", OurDoubler, 1, Noise()),
          benchmark::RegisterBenchmark("Doubler/1thread/1920x1080", OurDoubler, 1, FullHd()),
          benchmark::RegisterBenchmark("Doubler/2threads/1920x1080", OurDoubler, 2, FullHd()),
          benchmark::RegisterBenchmark("OpenCV/cubic", OpenCvResize, cv::INTER_CUBIC),
          benchmark::RegisterBenchmark("OpenCV/lanczos4", OpenCvResize, cv::INTER_LANCZOS4)}) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
    }
    // Two pictures at once, each on a thread of its own, share nothing: the
    // time per picture is what two threads can gain on this machine at best
    // (cores that share caches or memory bandwidth gain less than half).
    benchmark::RegisterBenchmark("Doubler/1thread/2atonce", OurDoubler, 1, Photograph())
        ->Threads(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
}

// Keeps the wall-clock and CPU time per iteration of every run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                times[run.run_name.function_name] = {run.real_accumulated_time / run.iterations,
                                                     run.cpu_accumulated_time / run.iterations};
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Times> times;
};

// On a machine shared with other work the CPU time of single-threaded runs
// is the steadier measure; runs on several threads are judged by the clock.
void PrintRatio(const RatioReporter& reporter, const std::string& a, const std::string& b, bool cpu,
                const char* goal) {
    const auto x = reporter.times.find(a), y = reporter.times.find(b);
    if (x == reporter.times.end() || y == reporter.times.end()) {
        return;
    }
    const double first = cpu ? x->second.cpu : x->second.real;
    const double second = cpu ? y->second.cpu : y->second.real;
    if (second > 0) {
        std::printf("%-36s %-5s %6.3fx  (%.3f ms / %.3f ms; goal %s)\n", (a + " / " + b).c_str(),
                    cpu ? "cpu" : "clock", first / second, first * 1e3, second * 1e3, goal);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n640x480 -> 1280x960, BGR:\n");
    for (bool cpu : {true, false}) {
        PrintRatio(reporter, "Doubler/1thread", "OpenCV/cubic", cpu, "<= 1.0");
        PrintRatio(reporter, "Doubler/1thread", "OpenCV/lanczos4", cpu, "none");
        PrintRatio(reporter, "Doubler/1thread/noise", "OpenCV/cubic", cpu, "none");
    }
    PrintRatio(reporter, "Doubler/2threads", "Doubler/1thread", false, "<= 0.55");
    std::printf("\n1920x1080 -> 3840x2160, BGR:\n");
    PrintRatio(reporter, "Doubler/2threads/1920x1080", "Doubler/1thread/1920x1080", false,
               "<= 0.55");
    PrintRatio(reporter, "Doubler/1thread/2atonce", "Doubler/1thread", false,
               "none; bound for 2 threads");
    // Two threads only gain with two idle cores; the load tells whether
    // this run had them.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) > 0) {
        std::printf("load average during the runs: %.2f (cores: %u)\n", load[0],
                    std::thread::hardware_concurrency());
    }
    benchmark::Shutdown();
    return 0;
}
