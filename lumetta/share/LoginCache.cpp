/*
 * Keeps the last login's credentials and token for the life of the process, and sorts the finished
 * pages of the authorisation flow. The review window's handler sends every page except the success
 * page on to the browser window. The browser window's handler waits for a page that begins with
 * "success". Each handler records in its own flag that it has seen the permission page.
 */
#include "lumetta/share/LoginCache.h"

#include "lumetta/share/SocialHosts.h"

QString g_cachedUser;
QString g_cachedPassword;
QString g_cachedToken;
bool g_bPermissionSeen = false;
bool g_bDialogPermissionSeen = false;

bool IsLoginCached(const QString& user, const QString& password) {
    // Example: with "u", "p" and token "t" cached, only "u" and "p" match; empty texts never
    // match, even when empty ones were cached.
    return !user.isEmpty() && !password.isEmpty() && user == g_cachedUser &&
           password == g_cachedPassword && !g_cachedToken.isEmpty();
}

void CacheLogin(const QString& user, const QString& password, const QString& token) {
    g_cachedUser = user;
    g_cachedPassword = password;
    g_cachedToken = token;
}

namespace share {

namespace {
const QString kPermission = QStringLiteral("request for permission");
const QString kSuccess = QStringLiteral("success");
}  // namespace

PageResult ProcessWindowPage(const QString& bodyText, const QString& address) {
    const QString text = bodyText.toLower();
    // The lowered text must equal "success" as a whole, unlike the browser window's handler, which
    // accepts any text that begins with it.
    if (text.compare(kSuccess, Qt::CaseInsensitive) == 0) {
        return {PageOutcome::Token, TokenFromAddress(address)};
    }
    // Each page finishes loading once here, so the permission page is not
    // waited out for a second completion: it goes to the user at once.
    if (text.contains(kPermission)) {
        g_bPermissionSeen = true;
    }
    return {PageOutcome::PermissionWindow, {}};
}

PageResult ProcessDialogPage(const QString& bodyText, const QString& address) {
    const QString text = bodyText.toLower();
    // Once the flag is set, a later permission page falls through to the checks below and also
    // ends in Wait.
    if (text.contains(kPermission) && !g_bDialogPermissionSeen) {
        g_bDialogPermissionSeen = true;
        return {};
    }
    if (text.startsWith(kSuccess)) {
        return {PageOutcome::Token, TokenFromAddress(address)};
    }
    return {};
}

bool IsRefusal(const QString& token) {
    return token.isEmpty() || token.contains(QStringLiteral("user_denied"));
}

}  // namespace share
