#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/inet/InetHandles.h"
#include "platform/inet/Log.h"

namespace inet {

namespace {

// Body writes smaller than this are gathered and sent together: the transfer
// is driven once per buffer instead of once per small write.
constexpr size_t kStagingSize = 256 * 1024;
// Response bytes not yet read by the caller; above this the download pauses.
constexpr size_t kReceiveLimit = 1024 * 1024;

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string LowerCase(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
        s.remove_suffix(1);
    }
    return s;
}

// The host the transfer is connecting to now (after any redirect), without
// the brackets of an IPv6 literal; empty when it cannot be told.
std::string CurrentHost(CURL* easy) {
    const char* url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
    std::string host;
    CURLU* parts = curl_url();
    char* text = nullptr;
    if (parts && url && curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
        curl_url_get(parts, CURLUPART_HOST, &text, 0) == CURLUE_OK) {
        host = text;
        curl_free(text);
    }
    curl_url_cleanup(parts);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    return host;
}

// Sets up the certificate checks of each connection: the CA file named by
// LUMETTA_CA_FILE is trusted in addition to the system's, and the host is
// checked against the certificate's subjectAltName during the handshake.
// libcurl would fall back to the common name of a certificate without one,
// which no certificate of today relies on, and would report a certificate of
// another host as one from an unknown CA.
CURLcode PrepareTls(CURL* easy, void* sslContext, void*) {
    auto* context = static_cast<SSL_CTX*>(sslContext);
    const char* file = std::getenv("LUMETTA_CA_FILE");
    if (file && *file && X509_STORE_load_file(SSL_CTX_get_cert_store(context), file) != 1) {
        return CURLE_SSL_CACERT_BADFILE;
    }
    const std::string host = CurrentHost(easy);
    if (host.empty()) {
        return CURLE_SSL_CONNECT_ERROR;
    }
    X509_VERIFY_PARAM* check = SSL_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_hostflags(
        check, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    // An address literal is matched against the certificate's addresses, a
    // name against its names.
    const bool named = X509_VERIFY_PARAM_set1_ip_asc(check, host.c_str()) != 1;
    if (named && X509_VERIFY_PARAM_set1_host(check, host.c_str(), host.size()) != 1) {
        return CURLE_SSL_CONNECT_ERROR;
    }
    return CURLE_OK;
}

// Splits "Name: value" lines, tolerating "\n" or "\r\n" line ends.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        line = Trim(line);
        if (!line.empty()) {
            lines.emplace_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool IsRedirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

}  // namespace

RequestHandle::RequestHandle(const ConnectionHandle& connection, std::string verb, std::string url,
                             bool followRedirects)
    : InetHandle(Kind::Request),
      m_server(connection.server),
      m_verb(std::move(verb)),
      m_url(std::move(url)),
      m_follow(followRedirects) {
    settings = connection.settings;
}

RequestHandle::~RequestHandle() {
    // Removing an unfinished transfer and cleaning up its multi handle closes
    // its connection: an abandoned request leaves nothing open.
    if (m_multi && m_easy) {
        curl_multi_remove_handle(m_multi, m_easy);
    }
    if (m_easy) {
        curl_easy_cleanup(m_easy);
    }
    if (m_multi) {
        curl_multi_cleanup(m_multi);
    }
    curl_slist_free_all(m_headerList);
}

bool RequestHandle::Fail(DWORD error) {
    SetLastError(error);
    // The request by verb, host and object name; never its headers or body,
    // which may carry a password, a cookie or a token.
    auto describe = [&] {
        const size_t scheme = m_url.find("://");
        const size_t target = m_url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
        // One arg() call: a "%5F" in the object name is no place marker.
        QString text = QStringLiteral("request %1 \"%2\" on %3:%4 failed with error %5")
                           .arg(QString::fromStdString(m_verb),
                                QString::fromStdString(RedactedTarget(
                                    target == std::string::npos ? "/" : m_url.substr(target))),
                                QString::fromStdString(m_server.host),
                                QString::number(m_server.port), QString::number(error));
        if (m_done && m_result != CURLE_OK) {
            text += QStringLiteral(": ") + QString::fromUtf8(curl_easy_strerror(m_result));
        }
        return text;
    };
    // A buffer too small and a header that is not there answer a question.
    if (error == ERROR_INSUFFICIENT_BUFFER || error == ERROR_HTTP_HEADER_NOT_FOUND) {
        qCDebug(lcInet).noquote() << describe();
    } else {
        qCWarning(lcInet).noquote() << describe();
    }
    return false;
}

bool RequestHandle::FailTransfer() {
    DWORD error = m_ownError ? m_ownError : ErrorFromCurl(m_result, m_easy);
    // libcurl refuses a header line over its limit (100 KB) as if it were out
    // of memory; what the server sent is simply not a valid answer.
    if (!m_ownError && m_result == CURLE_OUT_OF_MEMORY && m_connected && !m_headDone) {
        error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    }
    // A transfer that ended well before this step was done (the server
    // answered and closed while the body was still coming) still failed it.
    return Fail(error == ERROR_SUCCESS ? ERROR_INTERNET_CONNECTION_ABORTED : error);
}

bool RequestHandle::AddHeaders(std::string_view lines, DWORD modifiers) {
    if (m_stage != Stage::Opened) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    for (std::string& line : SplitLines(lines)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        std::string_view name = Trim(std::string_view(line).substr(0, colon));
        if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
            std::erase_if(m_headers, [&](const std::string& h) {
                return EqualNoCase(std::string_view(h).substr(0, h.find(':')), name);
            });
        }
        m_headers.push_back(std::move(line));
    }
    return true;
}

bool RequestHandle::Start(bool streamed, const void* body, DWORD length,
                          std::string_view extraHeaders) {
    if (m_stage != Stage::Opened) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (!AddHeaders(extraHeaders, HTTP_ADDREQ_FLAG_ADD)) {
        return false;
    }
    // A streamed body cannot be sent twice, so an upload never follows a redirect.
    m_follow = m_follow && !streamed;
    EnsureCurl();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }

