/*
 * Thin layers over the platform internet API, files, libmagic and the random source, used by the
 * HTTP client and its response. CHttpToolA makes the narrow internet calls and turns each failure
 * into httpclientexceptionW, carrying the platform's last error. CHttpToolW checks its arguments,
 * turns QString text into UTF-8 bytes (refusing invalid text), and then delegates to CHttpToolA.
 * The file helpers use POSIX descriptors, where -1 means no file. CHttpEncoderW percent-encodes
 * form text.
 */
#include "lumetta/net/HttpTool.h"

#include <fcntl.h>
#include <magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace Kesto {

namespace {

using namespace inet;

// Wide text with an unpaired surrogate has no narrow form.
bool IsValidUtf16(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) {
                return false;
            }
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Every narrow conversion in this file goes through here. Invalid text throws
// HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED with EILSEQ as the system error, so toStdString never
// receives a lone surrogate.
std::string ToUtf8(const QString& text) {
    if (!IsValidUtf16(text)) {
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_WIDECHARTOMULTIBYTE_FAILED, EILSEQ);
    }
    return text.toStdString();
}

}  // namespace

// ---- narrow internet calls ----

void CHttpToolA::ThrowException(DWORD errorCode, DWORD systemError, const QString& arg) {
    // The message comes from the code table, with "%s" replaced by arg (a file path for the file
    // errors).
    throw httpclientexceptionW(HttpClientErrorMessage(errorCode, arg), errorCode, systemError);
}

void CHttpToolA::ThrowException(const QString& message, DWORD errorCode, DWORD systemError) {
    throw httpclientexceptionW(message, errorCode, systemError);
}

HINTERNET CHttpToolA::OpenInternet(const char* userAgent, DWORD accessType, const char* proxy,
                                   const char* proxyBypass, DWORD flags) {
    HINTERNET h = InternetOpenA(userAgent, accessType, proxy, proxyBypass, flags);
    if (!h) {
        ThrowException(HTTPCLIENT_ERR_INTERNETOPEN_FAILED, GetLastError());
    }
    return h;
}

HINTERNET CHttpToolA::OpenConnection(HINTERNET internet, const char* serverAddr, INTERNET_PORT port,
                                     const char* userName, const char* password) {
    HINTERNET h = InternetConnectA(internet, serverAddr, port, userName, password,
                                   INTERNET_SERVICE_HTTP, 0, 0);
    if (!h) {
        ThrowException(HTTPCLIENT_ERR_INTERNETCONNECT_FAILED, GetLastError());
    }
    return h;
}

HINTERNET CHttpToolA::OpenRequest(HINTERNET connection, const char* verb, const char* objectName,
                                  DWORD flags, const char* referer) {
    const char* acceptTypes[] = {"*/*", nullptr};
    HINTERNET h =
        HttpOpenRequestA(connection, verb, objectName, "HTTP/1.1", referer, acceptTypes, flags, 0);
    if (!h) {
        ThrowException(HTTPCLIENT_ERR_HTTPOPENREQUEST_FAILED, GetLastError());
    }
    return h;
}

// The line must already end in CRLF; the wide AddHeader builds it as "name: value\r\n".
void CHttpToolA::AddHeader(HINTERNET request, const std::string& line) {
    if (!HttpAddRequestHeadersA(request, line.c_str(), static_cast<DWORD>(line.size()),
                                HTTP_ADDREQ_FLAG_ADD)) {
        ThrowException(HTTPCLIENT_ERR_HTTPADDREQUESTHEADERS_FAILED, GetLastError());
    }
}

void CHttpToolA::SendRequest(HINTERNET request, const void* body, DWORD bodyLength) {
    // Sends the head and the whole body in one call. No extra header text is passed here, so any
    // headers must be added with AddHeader before this call.
    if (!HttpSendRequestA(request, nullptr, 0, body, bodyLength)) {
        ThrowException(HTTPCLIENT_ERR_HTTPSENDREQUEST_FAILED, GetLastError());
    }
}

