/*
 * Keeps the process's one off-the-record QWebEngineProfile and carries cookies between it and the
 * program's store as Netscape cookie-file lines. CopyInetCookies parses each exported line with
 * CookieFromLine into the profile. The cookie store's signals turn each added or removed cookie
 * into a line with LineFromCookie and hand it to importCookie. Until SetHostServices has been
 * called, neither direction moves anything. TrustedByExtraCa rereads the CA file on each check,
 * adds it to Qt's default SSL configuration and verifies the page's chain for its host.
 */
#include "platform/web/WebProfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QNetworkCookie>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdlib>
#include <vector>

#include "platform/web/EngineModule.h"
#include "platform/web/Log.h"

namespace web {

namespace {

// Made by SharedProfile and parented to the application object, so it goes with that object.
QWebEngineProfile* g_profile = nullptr;
const HostServices* g_host = nullptr;

// False when there is no host or no importCookie, so the caller logs the cookie as not handed
// over.
bool ImportCookie(const std::string& line) {
    return g_host != nullptr && g_host->importCookie != nullptr && g_host->importCookie(line);
}
// The marker is put before the domain field; any other line starting with '#' is a comment line.
constexpr const char kHttpOnlyPrefix[] = "#HttpOnly_";

// Splits on every tab and keeps empty fields, so n tabs give n+1 fields: "a\t\tb" gives "a", ""
// and "b".
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// Pages the browser sets cookies on reach the internet calls at once, so a
// request made right after a page loaded already carries them.
void ConnectCookieStore(QWebEngineProfile* profile) {
    QWebEngineCookieStore* store = profile->cookieStore();
    // With the store as context, the connection ends with the store. A failed removal is not
    // logged, unlike a failed addition.
    QObject::connect(store, &QWebEngineCookieStore::cookieAdded, store,
                     [](const QNetworkCookie& cookie) {
                         if (!ImportCookie(LineFromCookie(cookie))) {
                             qCWarning(lcWeb) << "cannot hand the cookie" << cookie.name() << "of"
                                              << cookie.domain() << "to the internet calls";
                         }
                     });
    QObject::connect(
        store, &QWebEngineCookieStore::cookieRemoved, store,
        [](const QNetworkCookie& cookie) { ImportCookie(LineFromCookie(cookie, true)); });
}

// The CA of LUMETTA_CA_FILE, read when a certificate is checked, so that a
// new file named there counts from the next check on.
QList<QSslCertificate> ExtraCa() {
    const char* caFile = std::getenv("LUMETTA_CA_FILE");
    // An unset or empty variable gives no extra CA, so a refused certificate stays refused.
    if (caFile == nullptr || *caFile == '\0') {
        return {};
    }
    const QList<QSslCertificate> cas = QSslCertificate::fromPath(QString::fromLocal8Bit(caFile));
    if (cas.isEmpty()) {
        qCWarning(lcWeb) << "no CA certificate could be read from" << caFile;
    }
    return cas;
}

// Our CA joins the ones Qt's own certificate checks trust, so that a chain
// the engine could not place can be checked against it.
void TrustForChecks(const QList<QSslCertificate>& cas) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> missing;
    for (const QSslCertificate& ca : cas) {
        // Only certificates not yet trusted are added, and the default configuration is rewritten
        // only when there is something new, so repeated checks do not grow the list.
        if (!configuration.caCertificates().contains(ca)) {
            missing.append(ca);
        }
    }
    if (!missing.isEmpty()) {
        configuration.addCaCertificates(missing);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
}

}  // namespace

void SetHostServices(const HostServices* host) {
    g_host = host;
}

QWebEngineProfile* SharedProfile() {
    if (g_profile == nullptr) {
        // No storage name: nothing of the browsing is written to disk.
        g_profile = new QWebEngineProfile(QCoreApplication::instance());
        g_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        g_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        ConnectCookieStore(g_profile);
    }
    return g_profile;
}

bool ProfileMade() {
    return g_profile != nullptr;
}

void CopyInetCookies(QWebEngineProfile* profile) {
    if (g_host == nullptr || g_host->exportCookies == nullptr) {
        return;
    }
    // Lines that CookieFromLine rejects, such as comments or malformed lines, are skipped without
    // a message.
    for (const std::string& line : g_host->exportCookies()) {
        QNetworkCookie cookie;
        QUrl origin;
        if (CookieFromLine(line, cookie, origin)) {
            profile->cookieStore()->setCookie(cookie, origin);
        }
    }
}

bool CookieFromLine(const std::string& line, QNetworkCookie& cookie, QUrl& origin) {
    std::string text = line;
    bool httpOnly = false;
    // rfind at position 0 is a prefix test; erasing the prefix leaves the domain as the first
    // field.
    if (text.rfind(kHttpOnlyPrefix, 0) == 0) {
        httpOnly = true;
        text.erase(0, sizeof kHttpOnlyPrefix - 1);
    } else if (text.empty() || text[0] == '#') {
        return false;
    }
    const std::vector<std::string> fields = SplitTabs(text);
    // The seven fields are: domain, subdomain flag, path, secure flag, expiry, name and value. A
    // value holding a tab makes eight fields and is rejected.
    if (fields.size() != 7 || fields[0].empty()) {
        return false;
    }
    const QString domain = QString::fromStdString(fields[0]);
    const bool secure = fields[3] == "TRUE";
    cookie =
        QNetworkCookie(QByteArray::fromStdString(fields[5]), QByteArray::fromStdString(fields[6]));
    cookie.setPath(QString::fromStdString(fields[2]));
    cookie.setSecure(secure);
    cookie.setHttpOnly(httpOnly);
    // atoll gives 0 for text that is not a number, and 0 leaves a session cookie with no expiry.
    const long long expires = std::atoll(fields[4].c_str());
    if (expires != 0) {
        cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expires));
    }
    // The leading dot is dropped for the origin host and put back only when the flag is TRUE. For
    // example, ".a.test FALSE" becomes a host-only cookie of a.test.
    QString host = domain.startsWith(QLatin1Char('.')) ? domain.mid(1) : domain;
    if (fields[1] == "TRUE") {
        cookie.setDomain(QLatin1Char('.') + host);  // the domain and every host below it
    }
    origin.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(host);
    origin.setPath(QStringLiteral("/"));
    // A domain of just "." leaves an empty host; if that origin is invalid, false is returned and
    // the cookie is not set.
    return origin.isValid();
}

