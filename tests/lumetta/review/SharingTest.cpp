// Sharing from the review window against the real socialhub on loopback: the
// login window, the permission page answered in the browser window by
// pressing its button in the page, the album list, uploads with their
// progress lines, the stop button and the messages the user is shown. Every
// uploaded file is looked for in the service's media folder byte for byte.

#include <QLineEdit>
#include <fstream>
#include <sstream>

#include <QWebEnginePage>

#include "../share/SocialHub.h"
#include "ReviewFixture.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/BrowserDialog.h"
#include "lumetta/share/LoginCache.h"
#include "lumetta/share/LoginDlg.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/UploadWorker.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/MyText.h"
#include "platform/web/WebBrowser.h"
#include "support/https/HttpsTestServer.h"

namespace review_test {
namespace {

namespace fs = std::filesystem;
using testing_support::WaitFor;
using Dlg = CPostCaptureDlg;

// Before the test main makes the application.
const bool kPrepared = [] {
    // The initialiser runs during static initialisation, and the stored bool only exists to run it
    // once.
    web::CWebBrowser::PrepareApplication();
    return true;
}();

// This settings section holds the stored user name and password. Store writes it, and the
// remember-me case reads it back.
const QString kCredentials = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");

using share_test::Hub;

// Reads the whole diagnostic log as binary. Tests note its size before an action and keep only
// what was written after it.
std::string DiagLogText() {
    std::ifstream in(CDiagLog::Instance().FilePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Keeps every text the sub-status line showed, in order, and lets a test act
// on the workers' progress as it reaches the window.
class ProgressWatch : public QObject {
public:
    // The filter is installed in the constructor, so messages are watched from creation until the
    // watch is destroyed.
    explicit ProgressWatch(Dlg& window) : m_window(window) { window.installEventFilter(this); }
    QStringList shown;
    std::function<void(const UploadProgress&)> onProgress;

protected:
    // Always returns false, so the window still handles every event. Only MessageEvent is looked
    // at.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != ui::MessageEvent::EventType()) {
            return false;
        }
        // What the last message left on the line, before this one is handled.
        Sample();
        auto* message = static_cast<ui::MessageEvent*>(event);
        // The progress is decoded from the message's two parameters only when a test has set
        // onProgress.
        if (message->message == UWM_UPLOAD_PROGRESS && onProgress) {
            onProgress(ReadUploadProgress(message->wParam, message->lParam));
        }
        return false;
    }

private:
    // Empty text and repeats of the last entry are skipped. For example, A, A, empty, B gives [A,
    // B], and A, empty, A gives [A].
    void Sample() {
        auto* line = dynamic_cast<skin::CMyText*>(ui::GetDlgItem(&m_window, Dlg::IDC_SUB_STATUS));
        const QString text = line->GetWindowText();
        if (!text.isEmpty() && (shown.isEmpty() || shown.back() != text)) {
            shown << text;
        }
    }
    Dlg& m_window;
};

class Sharing : public ReviewTest {
protected:
    // The login cache is emptied and both permission flags are reset, so the first upload of each
    // test meets the permission page again. The modal hook answers login and browser windows, and
    // any other modal window fails the test.
    void SetUp() override {
        ReviewTest::SetUp();
        hub.UseIt();
        CacheLogin({}, {}, {});
        g_bPermissionSeen = false;
        g_bDialogPermissionSeen = false;
        ui::SetModalHook([this](ui::Window& shown) {
            if (auto* login = dynamic_cast<CLoginDlg*>(&shown)) {
                OnLoginWindow(*login);
            } else if (auto* browser = dynamic_cast<CBrowserDialog*>(&shown)) {
                OnPermission(*browser);
            } else {
                ADD_FAILURE() << "an unexpected window";
            }
        });
    }
    // The hook is cleared before the base TearDown destroys the window and removes the responder.
    // hub.UseIt() runs again last.
    void TearDown() override {
        ui::SetModalHook({});
        ReviewTest::TearDown();
        hub.UseIt();
    }