// Only announces the total body length. The body must follow through WritePost, and the request
// must then be closed with EndRequest before the response can be read.
void CHttpToolA::SendRequestEx(HINTERNET request, DWORD totalLength) {
    INTERNET_BUFFERSA buffers;
    buffers.dwBufferTotal = totalLength;
    if (!HttpSendRequestExA(request, &buffers, nullptr, 0, 0)) {
        ThrowException(HTTPCLIENT_ERR_HTTPSENDREQUESTEX_FAILED, GetLastError());
    }
}

void CHttpToolA::WritePost(HINTERNET request, const void* data, DWORD length) {
    // The platform may take fewer bytes than offered; offer the rest again.
    const char* bytes = static_cast<const char*>(data);
    // Loops until every byte is accepted, advancing past the part each call reports as written.
    while (length > 0) {
        DWORD written = 0;
        if (!InternetWriteFile(request, bytes, length, &written)) {
            ThrowException(HTTPCLIENT_ERR_INTERNETWRITEFILE_FAILED, GetLastError());
        }
        bytes += written;
        length -= written;
    }
}

void CHttpToolA::EndRequest(HINTERNET request) {
    if (!HttpEndRequestA(request, nullptr, 0, 0)) {
        ThrowException(HTTPCLIENT_ERR_HTTPENDREQUEST_FAILED, GetLastError());
    }
}

void CHttpToolA::SetOption(HINTERNET handle, DWORD option, const std::string& value) {
    // The length passed includes the terminating NUL of the string.
    if (!InternetSetOptionA(handle, option, value.c_str(), static_cast<DWORD>(value.size() + 1))) {
        ThrowException(HTTPCLIENT_ERR_INTERNETSETOPTION_FAILED, GetLastError());
    }
}

DWORD CHttpToolA::QueryStatusCode(HINTERNET request) {
    // With HTTP_QUERY_FLAG_NUMBER the platform writes the code as a DWORD into status rather than
    // as text.
    DWORD status = 0, length = sizeof status;
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                        nullptr)) {
        ThrowException(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, GetLastError());
    }
    return status;
}

std::string CHttpToolA::QueryStatusText(HINTERNET request) {
    // Tries a 64-byte buffer first. If that is too small, it retries once at the size the platform
    // reports; any other failure throws. On success, length holds the number of characters
    // actually returned.
    std::vector<char> buffer(64);
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_TEXT, buffer.data(), &length, nullptr)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            ThrowException(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, GetLastError());
        }
        buffer.resize(length);
        if (!HttpQueryInfoA(request, HTTP_QUERY_STATUS_TEXT, buffer.data(), &length, nullptr)) {
            ThrowException(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, GetLastError());
        }
    }
    return std::string(buffer.data(), length);
}

std::optional<std::string> CHttpToolA::QueryHeader(HINTERNET request, const std::string& name,
                                                   DWORD* index) {
    // The name goes in the buffer; a buffer too small is retried once with
    // the size the platform reports.
    std::vector<char> buffer(std::max<size_t>(name.size() + 1, 256));
    // With HTTP_QUERY_CUSTOM the header name is read from the buffer, which a failed call may
    // overwrite, so the name is copied in again on each attempt. index moves to the next
    // occurrence on success, which lets callers step through repeated headers until the header is
    // reported as not found. A second too-small result throws.
    for (int attempt = 0;; ++attempt) {
        std::copy(name.begin(), name.end(), buffer.begin());
        buffer[name.size()] = '\0';
        DWORD length = static_cast<DWORD>(buffer.size());
        if (HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, buffer.data(), &length, index)) {
            return std::string(buffer.data(), length);
        }
        const DWORD error = GetLastError();
        if (error == ERROR_HTTP_HEADER_NOT_FOUND) {
            return std::nullopt;
        }
        if (error != ERROR_INSUFFICIENT_BUFFER || attempt > 0) {
            ThrowException(HTTPCLIENT_ERR_HTTPQUERYINFO_FAILED, error);
        }
        // Grows the buffer to the size the platform asked for, but never smaller than the name, so
        // the name still fits on the retry.
        buffer.resize(std::max<size_t>(length, name.size() + 1));
    }
}

