// The authorisation dialog in the embedded browser, after the password login
// of the same process: the permission page answered by pressing its buttons
// in the page, and the token read from the success page's address.

#include <QWebEnginePage>
#include <thread>

#include "ShareFixture.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/BrowserDialog.h"
#include "lumetta/share/FacebookLoginHandler.h"
#include "lumetta/share/LoginCache.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "platform/ui/Window.h"
#include "platform/web/WebBrowser.h"

namespace share_test {
namespace {

using testing_support::WaitFor;

class Authorisation : public ShareTest {
protected:
    void TearDown() override {
        ui::SetModalHook({});
        ShareTest::TearDown();
    }

    void LogIn(const std::string& email, const std::string& password) {
        std::thread worker =
            StartLogin(QString::fromStdString(email), QString::fromStdString(password), &window);
        ASSERT_TRUE(window.WaitFor(UWM_LOGIN_RESULT));
        worker.join();
        ASSERT_EQ(window.Of(UWM_LOGIN_RESULT)[0].lParam, LOGIN_ACCEPTED);
    }

    // The review window's small control on the dialog's address.
    share::PageResult FirstPage() {
        web::CWebBrowser browser;
        bool complete = false;
        browser.SetDocumentComplete([&] { complete = true; });
        browser.Navigate(OAUTH_URL());
        EXPECT_TRUE(WaitFor([&] { return complete; }));
        return share::ProcessWindowPage(browser.BodyText(), browser.LocationURL());
    }

    // The browser window, with the permission page's button of this value
    // pressed as soon as the page is there; the window's token.
    QString AskPermission(const char* decision) {
        ui::SetModalHook([decision](ui::Window& shown) {
            auto* dialog = dynamic_cast<CBrowserDialog*>(&shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->isMaximized());
            ASSERT_TRUE(WaitFor([dialog] {
                return dialog->Browser()->BodyText().contains(
                    QStringLiteral("request for permission"), Qt::CaseInsensitive);
            }));
            dialog->Browser()->Page()->runJavaScript(
                QStringLiteral("document.querySelector('button[value=%1]').click()")
                    .arg(QLatin1String(decision)));
        });
        CBrowserDialog dialog(OAUTH_URL());
        dialog.m_closeDelayMs = 0;
        EXPECT_EQ(dialog.RunModal(), ui::IDOK);
        return dialog.m_strToken;
    }
};

TEST_F(Authorisation, AllowGivesATokenThatReadsTheAlbumsAndIsNotAskedForAgain) {
    const std::string email = hub.NewAccount("secret");
    LogIn(email, "secret");
    const size_t from = LogSize();

    // The login's cookies reach the browser: the dialog asks for permission
    // instead of showing its login form.
    share::PageResult first = FirstPage();
    EXPECT_EQ(first.outcome, share::PageOutcome::PermissionWindow);
    EXPECT_TRUE(g_bPermissionSeen);

    const QString token = AskPermission("allow");
    ASSERT_FALSE(share::IsRefusal(token)) << token.toStdString();
    std::thread worker = StartAlbumRequest(AlbumsUrl(token), &window, QStringLiteral("Lumetta"));
    ASSERT_TRUE(window.WaitFor(UWM_ALBUMS_LOADED));
    worker.join();
    EXPECT_EQ(g_albumNames, (QStringList{"Webcam Photos", "Family"}));

    // Once allowed, the small control lands on the success page at once.
    const share::PageResult again = FirstPage();
    EXPECT_EQ(again.outcome, share::PageOutcome::Token);
    EXPECT_FALSE(share::IsRefusal(again.token));

    const std::string log = LogSince(from);
    EXPECT_NE(log.find("@BrowserDialog@CBrowserDialog::DocumentCompleteWebControl@"),
              std::string::npos);
    for (const QString& secret : {token, again.token}) {
        EXPECT_EQ(log.find(secret.toStdString()), std::string::npos);
    }
}

TEST_F(Authorisation, DenyIsARefusal) {
    const std::string email = hub.NewAccount("secret");
    LogIn(email, "secret");
    EXPECT_EQ(FirstPage().outcome, share::PageOutcome::PermissionWindow);
    const QString token = AskPermission("deny");
    EXPECT_TRUE(token.contains(QStringLiteral("user_denied"))) << token.toStdString();
    EXPECT_TRUE(share::IsRefusal(token));
}

TEST_F(Authorisation, ClosingTheBrowserWindowLeavesNoToken) {
    ui::SetModalHook([](ui::Window& shown) { shown.close(); });
    CBrowserDialog dialog(OAUTH_URL());
    EXPECT_EQ(dialog.RunModal(), ui::IDCANCEL);
    EXPECT_TRUE(share::IsRefusal(dialog.m_strToken));
}

}  // namespace
}  // namespace share_test
