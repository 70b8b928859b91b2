#pragma once
// The platform side of the HTTP client. CHttpToolA makes the narrow internet
// calls and turns a failed call into the client's exception with the system
// error; CHttpToolW takes wide text, converts it in the client's code page and
// adds the conversions, file access, MIME sniffing and boundary creation the
// client needs. CHttpEncoderW encodes texts for the wire. Every failure
// throws httpclientexceptionW.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "lumetta/net/HttpClientException.h"
#include "platform/inet/Inet.h"

namespace Kesto {

using HINTERNET = inet::HINTERNET;
using INTERNET_PORT = inet::INTERNET_PORT;
using win::BYTE;
using win::UINT;

constexpr UINT CP_ACP = 0;  // the system's ANSI code page: UTF-8 on this platform
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

class CHttpToolA {
public:
    static HINTERNET OpenInternet(const char* userAgent, DWORD accessType, const char* proxy,
                                  const char* proxyBypass, DWORD flags);
    static HINTERNET OpenConnection(HINTERNET internet, const char* serverAddr, INTERNET_PORT port,
                                    const char* userName, const char* password);
    static HINTERNET OpenRequest(HINTERNET connection, const char* verb, const char* objectName,
                                 DWORD flags, const char* referer);
    static void AddHeader(HINTERNET request, const std::string& line);
    static void SendRequest(HINTERNET request, const void* body, DWORD bodyLength);
    static void SendRequestEx(HINTERNET request, DWORD totalLength);
    static void WritePost(HINTERNET request, const void* data, DWORD length);
    static void EndRequest(HINTERNET request);
    static void SetOption(HINTERNET handle, DWORD option, const std::string& value);
    static DWORD QueryStatusCode(HINTERNET request);
    static std::string QueryStatusText(HINTERNET request);
    // The occurrence *index of a header; none at the end of them.
    static std::optional<std::string> QueryHeader(HINTERNET request, const std::string& name,
                                                  DWORD* index);
    static DWORD ReadContent(HINTERNET request, BYTE* buffer, DWORD length);
    static void CloseHandle(HINTERNET& handle);

    [[noreturn]] static void ThrowException(DWORD errorCode, DWORD systemError = 0,
                                            const QString& arg = QString());
    [[noreturn]] static void ThrowException(const QString& message,
                                            DWORD errorCode = HTTPCLIENT_ERR_NOT_SPECIFIED,
                                            DWORD systemError = 0);
};

class CHttpToolW {
public:
    using StringType = QString;

    [[noreturn]] static void ThrowException(DWORD errorCode, DWORD systemError = 0,
                                            const QString& arg = QString()) {
        CHttpToolA::ThrowException(errorCode, systemError, arg);
    }
    [[noreturn]] static void ThrowException(const QString& message,
                                            DWORD errorCode = HTTPCLIENT_ERR_NOT_SPECIFIED,
                                            DWORD systemError = 0) {
        CHttpToolA::ThrowException(message, errorCode, systemError);
    }

    static HINTERNET OpenInternet(const QString& userAgent, DWORD accessType, const QString& proxy,
                                  const QString& proxyBypass, DWORD flags, UINT codePage);
    static HINTERNET OpenConnection(HINTERNET internet, const QString& serverAddr,
                                    INTERNET_PORT port, UINT codePage);
    static HINTERNET OpenRequest(HINTERNET connection, const QString& verb,
                                 const QString& objectName, DWORD flags, UINT codePage);
    static void AddHeader(HINTERNET request, const QString& name, const QString& value,
                          UINT codePage);
    static std::optional<QString> GetHeader(HINTERNET request, const QString& name, DWORD* index,
                                            UINT codePage);

    // Whole-text conversions in the code page (UTF-8 here); UTF-8 and UTF-7
    // are refused as a code-page argument.
    static std::string Unicode2Ansi(const QString& text, UINT codePage);
    static QString Ansi2Unicode(const std::string& text, UINT codePage);
    static void CheckCodePage(const char* caller, UINT codePage);

    // Files, as the upload reads them. OpenFile answers -1 instead of throwing
    // when strict is false.
    static int OpenFile(const QString& path, bool strict);
    static std::uint64_t GetFileSize(int file, const QString& path);
    static DWORD ReadFile(int file, BYTE* buffer, DWORD length);
    static void RewindFile(int file);
    static void CloseFile(int& file);
    // The MIME type of a file from its first bytes; "application/octet-stream"
    // when it cannot be told.
    static QString GetMimeType(int file);

    // "----MIRVA-" + 32 hex digits of a random GUID + "-", or none.
    static std::optional<QString> CreateBoundary();
};

class CHttpEncoderW {
public:
    static std::string AnsiEncode(const QString& text, UINT codePage);
    static std::string Utf8Encode(const QString& text);
    static std::string Encode(const QString& text, bool useUtf8, UINT codePage) {
        return useUtf8 ? Utf8Encode(text) : AnsiEncode(text, codePage);
    }
    // Percent-encoding: each character alone to UTF-8 or the code page, then
    // space -> "+", ASCII letters and digits kept, any other byte -> "%XX".
    static std::string UrlEncodeA(const QString& text, bool useUtf8, UINT codePage);
    static QString UrlEncodeW(const QString& text, bool useUtf8, UINT codePage);
};

}  // namespace Kesto
