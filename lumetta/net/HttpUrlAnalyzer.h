/*
 * Splits a URL string into its parts by moving one cursor forward from the first "://". Analyze
 * first resets every part, then takes host, optional port, path, query and fragment in that order.
 * Each part ends at the first character that can begin a later part. The accessors return the
 * parts found by the most recent call.
 */
#pragma once
// CHttpUrlAnalyzerT: splits a URL into scheme, host, port, path, query (with
// its "?") and fragment (with its "#"). Only the splitting is done here; the
// client judges the parts.

#include <QString>

namespace Kesto {

template <typename HttpTool>
class CHttpUrlAnalyzerT {
public:
    using StringType = typename HttpTool::StringType;

    // False when the URL has no "://".
    bool Analyze(const StringType& url) {
        *this = CHttpUrlAnalyzerT();
        // The scheme is everything before the first "://", even text that holds "/" or "?".
        const qsizetype schemeEnd = url.indexOf(QStringLiteral("://"));
        if (schemeEnd < 0) {
            return false;
        }
        m_scheme = url.left(schemeEnd);
        qsizetype pos = schemeEnd + 3;
        qsizetype hostEnd = pos;
        if (hostEnd < url.size() && url[hostEnd] == u'[') {  // an IPv6 literal holds ":"
            const qsizetype close = url.indexOf(u']', hostEnd);
            hostEnd = close < 0 ? url.size() : close + 1;
        } else {
            while (hostEnd < url.size() && !IsOneOf(url[hostEnd], u"/?#:")) {
                ++hostEnd;
            }
        }
        m_host = url.mid(pos, hostEnd - pos);
        // Taken before the port is parsed, so for the URL above this is ":80/p".
        m_afterHost = url.mid(hostEnd);
        pos = hostEnd;
        if (pos < url.size() && url[pos] == u':') {
            m_hasPort = true;
            qsizetype portEnd = ++pos;
            while (portEnd < url.size() && !IsOneOf(url[portEnd], u"/?#")) {
                ++portEnd;
            }
            m_port = url.mid(pos, portEnd - pos);
            pos = portEnd;
        }
        qsizetype pathEnd = pos;
        while (pathEnd < url.size() && !IsOneOf(url[pathEnd], u"?#")) {
            ++pathEnd;
        }
        m_path = url.mid(pos, pathEnd - pos);
        pos = pathEnd;
        if (pos < url.size() && url[pos] == u'?') {
            // The query runs from "?" up to, but not including, any "#".
            qsizetype queryEnd = url.indexOf(u'#', pos);
            if (queryEnd < 0) {
                queryEnd = url.size();
            }
            m_query = url.mid(pos, queryEnd - pos);
            pos = queryEnd;
        }
        // Here pos is at "#" or at the end, so the fragment is either empty or starts with "#".
        m_fragment = url.mid(pos);
        return true;
    }

    const StringType& Scheme() const { return m_scheme; }
    const StringType& Host() const { return m_host; }
    bool HasPort() const { return m_hasPort; }
    const StringType& Port() const { return m_port; }
    const StringType& Path() const { return m_path; }
    const StringType& Query() const { return m_query; }
    const StringType& Fragment() const { return m_fragment; }
    // Everything after the host, port included.
    const StringType& AfterHost() const { return m_afterHost; }

private:
    // The set is a zero-terminated UTF-16 list of single characters.
    static bool IsOneOf(QChar c, const char16_t* set) {
        for (; *set; ++set) {
            if (c == QChar(*set)) {
                return true;
            }
        }
        return false;
    }

    StringType m_scheme, m_host, m_port, m_path, m_query, m_fragment, m_afterHost;
    bool m_hasPort = false;
};

}  // namespace Kesto