// Returns the number of bytes read, which may be fewer than requested; 0 means the body has ended.
DWORD CHttpToolA::ReadContent(HINTERNET request, BYTE* buffer, DWORD length) {
    DWORD read = 0;
    if (!InternetReadFile(request, buffer, length, &read)) {
        ThrowException(HTTPCLIENT_ERR_INTERNETREADFILE_FAILED, GetLastError());
    }
    return read;
}

// Takes the handle by reference and clears it, so closing the same variable twice does nothing the
// second time.
void CHttpToolA::CloseHandle(HINTERNET& handle) {
    if (handle) {
        InternetCloseHandle(handle);
    }
    handle = nullptr;
}

// ---- wide calls ----

void CHttpToolW::CheckCodePage(const char* caller, UINT codePage) {
    // Only these two code pages are refused, and the message starts with the caller's name. Every
    // other value is accepted.
    if (codePage == CP_UTF8 || codePage == CP_UTF7) {
        CHttpToolA::ThrowException(
            QString::fromLatin1(caller) +
            QStringLiteral(": CP_UTF8 and CP_UTF7 can not be used for the CodePage parameter."));
    }
}

// The code page is only validated; the bytes produced are always the UTF-8 form of the text.
std::string CHttpToolW::Unicode2Ansi(const QString& text, UINT codePage) {
    CheckCodePage("CHttpToolW::Unicode2Ansi", codePage);
    return ToUtf8(text);
}

// Bytes that are not valid UTF-8 throw HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED with EILSEQ
// instead of being replaced.
QString CHttpToolW::Ansi2Unicode(const std::string& text, UINT codePage) {
    CheckCodePage("CHttpToolW::Ansi2Unicode", codePage);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString result = decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError()) {
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_MULTIBYTETOWIDECHAR_FAILED, EILSEQ);
    }
    return result;
}

HINTERNET CHttpToolW::OpenInternet(const QString& userAgent, DWORD accessType, const QString& proxy,
                                   const QString& proxyBypass, DWORD flags, UINT codePage) {
    const std::string agent = Unicode2Ansi(userAgent, codePage);
    const std::string proxyA = Unicode2Ansi(proxy, codePage);
    const std::string bypassA = Unicode2Ansi(proxyBypass, codePage);
    // Empty proxy and bypass strings are passed as null pointers rather than as empty strings.
    return CHttpToolA::OpenInternet(agent.c_str(), accessType,
                                    proxyA.empty() ? nullptr : proxyA.c_str(),
                                    bypassA.empty() ? nullptr : bypassA.c_str(), flags);
}

HINTERNET CHttpToolW::OpenConnection(HINTERNET internet, const QString& serverAddr,
                                     INTERNET_PORT port, UINT codePage) {
    // Null handles and empty server names are rejected here, with messages naming this method,
    // before any conversion or platform call.
    if (!internet) {
        CHttpToolA::ThrowException(
            QStringLiteral("CHttpToolW::OpenConnection: hInternet can not be NULL."));
    }
    if (serverAddr.isEmpty()) {
        CHttpToolA::ThrowException(
            QStringLiteral("CHttpToolW::OpenConnection: szServerAddr can not be an empty string."));
    }
    CheckCodePage("CHttpToolW::OpenConnection", codePage);
    const std::string server = Unicode2Ansi(serverAddr, codePage);
    // Connects without a user name or password.
    return CHttpToolA::OpenConnection(internet, server.c_str(), port, nullptr, nullptr);
}