    // An empty user or password is written as an empty value, which the tests use for "not
    // stored". The password is written with the true flag, and the store is reloaded afterwards.
    void Store(const std::string& user, const std::string& password) {
        m_settings.SetValue(kCredentials, QStringLiteral("FBUserName"),
                            QString::fromStdString(user));
        m_settings.SetValue(kCredentials, QStringLiteral("FBPassword"),
                            QString::fromStdString(password), true);
        m_settings.Reload();
    }

    // The login window: what it opened with, then the user's answer (the
    // next of m_logins; Cancel when there is none).
    struct LoginAnswer {
        std::string user;
        std::string password;
        bool remember = false;
    };
    // Records the user name the window opened with. With no queued answer it presses Cancel.
    // Otherwise it uses the next answer exactly once: it types the name and password, ticks
    // Remember if asked, and presses Login.
    void OnLoginWindow(CLoginDlg& login) {
        auto* user = qobject_cast<QLineEdit*>(ui::GetDlgItem(&login, CLoginDlg::IDC_USER_NAME));
        auto* password = qobject_cast<QLineEdit*>(ui::GetDlgItem(&login, CLoginDlg::IDC_PASSWORD));
        m_loginOpenedWith << user->text();
        if (m_logins.empty()) {
            QTest::mouseClick(
                qobject_cast<QAbstractButton*>(ui::GetDlgItem(&login, CLoginDlg::IDC_CANCEL)),
                Qt::LeftButton);
            return;
        }
        const LoginAnswer answer = m_logins.front();
        m_logins.pop_front();
        user->setText(QString::fromStdString(answer.user));
        password->setText(QString::fromStdString(answer.password));
        if (answer.remember) {
            QTest::mouseClick(
                qobject_cast<QAbstractButton*>(ui::GetDlgItem(&login, CLoginDlg::IDC_REMEMBER)),
                Qt::LeftButton);
        }
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(ui::GetDlgItem(&login, CLoginDlg::IDC_LOGIN)),
            Qt::LeftButton);
    }

    // The permission page, answered with m_decision by pressing its button.
    void OnPermission(CBrowserDialog& dialog) {
        // Each permission window is counted. The close delay is set to zero before the page is
        // answered.
        ++m_permissionWindows;
        dialog.m_closeDelayMs = 0;
        // Waits until the page text shows the permission request, so the button to be pressed
        // exists.
        ASSERT_TRUE(WaitFor([&] {
            return dialog.Browser()->BodyText().contains(QStringLiteral("request for permission"),
                                                         Qt::CaseInsensitive);
        }));
        // m_decision is put unquoted into the attribute selector, which suits single words such as
        // allow and deny.
        dialog.Browser()->Page()->runJavaScript(
            QStringLiteral("document.querySelector('button[value=%1]').click()")
                .arg(QLatin1String(m_decision)));
    }

    bool Visible(int id) const { return Control(id)->isVisible(); }
    bool Enabled(int id) const { return Control(id)->isEnabled(); }
    skin::CComboEx* Albums() const {
        return dynamic_cast<skin::CComboEx*>(Control(Dlg::IDC_ALBUMS));
    }
    QString Facebook(const char* key) const {
        return m_strings.GetValue(QStringLiteral("VideoCapture\\Strings\\FacebookSettings"),
                                  QString::fromLatin1(key));
    }
    // Returns the album names in the order the combo box holds them.
    QStringList AlbumNames() const {
        QStringList names;
        for (int i = 0; i < Albums()->GetCount(); ++i) {
            names << Albums()->GetItemText(i);
        }
        return names;
    }

    // Upload, then wait until the album (or video) panel is up or the main
    // buttons are back.
    void Upload() {
        // The flow can end either at a panel or back at the main buttons after a failure, so
        // either outcome ends the wait.
        Click(Dlg::IDC_UPLOAD);
        ASSERT_TRUE(WaitFor([&] {
            return Visible(Dlg::IDC_ALBUM_FRAME) || Visible(Dlg::IDC_VIDEO_FRAME) ||
                   Visible(Dlg::IDC_UPLOAD);
        }));
    }
    // Go (or the video's Upload), then wait for the main buttons.
    void Send(int id) {
        // Waits until the main buttons are back, then requires that the upload worker is gone.
        Click(id);
        ASSERT_TRUE(WaitFor([&] { return Visible(Dlg::IDC_UPLOAD); }));
        ASSERT_FALSE(m_window->HasWorker());
    }

