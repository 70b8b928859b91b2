#pragma once
// CHttpResponseT: the answer to a request. It owns the request, connection
// and internet handles and closes them (request first) when destroyed. Status
// and headers are queried on first use and cached.

#include <QSet>
#include <QString>

#include <optional>

#include "lumetta/net/HttpClientMap.h"
#include "lumetta/net/HttpTool.h"

namespace Kesto {

template <typename HttpTool>
class CHttpResponseT {
public:
    using StringType = typename HttpTool::StringType;

    CHttpResponseT(HINTERNET internet, HINTERNET connection, HINTERNET request, UINT codePage)
        : m_hInternet(internet),
          m_hConnection(connection),
          m_hRequest(request),
          m_codePage(codePage) {}
    ~CHttpResponseT() {
        CHttpToolA::CloseHandle(m_hRequest);
        CHttpToolA::CloseHandle(m_hConnection);
        CHttpToolA::CloseHandle(m_hInternet);
    }
    CHttpResponseT(const CHttpResponseT&) = delete;
    CHttpResponseT& operator=(const CHttpResponseT&) = delete;

    DWORD GetStatus() {
        if (!m_status) {
            m_status = CHttpToolA::QueryStatusCode(m_hRequest);
        }
        return *m_status;
    }
    StringType GetStatusText() {
        if (!m_statusText) {
            m_statusText =
                HttpTool::Ansi2Unicode(CHttpToolA::QueryStatusText(m_hRequest), m_codePage);
        }
        return *m_statusText;
    }
    // The first value of the header, or none. Every occurrence is loaded on
    // the first request for a name.
    std::optional<StringType> GetHeader(const StringType& name) {
        const StringType key = name.toLower();
        if (!m_loadedHeaders.contains(key)) {
            DWORD index = 0;
            while (std::optional<StringType> value =
                       HttpTool::GetHeader(m_hRequest, name, &index, m_codePage)) {
                m_headers.Add(name, std::move(value));
            }
            m_loadedHeaders.insert(key);
        }
        const auto* stored = m_headers.Get(name);
        return stored ? stored->szValue : std::nullopt;
    }
    // False when the response has no Content-Length.
    bool GetContentLength(DWORD& length) {
        std::optional<StringType> value = GetHeader(StringType("Content-Length"));
        if (!value) {
            return false;
        }
        bool ok = false;
        length = value->trimmed().toUInt(&ok);
        return ok;
    }
    // Reads at most length body bytes; 0 at the end of the body.
    DWORD ReadContent(BYTE* buffer, DWORD length) {
        return CHttpToolA::ReadContent(m_hRequest, buffer, length);
    }

private:
    HINTERNET m_hInternet;
    HINTERNET m_hConnection;
    HINTERNET m_hRequest;
    UINT m_codePage;
    std::optional<DWORD> m_status;
    std::optional<StringType> m_statusText;
    CHttpClientMapT<HttpTool> m_headers;
    QSet<StringType> m_loadedHeaders;
};

}  // namespace Kesto
