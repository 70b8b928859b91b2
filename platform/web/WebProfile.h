#pragma once
// The one browsing profile of the process and what it shares with the
// internet calls: cookies both ways and the extra CA of LUMETTA_CA_FILE.

#include <QString>
#include <string>

class QNetworkCookie;
class QWebEngineCertificateError;
class QWebEngineProfile;
class QUrl;

namespace web {

struct HostServices;
// The program's cookie store, given when the module is loaded.
void SetHostServices(const HostServices* host);

// Made on the first call, which starts the web engine.
QWebEngineProfile* SharedProfile();
bool ProfileMade();

// Copies every cookie of the internet calls' store into the profile.
void CopyInetCookies(QWebEngineProfile* profile);

// A Netscape cookie-file line, as the internet calls' store writes and
// reads them, to a browser cookie and back. `origin` gets the address a
// host-only cookie belongs to. False for a line that is not a cookie.
bool CookieFromLine(const std::string& line, QNetworkCookie& cookie, QUrl& origin);
std::string LineFromCookie(const QNetworkCookie& cookie, bool removed = false);

// Whether a certificate the engine refused chains to the LUMETTA_CA_FILE CA
// and names the host of the page.
bool TrustedByExtraCa(const QWebEngineCertificateError& error);

}  // namespace web
