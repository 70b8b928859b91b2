#pragma once
// What the sharing flow keeps for the life of the process: the credentials
// that led to the last access token, and whether the permission page was
// seen. A second upload with the same credentials skips the login and the
// authorisation.
//
// Threads: the user-interface thread only.

#include <QString>

extern QString g_cachedUser;
extern QString g_cachedPassword;
extern QString g_cachedToken;

// Set once each, never cleared: by the review window's page handler and by
// the browser window's.
extern bool g_bPermissionSeen;
extern bool g_bDialogPermissionSeen;

// Both texts non-empty, equal to the cached ones, and a token cached.
bool IsLoginCached(const QString& user, const QString& password);
// Keeps a token with the credentials that led to it.
void CacheLogin(const QString& user, const QString& password, const QString& token);

namespace share {

// What a finished page of the authorisation dialog means.
enum class PageOutcome {
    Wait,              // nothing to do until the next page
    Token,             // the login-success page: the token (or refusal) is read
    PermissionWindow,  // the user must decide: open the browser window
};
struct PageResult {
    PageOutcome outcome = PageOutcome::Wait;
    QString token;  // for Token: may hold "user_denied" after a refusal
};

// The review window's small browser control, from its page text and address.
// The success page gives the token. Any other page needs the user, in the
// browser window: the permission page (noted in g_bPermissionSeen), or a
// login form when the cookies of the password login were not taken.
PageResult ProcessWindowPage(const QString& bodyText, const QString& address);

// The browser window: the first permission page is left to the user (noted
// in g_bDialogPermissionSeen); a page whose text begins with "success" gives
// the token; anything else waits for the user's next page.
PageResult ProcessDialogPage(const QString& bodyText, const QString& address);

// The refusal: no token, or one that says the user denied it.
bool IsRefusal(const QString& token);

}  // namespace share