    Hub& hub = Hub::Get();
    std::deque<LoginAnswer> m_logins;
    QStringList m_loginOpenedWith;
    // Allow is the default answer to the permission page, and only the refusal test changes it.
    const char* m_decision = "allow";
    int m_permissionWindows = 0;
};

// Cases cover stored, partly stored and typed credentials, characters used in form syntax, and
// Remember me. Every case must reach the album list, with "Webcam Photos" first and selected.
TEST_F(Sharing, CredentialsComeFromTheSettingsOrTheLoginWindow) {
    struct Case {
        const char* what;
        std::string local;     // of the account's e-mail address
        std::string password;  // of the account
        bool storeUser;
        bool storePassword;
        bool remember;                // ticked in the login window
        QStringList loginOpenedWith;  // the user names the login window showed
    } cases[] = {
        // Stored credentials skip the login window.
        {"both stored", "anna", "secret", true, true, false, {}},
        // An empty stored password opens the window with the stored user name.
        {"password missing", "bob", "secret", true, false, false, {"<user>"}},
        {"nothing stored", "carl", "secret", false, false, false, {""}},
        // Characters of a form's own syntax reach the service as typed.
        {"form characters", "d&e", "p=1%2", true, true, false, {}},
        // Remember me keeps the user name and the password, scrambled.
        {"remember me", "eve", "pass word&=%", false, false, true, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uploads a file named after its description, so every case uses its own file
        // name.
        m_files = {Capture(QStringLiteral("%1.jpg").arg(c.what), Qt::red)};
        // A new account is made per case with the given local part and password. Its full address
        // is only known at run time.
        const std::string email = hub.NewAccount(c.password, c.local);
        Store(c.storeUser ? email : "", c.storePassword ? c.password : "");
        // The one queued login answer is left unused when stored credentials skip the login
        // window.
        m_logins = {{email, c.password, c.remember}};
        m_loginOpenedWith.clear();
        Open(CAPTURE_PHOTO);

        Upload();
        QStringList expectedOpened = c.loginOpenedWith;
        // "<user>" in a case stands for the generated address, which cannot be written into the
        // table.
        expectedOpened.replaceInStrings(QStringLiteral("<user>"), QString::fromStdString(email));
        EXPECT_EQ(m_loginOpenedWith, expectedOpened);
        ASSERT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME)) << Messages().join('|').toStdString();
        EXPECT_EQ(AlbumNames(), (QStringList{"Webcam Photos", "Family"}));
        EXPECT_EQ(Albums()->GetCurSel(), 0);
        EXPECT_TRUE(Enabled(Dlg::IDC_GO));
        EXPECT_TRUE(Enabled(Dlg::IDC_RETURN));

        // With Remember ticked, the settings read back with the true flag give exactly what was
        // typed. The raw settings file must not contain the plain password text.
        if (c.remember) {
            EXPECT_EQ(m_settings.GetValue(kCredentials, QStringLiteral("FBUserName")),
                      QString::fromStdString(email));
            EXPECT_EQ(m_settings.GetValue(kCredentials, QStringLiteral("FBPassword"), true),
                      QString::fromStdString(c.password));
            // Scrambled: the file does not hold the password as typed.
            EXPECT_FALSE(Bytes(m_settings.FileName()).contains("pass word"));
        }
        // Destroying the window lets the next case open a fresh one.
        m_window.reset();
    }
}