    SetUpTransfer();
    SetUpTls();
    SetUpProxy();
    SetUpAuthentication();
    SetUpBody(streamed, body, length);
    if (!SetUpHeaders()) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    SetUpCallbacks();

    if (curl_multi_add_handle(m_multi, m_easy) != CURLM_OK) {
        return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    }
    m_stage = Stage::Sending;
    return true;
}

void RequestHandle::SetUpTransfer() {
    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // LUMETTA_INET_TRACE prints every request and response head to stderr.
    if (std::getenv("LUMETTA_INET_TRACE")) {
        curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    }
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kStagingSize));
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_SHARE, ProcessShare());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");  // cookie engine on, store shared
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    // A trickle counts as progress for the stall timer; below the minimum
    // speed for the whole stall timeout, the transfer fails all the same.
    // libcurl measures in whole seconds.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, MINIMUM_BYTES_PER_SECOND);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>((settings.stallTimeoutMs + 999) / 1000)));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_follow ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    // Nothing but HTTP is ever spoken, and a secure request follows only
    // secure redirects: a hop to plain HTTP would send its cookies in clear
    // text.
    const bool secure = m_url.rfind("https://", 0) == 0;
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    if (!settings.agent.empty()) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, settings.agent.c_str());
    }
}

void RequestHandle::SetUpTls() {
    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, PrepareTls);
}

void RequestHandle::SetUpProxy() {
    CURL* e = m_easy;
    switch (settings.accessType) {
        case INTERNET_OPEN_TYPE_DIRECT:
            curl_easy_setopt(e, CURLOPT_PROXY, "");
            break;
        case INTERNET_OPEN_TYPE_PROXY:
            curl_easy_setopt(e, CURLOPT_PROXY, settings.proxy.c_str());
            if (!settings.proxyBypass.empty()) {
                curl_easy_setopt(e, CURLOPT_NOPROXY, settings.proxyBypass.c_str());
            }
            break;
        default:  // libcurl reads the proxy variables of the environment
            break;
    }
}

