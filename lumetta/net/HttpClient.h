#pragma once
// CHttpClientT: the HTTP client of the sharing windows. A GET returns a
// response whose body is read in chunks; a POST of a multipart/form-data body
// streams its file parts from disk in steps of the caller's size, so that the
// caller can show progress and stop between steps:
//
//   client.ClearParam(); client.AddParam(L"Test", path); client.SetUseUtf8();
//   client.StartUpload(url, flags);
//   while (!(response = client.ContinuePost(10240))) client.QueryPostStat(stat);
//
// Every failure throws httpclientexceptionW. One client is used by one thread
// at a time.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumetta/net/HttpClientMap.h"
#include "lumetta/net/HttpPostStat.h"
#include "lumetta/net/HttpResponse.h"
#include "lumetta/net/HttpTool.h"
#include "lumetta/net/HttpUrlAnalyzer.h"

namespace Kesto {

// The request flags the program uses for every request.
constexpr DWORD HTTPCLIENT_DEF_REQUEST_FLAGS =
    inet::INTERNET_FLAG_RELOAD | inet::INTERNET_FLAG_NO_CACHE_WRITE |
    inet::INTERNET_FLAG_KEEP_CONNECTION | inet::INTERNET_FLAG_RESYNCHRONIZE |
    inet::INTERNET_FLAG_HYPERLINK | inet::INTERNET_FLAG_NO_UI | inet::INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD HTTPCLIENT_POSTCNTX_BUFF_SIZE = 0xE000;  // file block per read

template <typename HttpTool, typename HttpEncoder>
class CHttpClientT {
public:
    using StringType = typename HttpTool::StringType;
    using Map = CHttpClientMapT<HttpTool>;
    using PostStat = CHttpPostStatT<HttpTool>;
    using Response = CHttpResponseT<HttpTool>;
    using UrlAnalyzer = CHttpUrlAnalyzerT<HttpTool>;

    // Parameter attributes.
    static constexpr DWORD ParamNormal = 0;
    static constexpr DWORD ParamFile = 1;          // the value is a file path
    static constexpr DWORD ParamEncodedName = 2;   // the name is already percent-encoded
    static constexpr DWORD ParamEncodedValue = 4;  // the value is already percent-encoded

    CHttpClientT();
    ~CHttpClientT();
    CHttpClientT(const CHttpClientT&) = delete;
    CHttpClientT& operator=(const CHttpClientT&) = delete;

    // Settings. Those that change what a post sends are refused while one is active.
    UINT SetAnsiCodePage(UINT codePage);
    UINT GetAnsiCodePage() const { return m_codePage; }
    bool SetUseUtf8(bool useUtf8 = true);
    bool GetUseUtf8() const { return m_useUtf8; }
    bool SetStrictFileCheck(bool strict);
    void SetInternet(const StringType& userAgent,
                     DWORD accessType = inet::INTERNET_OPEN_TYPE_PRECONFIG,
                     const StringType& proxy = StringType(),
                     const StringType& proxyBypass = StringType(), DWORD flags = 0);
    void SetProxyAccount(const StringType& userName, const StringType& password);
    // The boundary in use (the fixed one when none could be made) and the
    // Content-Type that names it.
    StringType GetBoundary() const;
    StringType GetUploadContentType() const;

    void AddHeader(const StringType& name, const StringType& value);
    void ClearHeader();
    const Map& Headers() const { return m_headers; }
    void AddParam(const StringType& name, const StringType& value, DWORD attributes = ParamFile);
    void ClearParam();
    const Map& Params() const { return m_params; }

    // Where a request for url goes: host, port (80, 443 for https, or the
    // explicit one), object name and whether it is sent over TLS.
    struct RequestTarget {
        StringType host;
        INTERNET_PORT port = 0;
        StringType objectName;
        bool secure = false;
    };
    static RequestTarget AnalyzeTarget(const StringType& url);

    std::unique_ptr<Response> SendGet(const StringType& url,
                                      DWORD flags = HTTPCLIENT_DEF_REQUEST_FLAGS);
    // Opens a multipart/form-data POST of the parameters: the head goes out
    // with the exact body length; ContinuePost sends the body.
    void StartUpload(const StringType& url, DWORD flags = HTTPCLIENT_DEF_REQUEST_FLAGS);
    // Opens an application/x-www-form-urlencoded POST of the parameters.
    void StartPost(const StringType& url, DWORD flags = HTTPCLIENT_DEF_REQUEST_FLAGS);
    // One step of at most bytesDesired body bytes; the response once the
    // request is complete (the post context then ends), else null.
    std::unique_ptr<Response> ContinuePost(DWORD bytesDesired);
    bool AbortPost();
    bool IsPostContextActive() const { return m_stat.m_bIsActive; }
    void QueryPostStat(PostStat& stat) const;

private:
    struct PostContext;
    struct Handles;

    // A host, or an IPv6 literal in brackets with nothing glued to it.
    static bool IsHostWellFormed(const UrlAnalyzer& parts);
    void ThrowIfPostActive(const char* method) const;
    Handles OpenRequest(const StringType& url, DWORD flags, const StringType& verb);
    void StartPostContext(const StringType& url, DWORD flags, bool multipart);
    void EndPostContext();
    std::string EncodeText(const StringType& text) const;
    std::string NarrowBoundary() const;
    std::unique_ptr<Response> FinishPost();
    std::unique_ptr<Response> _ProceedUploadContext(DWORD bytesDesired);
    std::unique_ptr<Response> _ProceedPostContext(DWORD bytesDesired);
    void WriteCurrentData(DWORD bytesDesired);
    bool CurrentParamUnfinished() const {
        return m_stat.m_postedCount > 0 &&
               m_stat.m_currParamPostedByte < m_stat.m_currParamTotalByte;
    }
    void BeginParam(DWORD index);
    void _WritePost(const void* data, DWORD length, bool isData);
    void _WritePost(const std::string& bytes, bool isData) {
        _WritePost(bytes.data(), static_cast<DWORD>(bytes.size()), isData);
    }
    template <typename Operation>
    auto Guarded(Operation operation);

    Map m_headers;
    Map m_params;
    UINT m_codePage = CP_ACP;
    bool m_useUtf8 = false;
    bool m_strictFileCheck = false;
    std::optional<StringType> m_boundary;
    std::optional<StringType> m_contentType;

    StringType m_userAgent;
    DWORD m_accessType = inet::INTERNET_OPEN_TYPE_PRECONFIG;
    StringType m_proxy;
    StringType m_proxyBypass;
    DWORD m_openFlags = 0;
    StringType m_proxyUser;
    StringType m_proxyPassword;

    std::unique_ptr<PostContext> m_context;
    bool m_urlEncodedPost = true;
    PostStat m_stat;
    PostStat m_startStat;
};

using CHttpClient = CHttpClientT<CHttpToolW, CHttpEncoderW>;
using CHttpClientMap = CHttpClientMapT<CHttpToolW>;
using CHttpPostStat = CHttpPostStatT<CHttpToolW>;
using CHttpResponse = CHttpResponseT<CHttpToolW>;
using CHttpUrlAnalyzer = CHttpUrlAnalyzerT<CHttpToolW>;

extern template class CHttpClientT<CHttpToolW, CHttpEncoderW>;

}  // namespace Kesto
