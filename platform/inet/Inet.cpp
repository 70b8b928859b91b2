/*
 * Implements the handle-based internet calls of Inet.h over libcurl. InternetOpenA,
 * InternetConnectA and HttpOpenRequestA each copy their parent's settings into a new handle. The
 * request calls check the handle kind and pass the work to RequestHandle. Failures go through
 * Fail, which stores a per-thread error code and logs it. All transfers share one process-wide
 * libcurl share object. That object holds the cookies, DNS and TLS session caches behind one mutex
 * per data kind, and the cookie functions at the end read and change the store through it.
 */
#include "platform/inet/Inet.h"

#include <openssl/x509_vfy.h>

#include <array>
#include <cctype>
#include <cstring>
#include <mutex>

#include "platform/inet/InetHandles.h"
#include "platform/inet/Log.h"

namespace inet {

namespace {

// Each thread keeps its own last error, so calls on different threads never overwrite each other's
// code.
thread_local DWORD t_lastError = ERROR_SUCCESS;

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::string_view Lines(const char* s, DWORD length) {
    if (!s) {
        return {};
    }
    // A length of all ones, i.e. -1 as a DWORD, means the text runs up to its NUL.
    return length == static_cast<DWORD>(-1) ? std::string_view(s) : std::string_view(s, length);
}

const char* KindName(InetHandle::Kind kind) {
    switch (kind) {
        case InetHandle::Kind::Session:
            return "session";
        case InetHandle::Kind::Connection:
            return "connection";
        default:
            return "request";
    }
}

// Leaves the error for GetLastError and says what failed.
void Fail(DWORD error, const QString& what) {
    SetLastError(error);
    qCWarning(lcInet).noquote() << what << QStringLiteral("(error %1)").arg(error);
}

template <typename T>
T* As(HINTERNET h, InetHandle::Kind kind) {
    // A handle of the wrong kind is refused before the cast, so the static_cast below never
    // reinterprets, say, a session as a request.
    if (!h || h->kind != kind) {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE,
             QStringLiteral("expected a %1 handle, got %2")
                 .arg(QLatin1String(KindName(kind)),
                      h ? QStringLiteral("a %1 handle").arg(QLatin1String(KindName(h->kind)))
                        : QStringLiteral("none")));
        return nullptr;
    }
    return static_cast<T*>(h);
}

RequestHandle* AsRequest(HINTERNET h) {
    return As<RequestHandle>(h, InetHandle::Kind::Request);
}

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The object name becomes one request target that the server receives whole.
// Every byte that cannot stand in a target is percent-encoded: "#" above all,
// which would start a fragment and cut off the rest of the query; a "%" that
// starts no escape is escaped itself. Escapes already made and the
// delimiters of paths and queries pass unchanged.
std::string EscapeTarget(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // A name without a leading slash gets one, so "a" becomes "/a" and an empty name becomes "/".
    if (name.empty() || name.front() != '/') {
        out += '/';
    }
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Recognises an existing "%XX" escape so it passes through instead of being encoded a
        // second time.
        const bool escape =
            c == '%' && i + 2 < name.size() && IsHexDigit(name[i + 1]) && IsHexDigit(name[i + 2]);
        // Spaces and controls, DEL and bytes above it, and the listed punctuation are encoded as
        // uppercase hex. For example "a b#c" becomes "/a%20b%23c", and a lone "%" becomes "%25".
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"#<>[\\]^`{|}", c) || (c == '%' && !escape)) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One mutex per kind of shared data, indexed by the curl_lock_data value libcurl passes to the
// callbacks below.
std::array<std::mutex, CURL_LOCK_DATA_LAST> g_shareLocks;

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    g_shareLocks[data].lock();
}
void UnlockShare(CURL*, curl_lock_data data, void*) {
    g_shareLocks[data].unlock();
}