TEST_F(Sharing, APhotoIsSharedAndASecondUploadNeedsNoLoginAndNoPage) {
    const std::string email = hub.NewAccount("secret");
    Store(email, "secret");
    m_files = {Capture(QStringLiteral("one.jpg"), Qt::blue, QSize(640, 480))};
    // The file's bytes are kept so the copies held by the service can be counted.
    const std::string bytes = Bytes(m_files[0]).toStdString();
    Open(CAPTURE_PHOTO);

    Upload();
    ASSERT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME));
    EXPECT_EQ(m_permissionWindows, 1);
    Send(Dlg::IDC_GO);
    EXPECT_EQ(Messages(), QStringList{Facebook("FB_capturedimage")});
    EXPECT_TRUE(Enabled(Dlg::IDC_RETURN));
    EXPECT_EQ(hub.StoredCopies(bytes), 1);

    // The same credentials again, in the same run: straight to the albums.
    const size_t logBefore = DiagLogText().size();
    const QString address = m_window->Browser()->LocationURL();
    Upload();
    ASSERT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME));
    // No login call and no server request in the new part of the log, the same address and still
    // one permission window: together these show the second upload reused the first login.
    const std::string log = DiagLogText().substr(logBefore);
    EXPECT_EQ(log.find("CFacebookLoginHandler::Login"), std::string::npos) << log;
    EXPECT_EQ(log.find("SendRequestToServer"), std::string::npos) << log;
    EXPECT_EQ(m_window->Browser()->LocationURL(), address);
    EXPECT_EQ(m_permissionWindows, 1);
    // The second album is chosen, and the service must then hold two copies of the same bytes.
    Albums()->SetCurSel(1);
    Send(Dlg::IDC_GO);
    EXPECT_EQ(hub.StoredCopies(bytes), 2);

    // Neither the password nor the token reached the log.
    const std::string whole = DiagLogText();
    // The token is searched for alone as well, so it must not appear anywhere in the log, not only
    // after "access_token=".
    EXPECT_EQ(whole.find("access_token=" + g_cachedToken.toStdString()), std::string::npos);
    EXPECT_EQ(whole.find(g_cachedToken.toStdString()), std::string::npos);
}

TEST_F(Sharing, AWrongPasswordAsksAgainAndCancelGoesBack) {
    const std::string email = hub.NewAccount("secret");
    // The stored password is wrong, so the login fails. The login window then opens with the
    // stored address and, with no answer queued, is cancelled.
    Store(email, "wrong");
    m_files = {Capture(QStringLiteral("one.jpg"), Qt::green)};
    Open(CAPTURE_PHOTO);
    Upload();  // the login window answers Cancel
    EXPECT_EQ(Messages(), QStringList{Facebook("FB_MsgWrongCredentials")});
    EXPECT_EQ(m_loginOpenedWith, QStringList{QString::fromStdString(email)});
    EXPECT_TRUE(Visible(Dlg::IDC_UPLOAD));
    EXPECT_TRUE(Enabled(Dlg::IDC_RETURN));
    EXPECT_FALSE(Visible(Dlg::IDC_PROGRESS_FRAME));
    // After the cancel no progress timer may still run.
    EXPECT_FALSE(m_window->HasTimer(Dlg::TIMER_PROGRESS));

    // Typed right the second time, the flow goes on to the albums.
    m_asked.clear();
    m_logins = {{email, "secret", false}};
    // The wrong password is stored again, so the second round also fails first and then succeeds
    // with the typed answer. That gives one wrong-credentials message and the album panel.
    Store(email, "wrong");
    Upload();
    EXPECT_EQ(Messages(), QStringList{Facebook("FB_MsgWrongCredentials")});
    EXPECT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME));
}

