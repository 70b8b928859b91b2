/*
 * Runs the socialhub program as a child process in two ways: as one-shot commands fed through
 * pipes, and as a long-running HTTPS service whose port is read from its first line of output.
 * Requests to the service go through libcurl. ServiceTest ties these together: SetUp creates an
 * account with the tool and then starts the service on the fixture's data folder, and TearDown
 * stops it with SIGTERM and expects a clean exit. Send performs one request per call, trusting the
 * service's own CA file. The helpers above it build the bodies the program would send:
 * form-encoded logins, the dialog and decision that yield a token, and multipart uploads. Folder
 * gives each test a temporary directory that holds both the data folder and the service log.
 */
#include "ServiceFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace shtest {

namespace {

// The arguments are copied so that data() yields the mutable char* that execv takes, and argv[0]
// is the program path. If execv returns, _exit(127) ends the forked child without running the test
// process's exit handlers or destructors.
[[noreturn]] void ExecTool(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = SOCIALHUB_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// libcurl body callback: returning the full size tells libcurl every byte was taken, and any other
// value would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// Called once per header line; the status line and the final blank line have no colon and are
// dropped. "Set-Cookie: sh_session=x; Secure\r\n" is stored as "set-cookie" with the value
// "sh_session=x; Secure".
size_t CollectHeader(char* data, size_t size, size_t count, void* out) {
    std::string line(data, size * count);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        static_cast<std::multimap<std::string, std::string>*>(out)->emplace(name, value);
    }
    return size * count;
}

}  // namespace

Folder::Folder() {
    std::string pattern = (fs::temp_directory_path() / "socialhub-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside the buffer itself, so pattern then holds the path it
    // created.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    m_path = pattern;
}

Folder::~Folder() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(m_path, ignored);
}

