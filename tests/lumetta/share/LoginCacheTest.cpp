// The login cache and what each finished page of the authorisation dialog
// means, in the review window's small control and in the browser window.

#include <gtest/gtest.h>

#include "lumetta/share/LoginCache.h"

namespace {

using share::PageOutcome;

TEST(LoginCache, OnlyTheSameCredentialsWithATokenSkipTheLogin) {
    struct Case {
        const char* cachedUser;
        const char* cachedPassword;
        const char* cachedToken;
        const char* user;
        const char* password;
        bool cached;
    } cases[] = {
        {"anna", "pw", "T", "anna", "pw", true},
        {"anna", "pw", "T", "anna", "PW", false},  // compared exactly
        {"anna", "pw", "T", "Anna", "pw", false},
        {"anna", "pw", "", "anna", "pw", false},  // no token yet
        {"", "", "T", "", "", false},             // empty credentials never match
    };
    for (const Case& c : cases) {
        CacheLogin(QString::fromLatin1(c.cachedUser), QString::fromLatin1(c.cachedPassword),
                   QString::fromLatin1(c.cachedToken));
        EXPECT_EQ(IsLoginCached(QString::fromLatin1(c.user), QString::fromLatin1(c.password)),
                  c.cached)
            << c.user << " " << c.password << " " << c.cachedToken;
    }
    CacheLogin({}, {}, {});
}

const QString kSuccessAddress =
    QStringLiteral("https://h:1/connect/login_success.html#access_token=TOK&expires_in=0");
const QString kDeniedAddress =
    QStringLiteral("https://h:1/connect/login_success.html?error=user_denied&error_reason=x");

TEST(AuthorisationPages, TheSmallControlTakesTheSuccessPageAndSendsTheRestToTheUser) {
    struct Case {
        const char* text;
        QString address;
        PageOutcome outcome;
        const char* token;
    } cases[] = {
        {"success", kSuccessAddress, PageOutcome::Token, "TOK"},
        {"SUCCESS", kSuccessAddress, PageOutcome::Token, "TOK"},
        // Only the whole text counts here.
        {"success!", kSuccessAddress, PageOutcome::PermissionWindow, ""},
        // The user decides in the browser window; the page finishes once.
        {"Application 1 is making a Request for Permission", {}, PageOutcome::PermissionWindow, ""},
        // A login form: the user signs in in the browser window.
        {"Log in E-mail Password", {}, PageOutcome::PermissionWindow, ""},
    };
    for (const Case& c : cases) {
        g_bPermissionSeen = false;
        const share::PageResult result =
            share::ProcessWindowPage(QString::fromLatin1(c.text), c.address);
        EXPECT_EQ(result.outcome, c.outcome) << c.text;
        EXPECT_EQ(result.token.toStdString(), c.token) << c.text;
    }
}

TEST(AuthorisationPages, TheBrowserWindowWaitsForTheUserThenReadsTheToken) {
    g_bDialogPermissionSeen = false;
    const QString permission = QStringLiteral("Request for permission ... Allow Deny");
    struct Step {
        QString text;
        QString address;
        PageOutcome outcome;
        bool refusal;
    } steps[] = {
        {permission, {}, PageOutcome::Wait, false},  // the user decides
        {permission, {}, PageOutcome::Wait, false},  // shown again: still the user's
        {QStringLiteral("Log in"), {}, PageOutcome::Wait, false},
        {QStringLiteral("success"), kDeniedAddress, PageOutcome::Token, true},
        {QStringLiteral("success"), kSuccessAddress, PageOutcome::Token, false},
    };
    for (const Step& s : steps) {
        const share::PageResult result = share::ProcessDialogPage(s.text, s.address);
        EXPECT_EQ(result.outcome, s.outcome) << s.text.toStdString();
        if (result.outcome == PageOutcome::Token) {
            EXPECT_EQ(share::IsRefusal(result.token), s.refusal) << result.token.toStdString();
        }
    }
    EXPECT_TRUE(g_bDialogPermissionSeen);
}

}  // namespace