HINTERNET CHttpToolW::OpenRequest(HINTERNET connection, const QString& verb,
                                  const QString& objectName, DWORD flags, UINT codePage) {
    if (!connection) {
        CHttpToolA::ThrowException(
            QStringLiteral("CHttpToolW::OpenRequest: hConnection can not be NULL."));
    }
    CheckCodePage("CHttpToolW::OpenRequest", codePage);
    const std::string verbA = Unicode2Ansi(verb, codePage);
    const std::string object = Unicode2Ansi(objectName, codePage);
    return CHttpToolA::OpenRequest(connection, verbA.c_str(), object.c_str(), flags, nullptr);
}

void CHttpToolW::AddHeader(HINTERNET request, const QString& name, const QString& value,
                           UINT codePage) {
    if (!request) {
        CHttpToolA::ThrowException(
            QStringLiteral("CHttpToolW::AddHeader: hRequest can not be NULL."));
    }
    CheckCodePage("CHttpToolW::AddHeader", codePage);
    CHttpToolA::AddHeader(
        request, Unicode2Ansi(name, codePage) + ": " + Unicode2Ansi(value, codePage) + "\r\n");
}

std::optional<QString> CHttpToolW::GetHeader(HINTERNET request, const QString& name, DWORD* index,
                                             UINT codePage) {
    std::optional<std::string> value =
        CHttpToolA::QueryHeader(request, Unicode2Ansi(name, codePage), index);
    if (!value) {
        return std::nullopt;
    }
    return Ansi2Unicode(*value, codePage);
}

// ---- files ----

int CHttpToolW::OpenFile(const QString& path, bool strict) {
    // When strict is false, a path that cannot be opened, or that names a directory, returns -1
    // instead of throwing. In strict mode the throw carries errno and the path for the message.
    const std::string name = ToUtf8(path);
    int file = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        if (!strict) {
            return -1;
        }
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_OPENFILE_FAILED, errno, path);
    }
    struct stat info;
    if (::fstat(file, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A folder opens for reading here but has no bytes to send.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(file);
        if (!strict) {
            return -1;
        }
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_OPENFILE_FAILED, error, path);
    }
    ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
    return file;
}