// Runs a cookie-list command against the process store.
bool CookieCommand(const char* command) {
    CURL* e = curl_easy_init();
    if (!e) {
        qCWarning(lcInet) << "cannot reach the cookie store: libcurl has no memory for a handle";
        return false;
    }
    // Attaching the share makes this handle see the process cookie store; the empty COOKIEFILE
    // turns the cookie engine on without reading a file.
    curl_easy_setopt(e, CURLOPT_SHARE, ProcessShare());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    bool ok = curl_easy_setopt(e, CURLOPT_COOKIELIST, command) == CURLE_OK;
    curl_easy_cleanup(e);
    return ok;
}

}  // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD error) {
    t_lastError = error;
}

void EnsureCurl() {
    static std::once_flag once;
    // call_once makes global init run a single time even when the first calls race on several
    // threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLSH* ProcessShare() {
    // A function-local static, so the share is built once, thread-safely, on first use and kept
    // for the life of the process.
    static CURLSH* share = [] {
        EnsureCurl();
        CURLSH* s = curl_share_init();
        // The lock callbacks must be installed before data is shared, so every access to the
        // shared caches is serialised.
        curl_share_setopt(s, CURLSHOPT_LOCKFUNC, LockShare);
        curl_share_setopt(s, CURLSHOPT_UNLOCKFUNC, UnlockShare);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        return s;
    }();
    return share;
}

DWORD ErrorFromCurl(CURLcode code, CURL* easy) {
    switch (code) {
        case CURLE_OK:
            return ERROR_SUCCESS;
        case CURLE_UNSUPPORTED_PROTOCOL: {
            // Refused while following a redirect (the last answer was one):
            // it pointed to a scheme the request may not follow. A request
            // of our own always has a scheme we speak.
            long status = 0;
            // A 3xx status on the transfer shows that the refused URL came from a redirect's
            // Location rather than from the request itself.
            if (easy && curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                status >= 300 && status < 400) {
                return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
            }
            return ERROR_INTERNET_INVALID_URL;
        }
        case CURLE_URL_MALFORMAT:
            return ERROR_INTERNET_INVALID_URL;
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_OUT_OF_MEMORY:
            return ERROR_NOT_ENOUGH_MEMORY;
        case CURLE_ABORTED_BY_CALLBACK:
            return ERROR_INTERNET_OPERATION_CANCELLED;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_GOT_NOTHING:
        case CURLE_TOO_MANY_REDIRECTS:
            return ERROR_HTTP_INVALID_SERVER_RESPONSE;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_SEND_ERROR:
            return ERROR_INTERNET_CONNECTION_RESET;
        case CURLE_PEER_FAILED_VERIFICATION: {
            // The host is checked during the handshake (by name or by
            // address) and by libcurl after it, when the chain verified.
            long verify = X509_V_OK;
            // When easy is null or the query fails, verify stays X509_V_OK and the failure counts
            // as a host mismatch.
            if (easy) {
                curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verify);
            }
            if (verify == X509_V_OK || verify == X509_V_ERR_HOSTNAME_MISMATCH ||
                verify == X509_V_ERR_IP_ADDRESS_MISMATCH) {
                return ERROR_INTERNET_SEC_CERT_CN_INVALID;
            }
            if (verify == X509_V_ERR_CERT_HAS_EXPIRED || verify == X509_V_ERR_CERT_NOT_YET_VALID) {
                return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
            }
            return ERROR_INTERNET_INVALID_CA;
        }
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return ERROR_INTERNET_SECURE_FAILURE;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

bool InetHandle::SetOption(DWORD option, const void* buffer, DWORD length) {
    auto number = [&](DWORD& target) {
        // Needs at least four bytes; memcpy copies them, so the buffer need not be aligned.
        if (!buffer || length < sizeof(DWORD)) {
            Fail(ERROR_INVALID_PARAMETER,
                 QStringLiteral("cannot set option %1: it takes a number").arg(option));
            return false;
        }
        std::memcpy(&target, buffer, sizeof(DWORD));
        return true;
    };
    auto text = [&](std::string& target) {
        // strnlen stops at length, so a value without a NUL inside the buffer is cut there; a null
        // buffer clears the setting.
        target = buffer ? std::string(static_cast<const char*>(buffer),
                                      strnlen(static_cast<const char*>(buffer), length))
                        : std::string();
        return true;
    };
    switch (option) {
        case INTERNET_OPTION_CONNECT_TIMEOUT:
            return number(settings.connectTimeoutMs);
        case INTERNET_OPTION_SEND_TIMEOUT:
        case INTERNET_OPTION_RECEIVE_TIMEOUT:
            // Both options write the same field: one stall timeout covers sending and receiving.
            return number(settings.stallTimeoutMs);
        case INTERNET_OPTION_PROXY_USERNAME:
            return text(settings.proxyUser);
        case INTERNET_OPTION_PROXY_PASSWORD:
            return text(settings.proxyPassword);
        default:
            Fail(ERROR_INTERNET_INVALID_OPTION,
                 QStringLiteral("cannot set option %1: not an option here").arg(option));
            return false;
    }
}

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD) {
    EnsureCurl();
    // The caller owns the handle and frees it with InternetCloseHandle.
    auto* session = new SessionHandle;
    session->settings.agent = Text(agent);
    session->settings.accessType = accessType;
    session->settings.proxy = Text(proxy);
    session->settings.proxyBypass = Text(proxyBypass);
    return session;
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT port,
                           const char* userName, const char* password, DWORD service, DWORD,
                           DWORD_PTR) {
    auto* session = As<SessionHandle>(internet, InetHandle::Kind::Session);
    if (!session) {
        return nullptr;
    }
    // Needs a non-empty server name and the HTTP service; anything else fails before a handle is
    // made.
    if (!serverName || !*serverName || service != INTERNET_SERVICE_HTTP) {
        Fail(ERROR_INVALID_PARAMETER,
             QStringLiteral("cannot connect to \"%1\" for service %2: "
                            "only HTTP to a named server is offered")
                 .arg(QString::fromUtf8(Text(serverName)), QString::number(service)));
        return nullptr;
    }
    auto* connection = new ConnectionHandle;
    // A copy, so options set on the session later do not reach this connection, and closing the
    // session leaves it working.
    connection->settings = session->settings;
    connection->server.host = serverName;
    connection->server.port = port;
    connection->server.user = Text(userName);
    connection->server.password = Text(password);
    return connection;
}

HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName,
                           const char* version, const char*, const char* const* acceptTypes,
                           DWORD flags, DWORD_PTR) {
    auto* c = As<ConnectionHandle>(connection, InetHandle::Kind::Connection);
    if (!c) {
        return nullptr;
    }
    // A null or empty version is accepted as the default; only the two named versions are allowed
    // otherwise.
    if (version && *version && std::strcmp(version, "HTTP/1.1") != 0 &&
        std::strcmp(version, "HTTP/1.0") != 0) {
        Fail(ERROR_INVALID_PARAMETER,
             QStringLiteral("cannot open \"%1\" on %2 as %3: only HTTP/1.1 and HTTP/1.0 are spoken")
                 .arg(QString::fromStdString(RedactedTarget(Text(objectName))),
                      QString::fromStdString(c->server.host), QString::fromUtf8(version)));
        return nullptr;
    }
    const bool secure = flags & INTERNET_FLAG_SECURE;
    std::string host = c->server.host;
    // A host with a colon is taken as an IPv6 literal and bracketed unless it already is, so "::1"
    // becomes "[::1]". The name is known to be non-empty here, so front() is defined.
    if (host.find(':') != std::string::npos && host.front() != '[') {
        host = "[" + host + "]";
    }
    INTERNET_PORT port = c->server.port
                             ? c->server.port
                             : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    std::string url = std::string(secure ? "https://" : "http://") + host + ":" +
                      std::to_string(port) + EscapeTarget(Text(objectName));
    auto* request = new RequestHandle(*c, verb && *verb ? verb : "GET", std::move(url),
                                      !(flags & INTERNET_FLAG_NO_AUTO_REDIRECT));
    if (acceptTypes && acceptTypes[0]) {
        std::string accept = "Accept: ";
        for (const char* const* t = acceptTypes; *t; ++t) {
            accept += (t == acceptTypes ? "" : ", ") + std::string(*t);
        }
        request->AddHeaders(accept, HTTP_ADDREQ_FLAG_ADD);
    }
    return request;
}

bool HttpAddRequestHeadersA(HINTERNET request, const char* headers, DWORD headersLength,
                            DWORD modifiers) {
    RequestHandle* r = AsRequest(request);
    return r && r->AddHeaders(Lines(headers, headersLength), modifiers);
}

