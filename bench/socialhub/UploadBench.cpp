// A 1 GiB upload to socialhub by `curl -F` and by the program's own HTTP
// client (10240-byte steps), beside the same two uploads to the plain
// cpp-httplib test server, which only counts the bytes. Prints each
// throughput, the ratios to `curl -F` to the test server and, for the client,
// to the client's own upload to the test server (what the service costs it),
// and socialhub's peak resident memory during each upload (it must stream the
// body to disk).
//
//   socialhub_upload_bench [size-in-MiB]     (default 1024)

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/NoiseFile.h"
#include "lumetta/net/HttpClient.h"
#include "support/https/HttpsTestServer.h"

// Lets Spawn pass this process's environment, including any LUMETTA_CA_FILE set here, to each
// child.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Starts a program found through PATH. A descriptor of -1 leaves stdin or stdout inherited. It
// throws if the program cannot be started, and the caller must waitpid the returned pid.
pid_t Spawn(const std::vector<std::string>& args, int stdinFd, int stdoutFd) {
    std::vector<char*> argv;
    // posix_spawnp needs mutable char*, so the arguments are copied. The copy outlives the call.
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    }
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    }
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Reads one byte at a time, so nothing after the newline is taken from the pipe. It also stops at
// end of file and returns whatever was read, which is empty if the child closed its output first.
std::string FirstLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') {
        line += c;
    }
    return line;
}

// Returns the VmRSS figure from /proc/<pid>/status. stol skips the whitespace after the colon and
// stops at " kB", so "VmRSS:   12345 kB" gives 12345. It returns 0 if the file or the line is
// missing.
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

