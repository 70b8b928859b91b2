#pragma once
// Where the social network lives and the addresses built on it. The four
// hosts and the scheme of the login-success page are deployment values read
// from the environment on every call:
//   LUMETTA_SOCIAL_LOGIN_HOST, LUMETTA_SOCIAL_WEB_HOST,
//   LUMETTA_SOCIAL_GRAPH_HOST, LUMETTA_SOCIAL_VIDEO_HOST   host or host:port
//   LUMETTA_SOCIAL_SUCCESS_SCHEME                          http or https
// Unset, every host is the local service at 127.0.0.1:8443 and the scheme
// is https.

#include <QString>
#include <cstdint>

namespace share {

constexpr const char* kApplicationId = "507193884216350";
constexpr const char* kDefaultHost = "127.0.0.1:8443";

QString LoginHost();
QString WebHost();
QString GraphHost();
QString VideoHost();
QString SuccessScheme();

// A "host" or "host:port" (an IPv6 literal in brackets) split for a
// connection; port 443 when none is given or it is not a number.
struct HostAndPort {
    QString host;
    std::uint16_t port = 443;
};
HostAndPort SplitHost(const QString& hostAndPort);

// Text for an address or a form: UTF-8, letters, digits and "*-._" kept,
// every other byte as %XX. A space is %20 in an address (its "+" would stay
// a plus there) and "+" in a form body.
QByteArray PercentEncode(const QString& text);
QByteArray FormEncode(const QString& text);

// The token of a login-success page address: the text after
// "access_token=" up to the next "&". An address without it (a refusal)
// gives everything after its first 13 characters up to the first "&", which
// then holds the refusal's reason, for example "user_denied".
QString TokenFromAddress(const QString& address);

}  // namespace share

// The authorisation dialog on the web host, with the login-success page as
// the redirect address.
QString OAUTH_URL();
// The user's album list; the token goes unencoded, as the network gave it.
QString AlbumsUrl(const QString& token);
// A photo into an album.
QString PhotoUploadUrl(const QString& albumId, const QString& token);
// A video with its title and description, percent-encoded so that every
// character the user typed reaches the network as typed.
QString VideoUploadUrl(const QString& title, const QString& description, const QString& token);
