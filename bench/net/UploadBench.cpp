// Uploads a 1 GiB file in 10240-byte steps through the HTTP client, and the
// same file with `curl -F`, to one loopback HTTPS server running in a child
// process; prints both throughputs, their ratio and how much the client's
// resident memory grew during the upload.
//
//   net_upload_bench [size-in-MiB] [rounds]     (defaults: 1024 and 3)

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/support/NoiseFile.h"
#include "lumetta/net/HttpClient.h"
#include "support/https/HttpsTestServer.h"

// Passed to posix_spawnp, so curl starts with this process's environment, including the variable
// that Measure sets before the rounds.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// ---- the server process ----

// Serves POST /upload, counting the bytes of every file part; prints its port
// on stdout and runs until its stdin closes.
int Serve(const std::filesystem::path& folder) {
    // The keys and certificates go into the folder given after --serve; Measure points curl at
    // ca.pem in that same folder, so both processes must use one folder.
    testsupport::TestPki pki = testsupport::MakeTestPki(folder);
    testsupport::HttpsTestServer server(pki);
    // The reply is the last part's name, a colon and the byte count, which Measure compares with
    // "Test:" and the file size, e.g. 1024 MiB gives "Test:1073741824".
    server.Server().Post("/upload", [](const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& reader) {
        size_t bytes = 0;
        std::string name;
        // The first callback sees each part's header and keeps its name; the second gets the data
        // in chunks and only adds up their lengths, so the server keeps no copy of the file.
        reader(
            [&](const httplib::MultipartFormData& part) {
                name = part.name;
                return true;
            },
            [&](const char*, size_t length) {
                bytes += length;
                return true;
            });
        res.set_content(name + ":" + std::to_string(bytes), "text/plain");
        (void)req;
    });
    server.Start();
    // The port goes on its own line and is flushed at once, because the parent reads the pipe byte
    // by byte up to the newline and would wait on a buffered stdout.
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    char c;
    // Blocks until the parent closes its end of the pipe (read returns 0) or read fails; returning
    // then ends the server process.
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// ---- the measuring process ----

long ResidentKiB() {
    // The first two fields of statm are the total size and the resident set, both in pages; with
    // 4096-byte pages each page counts as 4 KiB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuSeconds(usage);
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;  // of the uploading process only
    std::string answer;
    long rssGrowthKiB = 0;
};

Run UploadWithClient(const std::string& url, const std::string& file) {
    Kesto::CHttpClient client;
    client.ClearParam();
    client.AddParam("Test", QString::fromStdString(file));
    client.SetUseUtf8();
    Run run;
    const long before = ResidentKiB();
    long peak = before;
    const double cpuBefore = OwnCpuSeconds();
    const auto start = Clock::now();
    client.StartUpload(QString::fromStdString(url), Kesto::HTTPCLIENT_DEF_REQUEST_FLAGS);
    Kesto::CHttpPostStat stat;
    std::unique_ptr<Kesto::CHttpResponse> response;
    // ContinuePost sends up to 10240 bytes per call and returns null until a response exists, so
    // this loop drives the whole upload.
    for (unsigned step = 0; !(response = client.ContinuePost(10240)); ++step) {
        client.QueryPostStat(stat);
        // Resident size is sampled once in 1024 steps, that is every 10 MiB sent.
        if (step % 1024 == 0)
            peak = std::max(peak, ResidentKiB());
    }
    Kesto::BYTE buffer[10240];
    // Reads at most 10239 bytes into the 10240-byte buffer until ReadContent returns 0, collecting
    // the server's short reply.
    while (Kesto::DWORD n = response->ReadContent(buffer, 10239))
        run.answer.append(reinterpret_cast<char*>(buffer), n);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = OwnCpuSeconds() - cpuBefore;
    // The final sample is taken after the reply is read, so growth counts memory held to the end
    // as well as the peak during the upload.
    run.rssGrowthKiB = std::max(peak, ResidentKiB()) - before;
    return run;
}

Run UploadWithCurl(const std::string& url, const std::string& file, const std::string& caFile) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe");
    std::vector<std::string> args = {"curl", "-sS", "--cacert", caFile, "-F", "Test=@" + file, url};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    Run run;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start curl (scripts/bench installs it)");
    // The parent's copy of the write end must be closed, or read below would never see end of file
    // after curl exits.
    close(out[1]);
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.answer.append(buffer, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 returns curl's own resource use, so cpuSeconds counts curl's CPU time and not this
    // process's.
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = CpuSeconds(usage);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("curl failed");
    return run;
}

int Measure(long mebibytes, int rounds, const char* self) {
    testsupport::TempFolder folder;
    const std::string file = (folder.Path() / "upload.bin").string();
    bench::MakeNoiseFile(file, mebibytes);
    // Shifting by 20 turns MiB into bytes, the count the server reports.
    const std::string expected = "Test:" + std::to_string(mebibytes << 20);

    // The server runs in a child process so that its memory is not counted.
    int toServer[2], fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0)
        throw std::runtime_error("pipe");
    pid_t server = fork();
    if (server == 0) {
        dup2(toServer[0], STDIN_FILENO);
        dup2(fromServer[1], STDOUT_FILENO);
        close(toServer[1]);
        close(fromServer[0]);
        // The child runs this same executable in --serve mode; stdin and stdout are now the two
        // pipes.
        execl(self, self, "--serve", folder.Path().c_str(), nullptr);
        // Reached only if execl fails; _exit leaves without running destructors such as the
        // temporary folder's, which belongs to the parent.
        _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    std::string portText;
    char c;
    while (read(fromServer[0], &c, 1) == 1 && c != '\n')
        portText += c;
    // Empty when the server exited or closed stdout before printing a port.
    if (portText.empty())
        throw std::runtime_error("the server did not start");
    const std::string url = "https://127.0.0.1:" + portText + "/upload";
    const std::string caFile = (folder.Path() / "ca.pem").string();
    setenv("LUMETTA_CA_FILE", caFile.c_str(), 1);

    // Each best value starts far above any real time, so the first round always replaces it.
    double bestClient = 1e30, bestCurl = 1e30, cpuClient = 1e30, cpuCurl = 1e30;
    long growth = 0, laterGrowth = 0;
    bool ok = true;
    for (int round = 1; round <= rounds; ++round) {
        // Both uploads run in each round against the same server and file, so they face the same
        // conditions.
        Run curl = UploadWithCurl(url, file, caFile);
        Run ours = UploadWithClient(url, file);
        // Once any answer differs from the expected one, ok stays false.
        ok = ok && curl.answer == expected && ours.answer == expected;
        bestCurl = std::min(bestCurl, curl.seconds);
        bestClient = std::min(bestClient, ours.seconds);
        cpuCurl = std::min(cpuCurl, curl.cpuSeconds);
        cpuClient = std::min(cpuClient, ours.cpuSeconds);
        growth = std::max(growth, ours.rssGrowthKiB);
        // Round 1 is excluded here, so laterGrowth shows growth once one-time loading is done.
        if (round > 1)
            laterGrowth = std::max(laterGrowth, ours.rssGrowthKiB);
        std::printf(
            "round %d: curl -F %.2f s (cpu %.2f s), client %.2f s (cpu %.2f s), "
            "client resident growth %ld KiB\n",
            round, curl.seconds, curl.cpuSeconds, ours.seconds, ours.cpuSeconds, ours.rssGrowthKiB);
        std::fflush(stdout);
    }
    close(toServer[1]);  // the server ends when its stdin closes
    waitpid(server, nullptr, 0);

    // Dividing times gives client throughput over curl's: curl 2.0 s and client 2.1 s give 0.952,
    // which meets the 0.95 goal.
    const double ratio = bestCurl / bestClient;
    std::printf("upload of %ld MiB in 10240-byte steps, best of %d rounds\n", mebibytes, rounds);
    std::printf("  curl -F : %.0f MiB/s\n", mebibytes / bestCurl);
    std::printf("  client  : %.0f MiB/s\n", mebibytes / bestClient);
    std::printf("  throughput ratio client/curl: %.3f (goal >= 0.95) %s\n", ratio,
                ratio >= 0.95 ? "met" : "NOT met");
    std::printf(
        "  cpu time of the uploading process: curl %.2f s, client %.2f s (curl/client %.3f)\n",
        cpuCurl, cpuClient, cpuCurl / cpuClient);
    std::printf("  resident memory growth: %.1f MiB (goal < 16 MiB) %s\n", growth / 1024.0,
                growth < 16 * 1024 ? "met" : "NOT met");
    std::printf(
        "    (first round, with loading the CA bundle and the MIME database;\n"
        "     later rounds at most %ld KiB)\n",
        laterGrowth);
    if (!ok)
        std::printf("  the server did not receive every byte\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // This form is the server child started by Measure.
        if (argc == 3 && std::string(argv[1]) == "--serve")
            return Serve(argv[2]);
        const long mebibytes = argc > 1 ? std::atol(argv[1]) : 1024;
        const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
        // With SIGPIPE ignored, writing to a closed socket or pipe fails with an error instead of
        // ending the process.
        signal(SIGPIPE, SIG_IGN);
        // /proc/self/exe lets the child exec the very binary that is running, wherever it was
        // started from.
        return Measure(mebibytes, rounds, "/proc/self/exe");
    } catch (const Kesto::httpclientexceptionW& e) {
        std::fprintf(stderr, "client error %u (system %u): %s\n", e.LastError(), e.SystemError(),
                     e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