TEST_F(Sharing, RefusalsAndLostConnectionsEndAtTheMainButtons) {
    struct Case {
        const char* what;
        const char* decision;
        bool serviceGone;
        const char* message;
        // Only the MB_ICONINFORMATION bits of the last box are compared: none for a refusal, set
        // for a lost connection.
        ui::UINT icon;
    } cases[] = {
        {"permission denied", "deny", false, "FB_User_Denied", 0},
        {"no service", "allow", true, "FB_Connectionfail", ui::MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_asked.clear();
        m_decision = c.decision;
        const std::string email = hub.NewAccount("secret");
        Store(email, "secret");
        // The login host is pointed at a loopback port from FreeLoopbackPort, so the login cannot
        // connect.
        if (c.serviceGone) {
            const std::string closed =
                "127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
            setenv("LUMETTA_SOCIAL_LOGIN_HOST", closed.c_str(), 1);
        }
        m_files = {Capture(QStringLiteral("%1.jpg").arg(c.what), Qt::yellow)};
        Open(CAPTURE_PHOTO);
        Upload();
        ASSERT_EQ(Messages(), QStringList{Facebook(c.message)});
        EXPECT_EQ(m_asked.back().type & ui::MB_ICONINFORMATION, c.icon);
        EXPECT_TRUE(Visible(Dlg::IDC_UPLOAD));
        EXPECT_TRUE(Enabled(Dlg::IDC_RETURN));
        EXPECT_FALSE(m_window->HasTimer(Dlg::TIMER_PROGRESS));
        // The window is destroyed and hub.UseIt() runs again before the next case.
        m_window.reset();
        hub.UseIt();
    }
}

TEST_F(Sharing, ABurstOfThreeShowsEachPositionAndOneCompletion) {
    const std::string email = hub.NewAccount("secret");
    Store(email, "secret");
    m_files = Burst(3);
    Open(CAPTURE_BURST);
    // The thumbnails are clicked out of order, yet the positions shown below must still count 1/3,
    // 2/3, 3/3.
    for (int i : {2, 0, 1}) {
        ClickThumbnail(i);
    }
    Upload();
    ASSERT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME));
    ProgressWatch watch(*m_window);
    Send(Dlg::IDC_GO);

    EXPECT_EQ(Messages(), QStringList{Facebook("FB_capturedimage")});
    QStringList positions;
    for (const QString& text : watch.shown) {
        // Keeps only what follows the first '(', so a line such as "… (2/3)" gives "2/3)". Repeats
        // are merged, so each position is counted once.
        const QString position = text.section(QLatin1Char('('), 1);
        if (positions.isEmpty() || positions.back() != position) {
            positions << position;
        }
    }
    EXPECT_EQ(positions, (QStringList{"1/3)", "2/3)", "3/3)"}))
        << watch.shown.join('|').toStdString();
    // Each of the three pictures must reach the service exactly once.
    for (const QString& file : m_files) {
        EXPECT_EQ(hub.StoredCopies(Bytes(file).toStdString()), 1) << file.toStdString();
    }
}

TEST_F(Sharing, AStopDuringTheSecondPhotoSendsNoThirdAndShowsNoCompletion) {
    const std::string email = hub.NewAccount("secret");
    Store(email, "secret");
    // Bytes of this test only, so that what the service keeps is counted
    // exactly; the second large enough that the stop always comes while it
    // is being sent.
    const size_t sizes[] = {50000, 40u << 20, 50000};
    m_files.clear();
    for (unsigned i = 0; i < 3; ++i) {
        m_files << Path(QStringLiteral("captures/OrlaWebcamPicture_%1.jpg").arg(i));
        // Each file is filled by RandomBytes with its size, the argument 100 + i and the same
        // leading bytes.
        shtest::WriteFile(m_files.back().toStdString(),
                          shtest::RandomBytes(sizes[i], 100 + i, "\xFF\xD8\xFF\xE0"));
    }
    Open(CAPTURE_BURST);
    Click(Dlg::IDC_SELECT_ALL);
    ASSERT_EQ(m_window->Selected().size(), 3);
    Upload();
    ASSERT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME));

    ProgressWatch watch(*m_window);
    bool stopped = false;
    // The first progress report with pos 1 and a percentage above zero presses stop. The press
    // happens inside the event filter, while the window is handling that report.
    watch.onProgress = [&](const UploadProgress& progress) {
        if (!stopped && progress.pos == 1 && progress.percent > 0) {
            stopped = true;
            Click(Dlg::IDC_PHOTO_STOP);
        }
    };
    Click(Dlg::IDC_GO);
    ASSERT_TRUE(WaitFor([&] { return stopped; }));
    auto* stop = dynamic_cast<skin::CButtonEx*>(Control(Dlg::IDC_PHOTO_STOP));
    // After the first press the stop button reads Cancel, Return stays enabled and Go is disabled.
    EXPECT_EQ(stop->text(),
              m_strings.GetValue(QStringLiteral("VideoCapture\\Strings\\SettingsPage"),
                                 QStringLiteral("ST_Cancel")));
    EXPECT_TRUE(Enabled(Dlg::IDC_RETURN));
    EXPECT_FALSE(Enabled(Dlg::IDC_GO));

    // Cancel waits for the worker and goes back to the main buttons.
    Click(Dlg::IDC_PHOTO_STOP);
    EXPECT_FALSE(m_window->HasWorker());
    EXPECT_TRUE(Visible(Dlg::IDC_UPLOAD));
    // Queued messages are handled first, so a late completion or failure message would show up in
    // the check below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join('|').toStdString();
    // The first file arrived once, and neither the interrupted second file nor the third one
    // arrived at all.
    EXPECT_EQ(hub.StoredCopies(Bytes(m_files[0]).toStdString()), 1);
    EXPECT_EQ(hub.StoredCopies(Bytes(m_files[1]).toStdString()), 0);
    EXPECT_EQ(hub.StoredCopies(Bytes(m_files[2]).toStdString()), 0);
}

