#pragma once
// The internet calls of the programs, in the shape of the desktop system's
// internet API (handles for a session, a connection and a request; narrow
// text; a boolean result and a per-thread last error), built on libcurl.
//
// - One cookie store per process: every request reads and writes it, and the
//   embedded browser copies it (ExportCookies / ImportCookie).
// - Server certificates are always verified against the system's CA bundle
//   plus the CA file named by LUMETTA_CA_FILE, if set, and the host against
//   the certificate's subjectAltName; a certificate without one is refused.
// - A request runs on the calling thread: each call drives the transfer until
//   its own step is done (head sent, body bytes accepted, response head in,
//   body bytes out). A connect timeout bounds the connection; a stall timeout
//   fails a transfer that makes no progress, or too little (see the limits
//   below), for that long while a call waits on it. There is no limit on the
//   length of a whole upload.
// - Failures return false and leave an error code for GetLastError: the
//   ERROR_INTERNET_* / ERROR_HTTP_* numbers below.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/WinTypes.h"

namespace inet {

using win::DWORD;
using win::DWORD_PTR;
using INTERNET_PORT = std::uint16_t;

struct InetHandle;
using HINTERNET = InetHandle*;

// InternetOpen access types.
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // proxy from the environment
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Request flags. Only SECURE (https) and NO_AUTO_REDIRECT change what is sent;
// the cache and user-interface flags have no meaning here and are accepted.
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_RESYNCHRONIZE = 0x00000800;
constexpr DWORD INTERNET_FLAG_HYPERLINK = 0x00000400;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;

// HttpAddRequestHeaders modifiers.
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// HttpQueryInfo levels and modifier.
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_CUSTOM = 65535;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// InternetSetOption options. Timeouts are in milliseconds; SEND and RECEIVE
// both set the stall timeout.
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
// Forgets the session cookies (those without an expiry) of the process cookie
// store; persistent cookies stay. Process-wide: any handle, or none, will do.
constexpr DWORD INTERNET_OPTION_END_BROWSER_SESSION = 42;
constexpr DWORD INTERNET_OPTION_PROXY_USERNAME = 43;
constexpr DWORD INTERNET_OPTION_PROXY_PASSWORD = 44;

constexpr DWORD DEFAULT_CONNECT_TIMEOUT_MS = 60000;
constexpr DWORD DEFAULT_STALL_TIMEOUT_MS = 60000;

// What a server may do before its answer is refused. A transfer that moves
// fewer than MINIMUM_BYTES_PER_SECOND for the whole stall timeout fails with
// ERROR_INTERNET_TIMEOUT, so a trickle of bytes, header lines or interim
// answers cannot hold a request forever; a transfer that keeps moving, such
// as a long upload, has no limit. More interim (1xx) answers or header lines
// than below fail the request with ERROR_HTTP_INVALID_SERVER_RESPONSE.
constexpr long MINIMUM_BYTES_PER_SECOND = 1024;
constexpr int MAX_INTERIM_RESPONSES = 10;
constexpr int MAX_RESPONSE_HEADERS = 1000;

// Error codes left for GetLastError.
using win::ERROR_SUCCESS;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
constexpr DWORD ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
// A secure request redirected to plain HTTP (or any scheme but https): refused.
constexpr DWORD ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_INTERNET_SECURE_FAILURE = 12175;

// The error of the last failed call on this thread.
DWORD GetLastError();
void SetLastError(DWORD error);

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);
// Remembers the server; nothing is connected until a request is sent.
HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT port,
                           const char* userName, const char* password, DWORD service, DWORD flags,
                           DWORD_PTR context);
// The object name may hold characters that cannot stand in a request target
// ("#", spaces, control characters, non-ASCII bytes, ...): they are
// percent-encoded when sent, so the server always gets the whole name. Valid
// "%XX" escapes and the delimiters "/?&=:+;,@!$'()*" are kept.
HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName,
                           const char* version, const char* referrer,
                           const char* const* acceptTypes, DWORD flags, DWORD_PTR context);
// headers: one or more "Name: value\r\n" lines; length -1 means up to the NUL.
bool HttpAddRequestHeadersA(HINTERNET request, const char* headers, DWORD headersLength,
                            DWORD modifiers);
// Sends the whole request and waits for the response head.
bool HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength, const void* body,
                      DWORD bodyLength);

struct INTERNET_BUFFERSA {
    const char* lpcszHeader = nullptr;  // extra header lines, or null
    DWORD dwHeadersLength = 0;
    DWORD dwBufferTotal = 0;  // the body length, sent as Content-Length
};
// Connects and starts the request with the given body length; the body then
// follows through InternetWriteFile, and HttpEndRequest finishes it.
bool HttpSendRequestExA(HINTERNET request, const INTERNET_BUFFERSA* buffersIn,
                        INTERNET_BUFFERSA* buffersOut, DWORD flags, DWORD_PTR context);
bool InternetWriteFile(HINTERNET request, const void* buffer, DWORD length, DWORD* written);
// Sends what is left of the body and waits for the response head.
bool HttpEndRequestA(HINTERNET request, INTERNET_BUFFERSA* buffersOut, DWORD flags,
                     DWORD_PTR context);

// Text results are NUL-terminated. A buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and *bufferLength set to the size needed (with
// the NUL). HTTP_QUERY_CUSTOM takes the header name in the buffer; *index
// picks the occurrence and is advanced on success; a missing one fails with
// ERROR_HTTP_HEADER_NOT_FOUND.
bool HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength,
                    DWORD* index);
// Reads body bytes; *read == 0 with true at the end of the body.
bool InternetReadFile(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);

bool InternetSetOptionA(HINTERNET handle, DWORD option, const void* buffer, DWORD bufferLength);
// Closes the handle. A request still in progress is abandoned and its
// connection closed. Handles opened from this one keep working on their own
// copy of its settings.
bool InternetCloseHandle(HINTERNET handle);

// The process cookie store, in the Netscape cookie-file line format.
std::vector<std::string> ExportCookies();
// Takes a Netscape cookie-file line or a "Set-Cookie: ..." header line.
bool ImportCookie(const std::string& line);
void ClearCookies();

}  // namespace inet
