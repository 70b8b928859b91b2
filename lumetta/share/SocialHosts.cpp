/*
 * Builds the social network's addresses from hosts and a scheme read from the environment on every
 * call, with built-in defaults when a variable is unset. SplitHost turns a host string into a name
 * and a port for a connection. Encode serves both address and form encoding. TokenFromAddress cuts
 * the token, or the refusal reason, out of a login-success address. The builders at the end
 * percent-encode user text and album ids but pass tokens on as given.
 */
#include "lumetta/share/SocialHosts.h"

#include <cstdlib>

namespace share {

namespace {

QString FromEnvironment(const char* name, const char* fallback) {
    // An empty variable counts as unset, so LUMETTA_SOCIAL_WEB_HOST set to nothing still gives the
    // default.
    const char* value = std::getenv(name);
    return QString::fromUtf8(value != nullptr && *value != '\0' ? value : fallback);
}

QByteArray Encode(const QString& text, bool form) {
    QByteArray out;
    // Works on UTF-8 bytes, so "é" becomes two escapes, %C3%A9, and "/" becomes %2F in both modes.
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            out += byte;
        } else if (c == ' ' && form) {
            out += '+';
        } else {
            out += '%';
            // The high four bits come first, then the low four, as upper-case hex digits.
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 15];
        }
    }
    return out;
}

}  // namespace

QString LoginHost() {
    return FromEnvironment("LUMETTA_SOCIAL_LOGIN_HOST", kDefaultHost);
}
QString WebHost() {
    return FromEnvironment("LUMETTA_SOCIAL_WEB_HOST", kDefaultHost);
}
QString GraphHost() {
    return FromEnvironment("LUMETTA_SOCIAL_GRAPH_HOST", kDefaultHost);
}
QString VideoHost() {
    return FromEnvironment("LUMETTA_SOCIAL_VIDEO_HOST", kDefaultHost);
}
QString SuccessScheme() {
    return FromEnvironment("LUMETTA_SOCIAL_SUCCESS_SCHEME", "https");
}

HostAndPort SplitHost(const QString& hostAndPort) {
    HostAndPort result;
    const int bracket = hostAndPort.lastIndexOf(QLatin1Char(']'));
    const int colon = hostAndPort.lastIndexOf(QLatin1Char(':'));
    result.host = hostAndPort;
    // Splits only at a colon after any closing bracket, and in an unbracketed host only when it is
    // the sole colon. So "example:8080" gives example and 8080, "[::1]:8443" gives ::1 and 8443,
    // and a bare "::1" is kept whole with port 443.
    if (colon > bracket && (bracket >= 0 || hostAndPort.indexOf(QLatin1Char(':')) == colon)) {
        bool ok = false;
        const uint port = hostAndPort.mid(colon + 1).toUInt(&ok);
        // A port of 0, one above 65535 or one that is not a number keeps 443, but the host is
        // still cut at the colon.
        if (ok && port > 0 && port <= 65535) {
            result.port = static_cast<std::uint16_t>(port);
        }
        result.host = hostAndPort.left(colon);
    }
    if (result.host.startsWith(QLatin1Char('[')) && result.host.endsWith(QLatin1Char(']'))) {
        result.host = result.host.mid(1, result.host.size() - 2);
    }
    return result;
}

QByteArray PercentEncode(const QString& text) {
    return Encode(text, false);
}

QByteArray FormEncode(const QString& text) {
    return Encode(text, true);
}

QString TokenFromAddress(const QString& address) {
    static const QString kKey = QStringLiteral("access_token=");
    const int at = address.indexOf(kKey);
    const QString rest = at >= 0 ? address.mid(at + kKey.size()) : address.mid(13);
    // QString::left treats the -1 of a missing "&" as the whole rest, so
    // "...#access_token=abc&expires_in=0" and "...#access_token=abc" both give "abc".
    return rest.left(rest.indexOf(QLatin1Char('&')));
}

}  // namespace share

QString OAUTH_URL() {
    const QString web = share::WebHost();
    return QStringLiteral("https://") + web + QStringLiteral("/dialog/oauth?client_id=") +
           QLatin1String(share::kApplicationId) + QStringLiteral("&redirect_uri=") +
           share::SuccessScheme() + QStringLiteral("://") + web +
           QStringLiteral("/connect/login_success.html") +
           QStringLiteral(
               "&&scope=email,read_stream,offline_access,publish_stream,"
               "user_activities,user_website,user_videos,user_photos,"
               "user_relationships,user_about_me") +
           QStringLiteral("&response_type=token");
}

QString AlbumsUrl(const QString& token) {
    return QStringLiteral("https://") + share::GraphHost() +
           QStringLiteral("/me/albums?access_token=") + token;
}

QString PhotoUploadUrl(const QString& albumId, const QString& token) {
    return QStringLiteral("https://") + share::GraphHost() + QStringLiteral("/") +
           QString::fromLatin1(share::PercentEncode(albumId)) +
           QStringLiteral("/photos?access_token=") + token;
}

QString VideoUploadUrl(const QString& title, const QString& description, const QString& token) {
    return QStringLiteral("https://") + share::VideoHost() + QStringLiteral("/me/videos?") +
           QStringLiteral("title=") + QString::fromLatin1(share::PercentEncode(title)) +
           QStringLiteral("&description=") +
           QString::fromLatin1(share::PercentEncode(description)) +
           QStringLiteral("&access_token=") + token;
}