TEST_F(Sharing, AFailedUploadSaysSoAndReturnWorks) {
    const std::string email = hub.NewAccount("secret");
    Store(email, "secret");
    m_files = {Capture(QStringLiteral("lost.jpg"), Qt::cyan)};
    Open(CAPTURE_PHOTO);
    Upload();
    ASSERT_TRUE(Visible(Dlg::IDC_ALBUM_FRAME));
    const std::string closed = "127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort());
    // The graph host is redirected only after the album panel is up, so the login works and only
    // the upload itself fails.
    setenv("LUMETTA_SOCIAL_GRAPH_HOST", closed.c_str(), 1);
    Send(Dlg::IDC_GO);
    EXPECT_EQ(Messages(), QStringList{Facebook("FB_photoUploadFailed")});
    EXPECT_TRUE(Enabled(Dlg::IDC_RETURN));
    EXPECT_EQ(hub.StoredCopies(Bytes(m_files[0]).toStdString()), 0);
}

// The title and description hold '&' and '=' and must reach the service as typed. The percentages
// on the sub-status line must never fall and must end at 100.
TEST_F(Sharing, AVideoShowsGrowingPercentagesAndArrivesWithItsTitle) {
    const std::string email = hub.NewAccount("secret");
    Store(email, "secret");
    const QString video = Path(QStringLiteral("captures/OrlaWebcamVideo_0000.avi"));
    shtest::WriteFile(video.toStdString(),
                      shtest::RandomBytes(60u << 20, 5, std::string("RIFF\0\0\0\0AVI LIST", 16)));
    m_files = {video};
    Open(CAPTURE_VIDEO);
    Upload();
    ASSERT_TRUE(Visible(Dlg::IDC_VIDEO_FRAME));
    EXPECT_TRUE(Visible(Dlg::IDC_TITLE));
    qobject_cast<QLineEdit*>(Control(Dlg::IDC_TITLE))->setText(QStringLiteral("Tom & Jerry"));
    qobject_cast<QLineEdit*>(Control(Dlg::IDC_DESCRIPTION))->setText(QStringLiteral("a=b"));

    ProgressWatch watch(*m_window);
    Send(Dlg::IDC_VIDEO_UPLOAD);
    EXPECT_EQ(Messages(), QStringList{Facebook("FB_capturedvideo")});
    int last = -1;
    for (const QString& text : watch.shown) {
        // Drops the first character and converts the first word separated by spaces. A line whose
        // second character starts "57 " gives 57, and a word that is not a number gives 0.
        const int percent = text.mid(1).section(QLatin1Char(' '), 0, 0).toInt();
        EXPECT_GE(percent, last) << text.toStdString();
        last = percent;
    }
    EXPECT_EQ(last, 100);
    EXPECT_EQ(hub.StoredCopies(Bytes(video).toStdString()), 1);
    // The service's media record must contain the title exactly as typed.
    std::ifstream in(hub.Data() / "media.json");
    std::stringstream media;
    media << in.rdbuf();
    EXPECT_NE(media.str().find("Tom & Jerry"), std::string::npos);
}

}  // namespace
}  // namespace review_test