void RequestHandle::SetUpAuthentication() {
    CURL* e = m_easy;
    if (!settings.proxyUser.empty() && !settings.proxyPassword.empty()) {
        curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, settings.proxyUser.c_str());
        curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, settings.proxyPassword.c_str());
    }
    if (!m_server.user.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, m_server.user.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, m_server.password.c_str());
    }
}

void RequestHandle::SetUpBody(bool streamed, const void* body, DWORD length) {
    CURL* e = m_easy;
    const bool hasBody = streamed || length > 0 || (m_verb != "GET" && m_verb != "HEAD");
    if (m_verb == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (!hasBody) {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        if (m_verb != "POST") {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m_verb.c_str());
        }
        if (streamed) {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_bodyTotal));
            curl_easy_setopt(e, CURLOPT_READFUNCTION, OnRead);
            curl_easy_setopt(e, CURLOPT_READDATA, this);
        } else {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, length ? body : "");
        }
    }
}

bool RequestHandle::SetUpHeaders() {
    // The caller's headers go out as given. libcurl's own "Expect" would hold
    // the body back for a round trip, and its default form Content-Type is
    // not ours to add.
    auto append = [this](const char* line) {
        curl_slist* next = curl_slist_append(m_headerList, line);
        if (next) {
            m_headerList = next;
        }
        return next != nullptr;
    };
    for (const std::string& h : m_headers) {
        if (!append(h.c_str())) {
            return false;
        }
    }
    for (const char* h : {"Expect:", "Content-Type:", "Accept: */*"}) {
        bool given = std::any_of(m_headers.begin(), m_headers.end(), [&](const std::string& x) {
            return EqualNoCase(std::string_view(x).substr(0, x.find(':')),
                               std::string_view(h).substr(0, std::strchr(h, ':') - h));
        });
        if (!given && !append(h)) {
            return false;
        }
    }
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);
    return true;
}

void RequestHandle::SetUpCallbacks() {
    CURL* e = m_easy;
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrereq);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, this);
}

// Drives the transfer until done() holds. False when the transfer ended
// without it (the error is left for GetLastError) or stalled.
template <typename Done>
bool RequestHandle::Pump(Done done) {
    using Clock = std::chrono::steady_clock;
    auto lastProgressAt = Clock::now();
    std::uint64_t lastProgress = m_progress;
    for (;;) {
        if (done()) {
            return true;
        }
        if (m_done) {
            return FailTransfer();
        }
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            return Fail(ERROR_INTERNET_INTERNAL_ERROR);
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(m_multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                m_done = true;
                m_result = msg->data.result;
            }
        }
        if (done()) {
            return true;
        }
        if (m_done) {
            return FailTransfer();
        }

        const auto now = Clock::now();
        if (m_progress != lastProgress) {
            lastProgress = m_progress;
            lastProgressAt = now;
        } else {
            // Before the first byte moves, the connect timeout runs as well.
            auto limit = std::chrono::milliseconds(settings.stallTimeoutMs);
            if (!m_connected) {
                limit += std::chrono::milliseconds(settings.connectTimeoutMs);
            }
            if (now - lastProgressAt > limit) {
                curl_multi_remove_handle(m_multi, m_easy);
                m_done = true;
                m_result = CURLE_OPERATION_TIMEDOUT;
                m_ownError = ERROR_INTERNET_TIMEOUT;
                return FailTransfer();
            }
        }
        curl_multi_poll(m_multi, nullptr, 0, 250, nullptr);
    }
}

void RequestHandle::Resume(bool send, bool recv) {
    if (send) {
        m_sendPaused = false;
    }
    if (recv) {
        m_recvPaused = false;
    }
    curl_easy_pause(m_easy,
                    (m_sendPaused ? CURLPAUSE_SEND : 0) | (m_recvPaused ? CURLPAUSE_RECV : 0));
}

bool RequestHandle::Send(std::string_view extraHeaders, const void* body, DWORD length) {
    if (!Start(false, body, length, extraHeaders)) {
        return false;
    }
    if (!Pump([this] { return m_headDone; })) {
        return false;
    }
    m_stage = Stage::HeadIn;
    return true;
}

