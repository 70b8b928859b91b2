#pragma once
// The real service as its own process on a free loopback port, its data in a
// temporary folder, and libcurl as the client: the requests are built here
// byte by byte as the program sends them, not by the program's own client.

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace shtest {

namespace fs = std::filesystem;

constexpr const char* kAppId = "507193884216350";

// A fresh folder removed with its contents on destruction.
class Folder {
public:
    Folder();
    ~Folder();
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Runs `socialhub args...` to its end with input on stdin; returns the exit
// status and fills output with what it printed.
int RunTool(const std::vector<std::string>& args, const std::string& input,
            std::string* output = nullptr);

class ServiceProcess {
public:
    // Starts "socialhub serve --data data --listen 127.0.0.1:0 extra..." and
    // waits for its first line, which names the port.
    ServiceProcess(const fs::path& data, const std::vector<std::string>& extra = {});
    ~ServiceProcess();
    void Kill();      // SIGKILL, then reaped
    int Terminate();  // SIGTERM; returns the exit status
    std::string Url(const std::string& pathAndQuery) const;
    std::string Host() const;  // "127.0.0.1:<port>"
    const fs::path& CaFile() const { return m_caFile; }
    const fs::path& LogFile() const { return m_logFile; }
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    fs::path m_caFile;
    fs::path m_logFile;
};

struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string Header(const std::string& lowerName) const;
};

struct Request {
    std::string url;
    std::string method = "GET";
    std::string body;  // sent as is for POST
    std::vector<std::string> headers;
    std::string cookie;
    // A multipart upload made by libcurl: part name and file.
    std::string partName;
    fs::path file;
};

Reply Send(const ServiceProcess& service, const Request& request);

// What the program sends: "email=..&pass=.." unencoded.
Reply Login(const ServiceProcess& service, const std::string& email, const std::string& password);
// The session cookie ("sh_session=...") of a reply, or "".
std::string SessionCookie(const Reply& reply);

// The dialog's address as the program builds it, with the success page on
// the service's own host.
std::string DialogUrl(const ServiceProcess& service);
std::string SuccessPage(const ServiceProcess& service);

// Logs in, allows the application and returns a fresh access token.
std::string TokenFor(const ServiceProcess& service, const std::string& email,
                     const std::string& password);

// The program's single-file upload body (boundary, Content-Disposition with
// the full path, Content-Type, bytes, closing line).
std::string ProgramMultipart(const std::string& boundary, const std::string& path,
                             const std::string& bytes, const std::string& partName = "Test");

std::string RandomBytes(size_t size, unsigned seed, const std::string& head = "\xFF\xD8\xFF\xE0");
void WriteFile(const fs::path& path, const std::string& bytes);
std::string ReadFile(const fs::path& path);

// Every regular file below folder, as paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder);

// A service with one account; most tests start here.
class ServiceTest : public ::testing::Test {
protected:
    static constexpr const char* kEmail = "anna@example.org";
    static constexpr const char* kPassword = "correct horse";
    void SetUp() override;
    void TearDown() override;
    virtual std::vector<std::string> ExtraArguments() const { return {}; }
    fs::path Data() const { return folder.Path() / "data"; }

    Folder folder;
    std::unique_ptr<ServiceProcess> service;
};

}  // namespace shtest