int RunTool(const std::vector<std::string>& args, const std::string& input, std::string* output) {
    int in[2], out[2];
    // in carries input to the tool's stdin and out brings its stdout back; stderr stays shared
    // with the test.
    if (pipe(in) != 0 || pipe(out) != 0) {
        throw std::runtime_error("pipe");
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[1]);
        close(out[0]);
        ExecTool(args);
    }
    // Each side closes the ends it does not use. Without closing out[1] here, the read loop would
    // never see end of file. Closing in[1] after the write is what gives the tool end of input, at
    // once when input is empty.
    close(in[0]);
    close(out[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        ADD_FAILURE() << "cannot give the tool its input";
    }
    close(in[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) {
        *output = text;
    }
    // A tool ended by a signal gives -1, which no exit status can be.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ServiceProcess::ServiceProcess(const fs::path& data, const std::vector<std::string>& extra) {
    // getpid() runs in the test process before the fork, so the log is named after the test
    // process and sits next to the data folder inside the temporary Folder.
    m_logFile = data.parent_path() / ("service-" + std::to_string(getpid()) + ".log");
    int out[2];
    if (pipe(out) != 0) {
        throw std::runtime_error("pipe");
    }
    std::vector<std::string> args = {"serve", "--data", data.string(), "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // The child opens the log with mode 0600 in append mode and points the service's stderr at
        // it.
        int log = open(m_logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(log, STDERR_FILENO);
        close(out[0]);
        ExecTool(args);
    }
    close(out[1]);
    std::string line;
    char c;
    // Reads one byte at a time up to the first newline, or to end of file if the service exits
    // before announcing itself.
    while (read(out[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(out[0]);
    size_t at = line.find("127.0.0.1:");
    if (at == std::string::npos) {
        Kill();
        throw std::runtime_error("the service did not start: " + line);
    }
    m_port = std::stoi(line.substr(at + 10));
    m_caFile = data / "certs" / "ca.pem";
}

ServiceProcess::~ServiceProcess() {
    // m_pid is -1 after Kill or Terminate, so a process already stopped is not signalled again.
    if (m_pid > 0) {
        Terminate();
    }
}

void ServiceProcess::Kill() {
    kill(m_pid, SIGKILL);
    // Waiting reaps the child, so it does not linger as a zombie.
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

int ServiceProcess::Terminate() {
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    // TearDown expects 0 here, so the service must exit normally on SIGTERM.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ServiceProcess::Host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string ServiceProcess::Url(const std::string& pathAndQuery) const {
    return "https://" + Host() + pathAndQuery;
}

std::string Reply::Header(const std::string& lowerName) const {
    // With several headers of one name, find returns one of them; a header that is absent gives
    // "".
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

Reply Send(const ServiceProcess& service, const Request& request) {
    Reply reply;
    // A fresh handle for each request, cleaned up at the end, so no setting carries over between
    // calls; redirects are not followed, so 3xx replies reach the tests as sent.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, service.CaFile().c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) {
        headers = curl_slist_append(headers, h.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.cookie.empty()) {
        curl_easy_setopt(curl, CURLOPT_COOKIE, request.cookie.c_str());
    }
    curl_mime* mime = nullptr;
    // A libcurl-made upload takes precedence over body. The body is sent only for POST, and any
    // other method goes out as a plain GET.
    if (!request.partName.empty()) {
        mime = curl_mime_init(curl);
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_name(part, request.partName.c_str());
        curl_mime_filedata(part, request.file.c_str());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
    } else if (request.method == "POST") {
        // The explicit size makes bodies with NUL bytes, such as random photo data, go out whole.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    reply.code = curl_easy_perform(curl);
    // code holds the transport result; status stays 0 when no HTTP reply arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

// A form field as application/x-www-form-urlencoded writes it.
static std::string FormEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

Reply Login(const ServiceProcess& service, const std::string& email, const std::string& password) {
    Request request;
    request.url = service.Url("/login.php?login_attempt=1");
    request.method = "POST";
    request.body = "email=" + FormEncoded(email) + "&pass=" + FormEncoded(password);
    request.headers = {"Content-Type: application/x-www-form-urlencoded;"};
    return Send(service, request);
}

std::string SessionCookie(const Reply& reply) {
    std::string cookie = reply.Header("set-cookie");
    // Keeps only the "name=value" before the first ';', ready for a Cookie header; without a
    // Set-Cookie header the result is "".
    return cookie.substr(0, cookie.find(';'));
}

std::string SuccessPage(const ServiceProcess& service) {
    return "https://" + service.Host() + "/connect/login_success.html";
}

std::string DialogUrl(const ServiceProcess& service) {
    // redirect_uri is inserted without escaping.
    return service.Url(std::string("/dialog/oauth?client_id=") + kAppId +
                       "&redirect_uri=" + SuccessPage(service) +
                       "&&scope=email,read_stream,offline_access,publish_stream,user_activities,"
                       "user_website,user_videos,user_photos,user_relationships,user_about_me"
                       "&response_type=token");
}

std::string TokenFor(const ServiceProcess& service, const std::string& email,
                     const std::string& password) {
    const std::string cookie = SessionCookie(Login(service, email, password));
    Reply page = Send(service, {.url = DialogUrl(service), .cookie = cookie});
    std::string location = page.Header("location");
    // An empty Location means the dialog showed a consent page instead of redirecting; the form
    // key is read from that page and the allow decision is posted with the same session cookie.
    if (location.empty()) {
        size_t at = page.body.find("name=\"form_key\" value=\"");
        // 23 is the length of `name="form_key" value="`, and the key is taken as the next 32
        // characters.
        std::string key = page.body.substr(at + 23, 32);
        Reply allowed =
            Send(service, {.url = service.Url("/dialog/oauth/decide"),
                           .method = "POST",
                           .body = "form_key=" + key + "&client_id=" + kAppId +
                                   "&redirect_uri=" + SuccessPage(service) + "&decision=allow",
                           .cookie = cookie});
        location = allowed.Header("location");
    }
    size_t at = location.find("access_token=");
    // 13 is the length of "access_token=", and the token is the next 64 characters; a Location
    // without a token gives "", which callers can tell by its size.
    return at == std::string::npos ? "" : location.substr(at + 13, 64);
}

std::string ProgramMultipart(const std::string& boundary, const std::string& path,
                             const std::string& bytes, const std::string& partName) {
    // The part carries the path as its filename and a fixed image/jpeg type, and the closing
    // boundary follows the bytes right after one CR LF.
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + partName +
           "\"; filename=\"" + path + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n--" +
           boundary + "--\r\n";
}

std::string RandomBytes(size_t size, unsigned seed, const std::string& head) {
    // A fixed seed makes the content repeatable: the same size, seed and head give the same bytes
    // in every run.
    std::mt19937_64 random(seed);
    std::string bytes = head;
    bytes.reserve(size);
    // After the head, each draw adds 8 bytes, and the last draw is cut to fit: size 2000 with a
    // 4-byte head takes 249 full draws and 4 bytes of a 250th. A head longer than size is returned
    // unchanged.
    while (bytes.size() < size) {
        std::uint64_t word = random();
        bytes.append(reinterpret_cast<const char*>(&word),
                     std::min(sizeof word, size - bytes.size()));
    }
    return bytes;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream flushes and closes at the end of this statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    // Sorted so that results compare equal whatever order the directory walk yields.
    std::sort(files.begin(), files.end());
    return files;
}

void ServiceTest::SetUp() {
    // The account is created before the service starts, in the data folder the service then opens.
    ASSERT_EQ(
        RunTool({"adduser", kEmail, "--data", Data().string()}, std::string(kPassword) + "\n"), 0);
    service = std::make_unique<ServiceProcess>(Data(), ExtraArguments());
}

void ServiceTest::TearDown() {
    // service is null when SetUp stopped at a failed assertion.
    if (service) {
        EXPECT_EQ(service->Terminate(), 0);
        service.reset();
    }
}

}  // namespace shtest
