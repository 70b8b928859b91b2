#include "platform/dshow/SignalStop.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/dshow/FilterGraph.h"

namespace dshow {

namespace {

constexpr auto kFinishWait = std::chrono::seconds(10);
constexpr int kSignals[] = {SIGTERM, SIGINT};

// The handler only writes the signal number here; the watcher does the work
// outside signal context.
int signalPipe[2] = {-1, -1};

void OnSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = saved;
}

void Watch() {
    unsigned char byte = 0;
    while (read(signalPipe[0], &byte, 1) != 1) {
        if (errno != EINTR) {
            return;
        }
    }
    FilterGraph::FinishAllRecordings(kFinishWait);
    // End as the signal would have without us, with the same exit status.
    signal(byte, SIG_DFL);
    raise(byte);
}

}  // namespace

bool InstallRecordingSignalHandlers() {
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] {
        if (pipe2(signalPipe, O_CLOEXEC) != 0) {
            return;
        }
        std::thread(Watch).detach();
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = true;
        for (int number : kSignals) {
            installed = sigaction(number, &action, nullptr) == 0 && installed;
        }
    });
    return installed;
}

}  // namespace dshow