// Reads the size from the open descriptor as 64 bits. A failure throws with the path in the
// message.
std::uint64_t CHttpToolW::GetFileSize(int file, const QString& path) {
    struct stat info;
    if (::fstat(file, &info) != 0) {
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_GETFILESIZE_FAILED, errno, path);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

// Keeps reading until length bytes have arrived or the file ends, and retries reads interrupted by
// a signal. A result shorter than length therefore means end of file. For example, asking for
// 0xE000 bytes with 100 bytes left returns 100, and the next call returns 0.
DWORD CHttpToolW::ReadFile(int file, BYTE* buffer, DWORD length) {
    DWORD total = 0;
    while (total < length) {
        ssize_t n = ::read(file, buffer + total, length - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            CHttpToolA::ThrowException(HTTPCLIENT_ERR_READFILE_FAILED, errno);
        }
        if (n == 0) {
            break;
        }
        total += static_cast<DWORD>(n);
    }
    return total;
}

void CHttpToolW::RewindFile(int file) {
    if (::lseek(file, 0, SEEK_SET) != 0) {
        CHttpToolA::ThrowException(HTTPCLIENT_ERR_SETFILEPOINTER_FAILED, errno);
    }
}

void CHttpToolW::CloseFile(int& file) {
    if (file >= 0) {
        ::close(file);
    }
    file = -1;
}

// Reads up to 256 bytes from the current position and then seeks back to 0, so the caller must
// pass a descriptor that has not been read yet. The descriptor is always left at offset 0. It
// returns application/octet-stream for -1, an empty file, a magic database that could not be
// loaded, or an empty answer.
QString CHttpToolW::GetMimeType(int file) {
    static const QString unknown = QStringLiteral("application/octet-stream");
    if (file < 0) {
        return unknown;
    }
    BYTE head[256];
    const DWORD length = ReadFile(file, head, sizeof head);
    RewindFile(file);
    if (length == 0) {
        return unknown;
    }
    // A magic cookie is not safe to share between threads; each thread that
    // uploads keeps its own.
    struct Cookie {
        magic_t magic = nullptr;
        Cookie() {
            // magic_load with null loads the default database. If that fails, the cookie stays
            // null and every lookup on this thread falls back to the unknown type.
            magic = magic_open(MAGIC_MIME_TYPE);
            if (magic && magic_load(magic, nullptr) != 0) {
                magic_close(magic);
                magic = nullptr;
            }
        }
        ~Cookie() {
            if (magic) {
                magic_close(magic);
            }
        }
    };
    // Created on the first lookup in each thread and closed when that thread exits.
    thread_local Cookie cookie;
    const char* type = cookie.magic ? magic_buffer(cookie.magic, head, length) : nullptr;
    if (!type || !*type) {
        return unknown;
    }
    // The string returned by magic_buffer belongs to the cookie, so it is copied into a QString at
    // once.
    return QString::fromLatin1(type);
}

// Fills 16 random bytes laid out as a GUID. A short or failed read returns none rather than a
// weaker value.
std::optional<QString> CHttpToolW::CreateBoundary() {
    struct {
        std::uint32_t data1;
        std::uint16_t data2, data3;
        std::uint8_t data4[8];
    } guid;
    if (getrandom(&guid, sizeof guid, 0) != static_cast<ssize_t>(sizeof guid)) {
        return std::nullopt;
    }
    // Sets the version-4 and variant bits, so those digits of the boundary are fixed while the
    // rest stay random.
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);   // version 4
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);  // variant
    char text[64];
    // The result is a fixed prefix, 32 hex digits and a trailing dash, 43 characters in all, which
    // fits the 64-byte buffer.
    std::snprintf(text, sizeof text,
                  "----MIRVA-%.08x%.04x%.04x%.02x%.02x%.02x%.02x%.02x%.02x%.02x%.02x-", guid.data1,
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2],
                  guid.data4[3], guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return QString::fromLatin1(text);
}

// ---- encoder ----

std::string CHttpEncoderW::AnsiEncode(const QString& text, UINT codePage) {
    // Like Unicode2Ansi, the code page is only validated, and the result is the UTF-8 form of the
    // text.
    CHttpToolW::CheckCodePage("CHttpEncoderW::AnsiEncode", codePage);
    return ToUtf8(text);
}

std::string CHttpEncoderW::Utf8Encode(const QString& text) {
    return ToUtf8(text);
}

// The code page is checked only when UTF-8 is not requested; in both cases the bytes encoded are
// UTF-8. A space becomes '+', ASCII letters and digits are kept, and every other byte becomes %XX
// in upper-case hex, including '-', '.', '_' and '~'. For example, "a b/é" becomes "a+b%2F%C3%A9".
// A lone surrogate makes ToUtf8 throw.
std::string CHttpEncoderW::UrlEncodeA(const QString& text, bool useUtf8, UINT codePage) {
    if (!useUtf8) {
        CHttpToolW::CheckCodePage("CHttpEncoderW::UrlEncodeA", codePage);
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The reservation is only a size hint: a surrogate pair of two units expands to 12 output
    // characters.
    out.reserve(static_cast<size_t>(text.size()) * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // One character at a time; a surrogate pair is one character.
        qsizetype width =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const std::string bytes = ToUtf8(text.mid(i, width));
        i += width - 1;
        for (unsigned char c : bytes) {
            if (c == ' ') {
                out += '+';
            } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
    }
    return out;
}

QString CHttpEncoderW::UrlEncodeW(const QString& text, bool useUtf8, UINT codePage) {
    // The encoded form is pure ASCII, so Latin-1 decoding keeps it unchanged.
    return QString::fromLatin1(UrlEncodeA(text, useUtf8, codePage));
}

}  // namespace Kesto
