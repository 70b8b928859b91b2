#pragma once
// The objects behind the handles of Inet.h. Each handle owns a copy of the
// settings it was opened with, so closing a session or connection never
// leaves a request pointing at freed memory.

#include <curl/curl.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/inet/Inet.h"

namespace inet {

struct SessionSettings {
    std::string agent;
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    std::string proxy;
    std::string proxyBypass;
    DWORD connectTimeoutMs = DEFAULT_CONNECT_TIMEOUT_MS;
    DWORD stallTimeoutMs = DEFAULT_STALL_TIMEOUT_MS;
    std::string proxyUser;
    std::string proxyPassword;
};

struct ServerSettings {
    std::string host;
    INTERNET_PORT port = 0;
    std::string user;
    std::string password;
};

struct InetHandle {
    enum class Kind { Session, Connection, Request };
    explicit InetHandle(Kind k) : kind(k) {}
    virtual ~InetHandle() = default;
    InetHandle(const InetHandle&) = delete;
    InetHandle& operator=(const InetHandle&) = delete;

    // Applies a timeout or proxy-account option to this handle's settings.
    bool SetOption(DWORD option, const void* buffer, DWORD length);

    const Kind kind;
    SessionSettings settings;
};

struct SessionHandle : InetHandle {
    SessionHandle() : InetHandle(Kind::Session) {}
};

struct ConnectionHandle : InetHandle {
    ConnectionHandle() : InetHandle(Kind::Connection) {}
    ServerSettings server;
};

// One HTTP request over its own curl transfer. The transfer is driven on the
// caller's thread by Pump; the read callback hands out the body bytes the
// caller has written and pauses the upload when there are none yet.
class RequestHandle : public InetHandle {
public:
    RequestHandle(const ConnectionHandle& connection, std::string verb, std::string url,
                  bool followRedirects);
    ~RequestHandle() override;

    bool AddHeaders(std::string_view lines, DWORD modifiers);
    bool Send(std::string_view extraHeaders, const void* body, DWORD length);
    bool SendHead(std::string_view extraHeaders, DWORD bodyTotal);
    bool Write(const void* data, DWORD length, DWORD* written);
    bool End();
    bool Query(DWORD level, void* buffer, DWORD* length, DWORD* index);
    bool Read(void* buffer, DWORD toRead, DWORD* read);

private:
    enum class Stage { Opened, Sending, HeadIn };

    bool Start(bool streamed, const void* body, DWORD length, std::string_view extraHeaders);
    // The parts of the transfer Start sets up, one concern each.
    void SetUpTransfer();  // address, cookies, timeouts, redirects, agent
    void SetUpTls();       // certificate and host checks, the extra CA
    void SetUpProxy();
    void SetUpAuthentication();  // proxy account and server account
    void SetUpBody(bool streamed, const void* body, DWORD length);
    bool SetUpHeaders();  // false when out of memory
    void SetUpCallbacks();
    template <typename Done>
    bool Pump(Done done);
    bool Fail(DWORD error);
    bool FailTransfer();
    // Ends the transfer from a callback with an error of our own.
    size_t Refuse(DWORD error);
    void Resume(bool send, bool recv);
    bool DrainSource();
    bool QueryText(const std::string& text, void* buffer, DWORD* length);
    const std::string* FindHeader(std::string_view name, DWORD index) const;

    static size_t OnRead(char* buffer, size_t size, size_t count, void* self);
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnPrereq(void* self, char*, char*, int, int);

    ServerSettings m_server;
    std::string m_verb;
    std::string m_url;
    bool m_follow;
    std::vector<std::string> m_headers;  // "Name: value"

    CURL* m_easy = nullptr;
    CURLM* m_multi = nullptr;
    curl_slist* m_headerList = nullptr;
    Stage m_stage = Stage::Opened;
    bool m_connected = false;
    bool m_done = false;
    CURLcode m_result = CURLE_OK;
    DWORD m_ownError = 0;          // why we ended the transfer ourselves, if we did
    std::uint64_t m_progress = 0;  // grows with every callback; the stall timer watches it

    // Upload: the bytes the read callback may hand out next.
    const char* m_source = nullptr;
    size_t m_sourceLength = 0;
    std::vector<char> m_staging;  // small writes are gathered here
    std::uint64_t m_bodyTotal = 0;
    std::uint64_t m_bodyAccepted = 0;
    bool m_sendPaused = false;

    // Response.
    std::string m_statusLine;
    int m_statusCode = 0;
    std::vector<std::pair<std::string, std::string>> m_responseHeaders;
    // Where each header name (in lower case) occurs in m_responseHeaders, so
    // that reading every occurrence of a name is one pass, not one per index.
    std::unordered_map<std::string, std::vector<size_t>> m_headerIndex;
    int m_interimResponses = 0;
    bool m_headDone = false;
    std::string m_received;
    size_t m_receivedPos = 0;
    bool m_recvPaused = false;
};

// The process-wide share object that holds the cookie store (and DNS and TLS
// session caches); every transfer is attached to it.
CURLSH* ProcessShare();
// Starts libcurl once per process.
void EnsureCurl();
// The error code for a failed transfer.
DWORD ErrorFromCurl(CURLcode code, CURL* easy);

}  // namespace inet