// Samples a process's resident memory until stopped; keeps the peak.
class PeakSampler {
public:
    // The thread starts inside the initializer list. m_stop and m_peak are declared before
    // m_thread, so they are initialized before the thread first reads them.
    explicit PeakSampler(pid_t pid)
        : m_thread([this, pid] {
              while (!m_stop) {
                  m_peak = std::max(m_peak.load(), ResidentKiB(pid));
                  // Sampling every 20 ms can miss a peak that rises and falls between two samples.
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    // Must be called exactly once before the sampler is destroyed, because a std::thread that is
    // still joinable calls std::terminate when it is destroyed.
    long Stop() {
        m_stop = true;
        m_thread.join();
        return m_peak;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peak{0};
    std::thread m_thread;
};

// libcurl's body callback. Returning size * count tells libcurl that every byte was accepted.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The same for header lines, kept apart so Fetch can return the body and headers separately.
size_t CollectHeaders(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One request with libcurl; returns the body, headers into headers.
std::string Fetch(const std::string& url, const std::string& ca, const std::string& body,
                  const std::string& cookie, std::string* headers) {
    // Sends a GET, or a POST when body is non-empty, trusting only the given CA. The response body
    // and headers are gathered into strings.
    CURL* curl = curl_easy_init();
    std::string out, head;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeaders);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
    if (!body.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    }
    if (!cookie.empty()) {
        curl_easy_setopt(curl, CURLOPT_COOKIE, cookie.c_str());
    }
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (headers) {
        *headers = head;
    }
    return out;
}

// end is a set of characters and the cut is at the first of any of them. For example,
// Between("a=1;b", "a=", ";") gives "1". If no end character follows, the rest of text is
// returned. If start is missing, the result is empty.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
    size_t at = text.find(start);
    if (at == std::string::npos) {
        return {};
    }
    at += start.size();
    return text.substr(at, text.find_first_of(end, at) - at);
}

// Logs in, allows the application and returns a token.
std::string Token(const std::string& base, const std::string& ca) {
    std::string headers;
    Fetch(base + "/login.php?login_attempt=1", ca, "email=bench@example.org&pass=bench", "",
          &headers);
    // Keeps only the session cookie's value, up to its ';'.
    const std::string cookie = "sh_session=" + Between(headers, "sh_session=", ";");
    const std::string success = base + "/connect/login_success.html";
    // The consent page is fetched with the session cookie because its form_key field is needed by
    // the decide request.
    const std::string page =
        Fetch(base + "/dialog/oauth?client_id=507193884216350&redirect_uri=" + success +
                  "&&scope=user_photos&response_type=token",
              ca, "", cookie, nullptr);
    Fetch(base + "/dialog/oauth/decide", ca,
          "form_key=" + Between(page, "name=\"form_key\" value=\"", "\"") +
              "&client_id=507193884216350&redirect_uri=" + success + "&decision=allow",
          cookie, &headers);
    // The redirect in the decide response's headers carries the token, which ends at the next '&'.
    return Between(headers, "access_token=", "&");
}

// Times the whole curl process, start-up included, and discards its output. --fail turns an HTTP
// error into a non-zero exit, which throws here. The message cuts the URL at '?' so the token is
// not printed.
double CurlUpload(const std::string& url, const std::string& file, const std::string& ca) {
    const auto start = Clock::now();
    int devnull = ::open("/dev/null", O_WRONLY);
    pid_t pid =
        Spawn({"curl", "-sS", "--fail", "--cacert", ca, "-F", "Test=@" + file, url}, -1, devnull);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(devnull);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("curl failed for " + url.substr(0, url.find('?')));
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ClientUpload(const std::string& url, const std::string& file) {
    Kesto::CHttpClient client;
    client.ClearParam();
    client.AddParam("Test", QString::fromStdString(file));
    client.SetUseUtf8();
    // The clock starts after the client is set up. ContinuePost sends up to 10240 bytes per call
    // and returns null until a response arrives.
    const auto start = Clock::now();
    client.StartUpload(QString::fromStdString(url), Kesto::HTTPCLIENT_DEF_REQUEST_FLAGS);
    std::unique_ptr<Kesto::CHttpResponse> response;
    Kesto::CHttpPostStat stat;
    while (!(response = client.ContinuePost(10240))) {
        client.QueryPostStat(stat);
    }
    if (response->GetStatus() != 200) {
        throw std::runtime_error("the client's upload was refused");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Five rounds, so the median is the third value after sorting.
constexpr int kRounds = 5;

// Takes its argument by value so sorting leaves the caller's vector alone. An even count would
// give the upper of the two middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The size in MiB comes from argv[1]. atol gives 0 for anything that is not a number.
    const long mebibytes = argc > 1 ? std::atol(argv[1]) : 1024;
    testsupport::TempFolder folder;
    const std::string file = (folder.Path() / "upload.bin").string();
    bench::MakeNoiseFile(file, mebibytes);

    // The reference: cpp-httplib's test server counting the bytes.
    testsupport::TestPki pki = testsupport::MakeTestPki(folder.Path());
    testsupport::HttpsTestServer reference(pki);
    // Accepts every multipart part header and only counts content bytes, so the test server stores
    // nothing. It replies with the count.
    reference.Server().Post("/upload", [](const httplib::Request&, httplib::Response& res,
                                          const httplib::ContentReader& reader) {
        size_t bytes = 0;
        reader([](const httplib::MultipartFormData&) { return true; },
               [&](const char*, size_t n) {
                   bytes += n;
                   return true;
               });
        res.set_content(std::to_string(bytes), "text/plain");
    });
    reference.Start();

    // socialhub in its own process, with one account.
    const std::string data = (folder.Path() / "data").string();
    // The in pipe feeds adduser its input line. The out pipe carries serve's stdout back so its
    // first line can be read.
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
        return 1;
    }
    // The line is written and the write end closed before adduser starts, so it reads the line and
    // then sees end of file.
    if (write(in[1], "bench\n", 6) != 6) {
        return 1;
    }
    close(in[1]);
    int status = 0;
    // Waiting for adduser to finish means the account exists before serve starts.
    waitpid(Spawn({SOCIALHUB_PROGRAM, "adduser", "bench@example.org", "--data", data}, in[0], -1),
            &status, 0);
    close(in[0]);
    pid_t hub =
        Spawn({SOCIALHUB_PROGRAM, "serve", "--data", data, "--listen", "127.0.0.1:0"}, -1, out[1]);
    // Closing this process's write end lets FirstLine see end of file if the hub exits without
    // printing.
    close(out[1]);
    const std::string line = FirstLine(out[0]);
    const std::string base = "https://127.0.0.1:" + Between(line, "127.0.0.1:", "/");
    const std::string ca = data + "/certs/ca.pem";
    // The loop later switches this variable between the two CA files before each client upload,
    // matching the server that upload goes to.
    setenv("LUMETTA_CA_FILE", ca.c_str(), 1);
    const std::string token = Token(base, ca);
    std::string albums = Fetch(base + "/me/albums?access_token=" + token, ca, "", "", nullptr);
    // Uses the id of the first album in the JSON list.
    const std::string photos =
        base + "/" + Between(albums, "\"id\":\"", "\"") + "/photos?access_token=" + token;
    const std::string videos =
        base + "/me/videos?title=bench&description=1%20GiB&access_token=" + token;

    const double mib = static_cast<double>(mebibytes);
    const std::string referenceCa = pki.caFile.string();
    long curlPeak = 0;
    long clientPeak = 0;
    // The four uploads in turn, kRounds times, so that a busy moment of the
    // machine falls on one round of each rather than on one sender; each
    // figure is the median of its rounds, each peak the highest.
    std::vector<double> rounds[4];
    for (int round = 0; round < kRounds; ++round) {
        rounds[0].push_back(CurlUpload(reference.Url("/upload"), file, referenceCa));
        setenv("LUMETTA_CA_FILE", referenceCa.c_str(), 1);
        rounds[1].push_back(ClientUpload(reference.Url("/upload"), file));
        setenv("LUMETTA_CA_FILE", ca.c_str(), 1);
        // Only the uploads to the hub are sampled, since only its memory is checked.
        PeakSampler curlSampler(hub);
        rounds[2].push_back(CurlUpload(photos, file, ca));
        curlPeak = std::max(curlPeak, curlSampler.Stop());
        PeakSampler clientSampler(hub);
        rounds[3].push_back(ClientUpload(videos, file));
        clientPeak = std::max(clientPeak, clientSampler.Stop());
    }
    const double toReference = Median(rounds[0]);
    const double clientToReference = Median(rounds[1]);
    const double curlToHub = Median(rounds[2]);
    const double clientToHub = Median(rounds[3]);

    std::printf("upload of %ld MiB, median of %d rounds\n", mebibytes, kRounds);
    std::printf("  curl -F  -> test server : %7.1f MiB/s\n", mib / toReference);
    std::printf("  curl -F  -> socialhub   : %7.1f MiB/s  (%.2fx)  socialhub peak RSS %ld KiB\n",
                mib / curlToHub, toReference / curlToHub, curlPeak);
    std::printf("  client   -> test server : %7.1f MiB/s  (%.2fx)\n", mib / clientToReference,
                toReference / clientToReference);
    std::printf(
        "  client   -> socialhub   : %7.1f MiB/s  (%.2fx; %.2fx of the client to the test "
        "server)  socialhub peak RSS %ld KiB\n",
        mib / clientToHub, toReference / clientToHub, clientToReference / clientToHub, clientPeak);
    // Ratios of times, so 0.9 means at most about 11% slower. For example, 10 s to the test server
    // against 11 s to the hub gives 0.91 and passes, while 11.2 s gives 0.89 and misses. 64 * 1024
    // KiB is the 65536 KiB printed below.
    const bool ok = toReference / curlToHub >= 0.9 && toReference / clientToHub >= 0.9 &&
                    curlPeak < 64 * 1024 && clientPeak < 64 * 1024;
    std::printf("  %s (goal: both within 0.9x of curl to the test server, under 65536 KiB)\n",
                ok ? "ok" : "MISSED");
    // Stops and reaps the hub. The exit status reports whether the goal was met.
    kill(hub, SIGTERM);
    waitpid(hub, &status, 0);
    return ok ? 0 : 1;
}