bool HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, const void* body,
                      DWORD bodyLength) {
    RequestHandle* r = AsRequest(request);
    // A null body sends no bytes whatever bodyLength says.
    return r && r->Send(Lines(headers, headersLength), body, body ? bodyLength : 0);
}

bool HttpSendRequestExA(HINTERNET request, const INTERNET_BUFFERSA* buffersIn, INTERNET_BUFFERSA*,
                        DWORD, DWORD_PTR) {
    RequestHandle* r = AsRequest(request);
    if (!r) {
        return false;
    }
    if (!buffersIn) {
        // Without buffers the request starts with no extra headers and a zero body length.
        return r->SendHead({}, 0);
    }
    return r->SendHead(Lines(buffersIn->lpcszHeader, buffersIn->dwHeadersLength),
                       buffersIn->dwBufferTotal);
}

bool InternetWriteFile(HINTERNET request, const void* buffer, DWORD length, DWORD* written) {
    RequestHandle* r = AsRequest(request);
    return r && r->Write(buffer, length, written);
}

bool HttpEndRequestA(HINTERNET request, INTERNET_BUFFERSA*, DWORD, DWORD_PTR) {
    RequestHandle* r = AsRequest(request);
    return r && r->End();
}

bool HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength,
                    DWORD* index) {
    RequestHandle* r = AsRequest(request);
    return r && r->Query(infoLevel, buffer, bufferLength, index);
}

bool InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read) {
    RequestHandle* r = AsRequest(request);
    if (!read) {
        Fail(ERROR_INVALID_PARAMETER, QStringLiteral("cannot read a response: no count to fill"));
        return false;
    }
    *read = 0;
    return r && r->Read(buffer, toRead, read);
}

bool InternetSetOptionA(HINTERNET handle, DWORD option, const void* buffer, DWORD bufferLength) {
    // Handled before the handle check because the cookie store belongs to the process; a null
    // handle is accepted here.
    if (option == INTERNET_OPTION_END_BROWSER_SESSION) {
        // The cookie store belongs to the process, not to the handle.
        if (!CookieCommand("SESS")) {
            Fail(ERROR_INTERNET_INTERNAL_ERROR,
                 QStringLiteral("cannot forget the session cookies"));
            return false;
        }
        return true;
    }
    if (!handle) {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE,
             QStringLiteral("cannot set option %1: no handle").arg(option));
        return false;
    }
    return handle->SetOption(option, buffer, bufferLength);
}

bool InternetCloseHandle(HINTERNET handle) {
    if (!handle) {
        Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, QStringLiteral("cannot close: no handle"));
        return false;
    }
    // The destructor is virtual, so deleting through the base runs the destructor of the concrete
    // handle, a request's included.
    delete handle;
    return true;
}

std::vector<std::string> ExportCookies() {
    std::vector<std::string> lines;
    CURL* e = curl_easy_init();
    if (!e) {
        // A handle that cannot be made yields an empty list, the same as an empty store.
        return lines;
    }
    curl_easy_setopt(e, CURLOPT_SHARE, ProcessShare());
    curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
        for (curl_slist* item = list; item; item = item->next) {
            lines.emplace_back(item->data);
        }
    }
    // The list belongs to the caller of getinfo and is freed here; freeing a null list does
    // nothing.
    curl_slist_free_all(list);
    curl_easy_cleanup(e);
    return lines;
}

bool ImportCookie(const std::string& line) {
    // The line is never written: it holds the cookie's value.
    if (line.empty() || line == "ALL" || line == "SESS" || line == "FLUSH" || line == "RELOAD") {
        qCWarning(lcInet) << "cannot import a cookie from an empty line or a store command";
        return false;  // those words are store commands, not cookies
    }
    if (!CookieCommand(line.c_str())) {
        qCWarning(lcInet) << "cannot import a cookie: the store refused it";
        return false;
    }
    return true;
}

void ClearCookies() {
    // The result is ignored: ClearCookies reports nothing to its caller.
    CookieCommand("ALL");
}

}  // namespace inet