bool RequestHandle::SendHead(std::string_view extraHeaders, DWORD bodyTotal) {
    m_bodyTotal = bodyTotal;
    if (!Start(true, nullptr, 0, extraHeaders)) {
        return false;
    }
    // The head is on its way once the connection (with its TLS handshake)
    // stands; connection failures are reported here.
    return Pump([this] { return m_connected || m_headDone; });
}

// Hands the pending bytes to the transfer and drives it until they are taken.
bool RequestHandle::DrainSource() {
    if (m_sourceLength == 0) {
        return true;
    }
    if (m_sendPaused) {
        Resume(true, false);
    }
    bool ok = Pump([this] { return m_sourceLength == 0; });
    m_source = nullptr;
    m_sourceLength = 0;
    return ok;
}

bool RequestHandle::Write(const void* data, DWORD length, DWORD* written) {
    if (written) {
        *written = 0;
    }
    if (m_stage != Stage::Sending) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (m_bodyAccepted + length > m_bodyTotal) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const char* bytes = static_cast<const char*>(data);
    if (m_staging.empty() && length >= kStagingSize) {
        m_source = bytes;  // large writes go out from the caller's buffer
        m_sourceLength = length;
        if (!DrainSource()) {
            return false;
        }
    } else {
        m_staging.insert(m_staging.end(), bytes, bytes + length);
        if (m_staging.size() >= kStagingSize || m_bodyAccepted + length == m_bodyTotal) {
            m_source = m_staging.data();
            m_sourceLength = m_staging.size();
            bool ok = DrainSource();
            m_staging.clear();
            if (!ok) {
                return false;
            }
        }
    }
    m_bodyAccepted += length;
    if (written) {
        *written = length;
    }
    return true;
}

bool RequestHandle::End() {
    if (m_stage != Stage::Sending) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (m_bodyAccepted != m_bodyTotal) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (!Pump([this] { return m_headDone; })) {
        return false;
    }
    m_stage = Stage::HeadIn;
    return true;
}

bool RequestHandle::Read(void* buffer, DWORD toRead, DWORD* read) {
    *read = 0;
    if (m_stage != Stage::HeadIn) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    if (m_receivedPos == m_received.size() && !m_done) {
        m_received.clear();
        m_receivedPos = 0;
        if (m_recvPaused) {
            Resume(false, true);
        }
        if (!Pump([this] { return m_receivedPos < m_received.size() || m_done; })) {
            return false;
        }
    }
    size_t available = m_received.size() - m_receivedPos;
    if (available == 0) {
        return m_result == CURLE_OK ? true : FailTransfer();
    }
    size_t n = std::min<size_t>(available, toRead);
    std::memcpy(buffer, m_received.data() + m_receivedPos, n);
    m_receivedPos += n;
    *read = static_cast<DWORD>(n);
    return true;
}

const std::string* RequestHandle::FindHeader(std::string_view name, DWORD index) const {
    const auto found = m_headerIndex.find(LowerCase(name));
    if (found == m_headerIndex.end() || index >= found->second.size()) {
        return nullptr;
    }
    return &m_responseHeaders[found->second[index]].second;
}