std::string LineFromCookie(const QNetworkCookie& cookie, bool removed) {
    QString domain = cookie.domain();
    // A leading dot writes TRUE, the inverse of CookieFromLine.
    const bool tailMatch = domain.startsWith(QLatin1Char('.'));
    std::string line = cookie.isHttpOnly() ? kHttpOnlyPrefix : "";
    line += domain.toStdString();
    line += tailMatch ? "\tTRUE\t" : "\tFALSE\t";
    line += (cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path()).toStdString();
    line += cookie.isSecure() ? "\tTRUE\t" : "\tFALSE\t";
    // An expiry in the past makes the store drop the cookie.
    const long long expires = removed ? 1
                              : cookie.isSessionCookie()
                                  ? 0
                                  : cookie.expirationDate().toSecsSinceEpoch();
    line += std::to_string(expires) + "\t";
    line += cookie.name().toStdString() + "\t" + cookie.value().toStdString();
    return line;
}

bool TrustedByExtraCa(const QWebEngineCertificateError& error) {
    // The file is reread at every check, not cached.
    const QList<QSslCertificate> cas = ExtraCa();
    QList<QSslCertificate> chain = error.certificateChain();
    if (cas.isEmpty() || chain.isEmpty()) {
        return false;
    }
    // The CA is added to Qt's default configuration so that the verify call below checks the chain
    // against it.
    TrustForChecks(cas);
    // The root is looked up among the trusted CAs, not taken from the chain.
    while (chain.size() > 1 && cas.contains(chain.last())) {
        chain.removeLast();
    }
    // The host name takes part in the verification, so a chain that verifies but names another
    // host is refused; only the first error is logged.
    const QList<QSslError> errors = QSslCertificate::verify(chain, error.url().host());
    if (!errors.isEmpty()) {
        qCWarning(lcWeb) << "certificate of" << error.url().host()
                         << "refused:" << errors.first().errorString();
        return false;
    }
    return true;
}

}  // namespace web