bool RequestHandle::QueryText(const std::string& text, void* buffer, DWORD* length) {
    if (!buffer || *length < text.size() + 1) {
        *length = static_cast<DWORD>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    return true;
}

bool RequestHandle::Query(DWORD level, void* buffer, DWORD* length, DWORD* index) {
    if (!length) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (m_stage != Stage::HeadIn) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    }
    const bool asNumber = level & HTTP_QUERY_FLAG_NUMBER;
    level &= ~HTTP_QUERY_FLAG_NUMBER;
    DWORD occurrence = index ? *index : 0;
    std::string text;
    switch (level) {
        case HTTP_QUERY_STATUS_CODE:
            text = std::to_string(m_statusCode);
            break;
        case HTTP_QUERY_STATUS_TEXT: {
            // "HTTP/1.1 200 OK": the text after the code.
            size_t code = m_statusLine.find(' ');
            size_t reason = code == std::string::npos ? code : m_statusLine.find(' ', code + 1);
            text = reason == std::string::npos ? "" : m_statusLine.substr(reason + 1);
            break;
        }
        case HTTP_QUERY_RAW_HEADERS_CRLF:
            text = m_statusLine + "\r\n";
            for (const auto& [n, v] : m_responseHeaders) {
                text += n + ": " + v + "\r\n";
            }
            text += "\r\n";
            break;
        case HTTP_QUERY_CONTENT_LENGTH:
        case HTTP_QUERY_CUSTOM: {
            std::string name = level == HTTP_QUERY_CUSTOM && buffer
                                   ? std::string(static_cast<const char*>(buffer),
                                                 strnlen(static_cast<const char*>(buffer), *length))
                                   : std::string("Content-Length");
            const std::string* value = FindHeader(name, occurrence);
            if (!value) {
                return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
            }
            text = *value;
            break;
        }
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
    if (asNumber) {
        if (!buffer || *length < sizeof(DWORD)) {
            *length = sizeof(DWORD);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        DWORD value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
        std::memcpy(buffer, &value, sizeof value);
        *length = sizeof(DWORD);
    } else if (!QueryText(text, buffer, length)) {
        return false;
    }
    if (index) {
        *index = occurrence + 1;
    }
    return true;
}

size_t RequestHandle::OnRead(char* buffer, size_t size, size_t count, void* self) {
    auto* r = static_cast<RequestHandle*>(self);
    r->m_connected = true;
    if (r->m_sourceLength == 0) {
        r->m_sendPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    size_t n = std::min(size * count, r->m_sourceLength);
    std::memcpy(buffer, r->m_source, n);
    r->m_source += n;
    r->m_sourceLength -= n;
    r->m_progress += n;
    return n;
}

size_t RequestHandle::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<RequestHandle*>(self);
    if (r->m_received.size() - r->m_receivedPos >= kReceiveLimit) {
        r->m_recvPaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    r->m_headDone = true;
    r->m_received.append(data, size * count);
    r->m_progress += size * count + 1;
    return size * count;
}

size_t RequestHandle::OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* r = static_cast<RequestHandle*>(self);
    std::string_view line(data, size * count);
    r->m_progress += line.size() + 1;
    if (line.starts_with("HTTP/")) {  // a new response (after 1xx or a redirect)
        if (r->m_statusCode >= 100 && r->m_statusCode < 200 &&
            ++r->m_interimResponses > MAX_INTERIM_RESPONSES) {
            return r->Refuse(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        }
        r->m_statusLine = std::string(Trim(line));
        r->m_statusCode = std::atoi(r->m_statusLine.c_str() + r->m_statusLine.find(' ') + 1);
        r->m_responseHeaders.clear();
        r->m_headerIndex.clear();
        r->m_headDone = false;
    } else if (r->m_responseHeaders.size() >= static_cast<size_t>(MAX_RESPONSE_HEADERS) &&
               !Trim(line).empty()) {
        return r->Refuse(ERROR_HTTP_INVALID_SERVER_RESPONSE);
    } else if (Trim(line).empty()) {
        const bool interim = r->m_statusCode < 200 || (r->m_follow && IsRedirect(r->m_statusCode) &&
                                                       r->FindHeader("Location", 0) != nullptr);
        if (!interim) {
            r->m_headDone = true;
        }
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        std::string name(Trim(line.substr(0, colon)));
        r->m_headerIndex[LowerCase(name)].push_back(r->m_responseHeaders.size());
        r->m_responseHeaders.emplace_back(std::move(name),
                                          std::string(Trim(line.substr(colon + 1))));
    }
    return size * count;
}

size_t RequestHandle::Refuse(DWORD error) {
    m_ownError = error;
    return 0;  // libcurl ends the transfer
}

int RequestHandle::OnPrereq(void* self, char*, char*, int, int) {
    auto* r = static_cast<RequestHandle*>(self);
    r->m_connected = true;
    r->m_progress += 1;
    return CURL_PREREQFUNC_OK;
}

}  // namespace inet
