// Sharing, up to the point where the user picks an album or types the
// video's title: credentials, the password login, the authorisation dialog
// followed in the small browser control (or answered by the user in the
// browser window) and the album list.

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/BrowserDialog.h"
#include "lumetta/share/Credentials.h"
#include "lumetta/share/FacebookLoginHandler.h"
#include "lumetta/share/LoginCache.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/ProgressbarEX.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/web/WebBrowser.h"

namespace {
constexpr const char kSource[] = "PostCaptureDlg";

// Joins only a joinable thread, so an empty or already joined one is a no-op; each worker is
// joined before its std::thread is assigned again, since assigning over a joinable thread ends the
// program.
void Join(std::thread& worker) {
    if (worker.joinable()) {
        worker.join();
    }
}
}  // namespace

bool CPostCaptureDlg::OnShareMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    switch (message) {
        case UWM_LOGIN_RESULT:
            OnLoginResult(lParam);
            return true;
        case UWM_ASK_PERMISSION:
            OnAskPermission();
            return true;
        case UWM_TOKEN_READY:
            OnTokenReady();
            return true;
        case UWM_ALBUMS_LOADED:
            OnAlbumsLoaded(lParam);
            return true;
        case UWM_UPLOAD_PROGRESS:
            OnUploadProgress(wParam, lParam);
            return true;
        case UWM_PHOTOS_UPLOADED:
        case UWM_VIDEO_UPLOADED:
            OnUploaded(message, wParam, lParam);
            return true;
        default:
            // false tells the caller the message is not a sharing one.
            return false;
    }
}

bool CPostCaptureDlg::AskCredentials() {
    m_loginDlg.m_pStrings = &m_strings;
    m_loginDlg.m_pSettings = &m_settings;
    // Any answer but OK leaves the credentials as they were and stops the flow.
    if (m_loginDlg.RunModal() != ui::IDOK) {
        return false;
    }
    m_userName = m_loginDlg.m_userName;
    m_password = m_loginDlg.m_password;
    m_bRemember = m_loginDlg.m_bRemember;
    // Only credentials typed here may be remembered; OnTokenReady checks this flag together with
    // m_bRemember.
    m_bFromLoginDialog = true;
    return true;
}

void CPostCaptureDlg::OnUpload() {
    // Reloaded so credentials stored since the last attempt are read; the flags are reset so an
    // earlier login dialog's answers are not remembered again.
    m_settings.Reload();
    m_bFromLoginDialog = false;
    m_bRemember = false;
    m_userName.clear();
    m_password.clear();
    const StoredCredentials stored = ReadStoredCredentials(m_settings);
    m_userName = stored.userName;
    m_password = stored.password;
    // Either stored field empty means the login dialog is shown; cancelling it leaves the main
    // buttons as they were.
    if ((m_userName.isEmpty() || m_password.isEmpty()) && !AskCredentials()) {
        return;
    }
    m_pReturn->setEnabled(false);
    ShowSharePanel(true, false);
    BeginLogin();
    StartProgress();
    m_pVideoUpload->setEnabled(true);
    m_pTitle->setText(QString());
    m_pDescription->setText(QString());
}

void CPostCaptureDlg::BeginLogin() {
    m_pStatus->SetWindowText(FacebookText(QStringLiteral("FB_Login")));
    // A cached login skips the network and goes straight to the token step through the event loop.
    if (IsLoginCached(m_userName, m_password)) {
        m_token = g_cachedToken;
        ui::PostMessage(this, UWM_TOKEN_READY);
        return;
    }
    Join(m_loginThread);
    m_loginThread = StartLogin(m_userName, m_password, this);
    // A thread that could not start is reported as a failed connection, so the usual result
    // message ends the attempt.
    if (!m_loginThread.joinable()) {
        ui::PostMessage(this, UWM_LOGIN_RESULT, 0, LOGIN_CONNECTION_FAILED);
    }
}

void CPostCaptureDlg::StartProgress() {
    SetTimer(TIMER_PROGRESS, kProgressMs);
    m_pProgress->Step();
}

void CPostCaptureDlg::OnLoginResult(ui::LPARAM result) {
    // Joined on its result message; an accepted login goes on to authorisation in the small
    // browser control while the progress bar keeps running.
    Join(m_loginThread);
    if (result == LOGIN_ACCEPTED) {
        SendRequestToServer(OAUTH_URL());
        return;
    }
    StopProgress();
    // Wrong credentials ask again and restart the login with the new ones, and cancelling returns
    // to the main buttons; any other result is treated as a failed connection.
    if (result == LOGIN_REFUSED) {
        Ask(FacebookText(QStringLiteral("FB_MsgWrongCredentials")), ui::MB_OK);
        if (!AskCredentials()) {
            BackToMainButtons();
            return;
        }
        m_pReturn->setEnabled(false);
        ShowSharePanel(true, false);
        BeginLogin();
        StartProgress();
        return;
    }
    Ask(FacebookText(QStringLiteral("FB_Connectionfail")), ui::MB_OK | ui::MB_ICONINFORMATION);
    BackToMainButtons();
}

void CPostCaptureDlg::SendRequestToServer(const QString& url) {
    DIAG_LOG(kSource, "CPostCaptureDlg::SendRequestToServer", url);
    // Each new authorisation is followed in the small control again, even
    // when an earlier one of this window went on in the browser window.
    m_bBrowserUsed = false;
    m_pBrowser->Navigate(url);
}

void CPostCaptureDlg::DocumentCompleteExplorer1() {
    DIAG_LOG(kSource, "CPostCaptureDlg::DocumentCompleteExplorer1",
             QStringLiteral("On Document Complete"));
    // Once the browser window has taken over, pages completing in the small control are ignored.
    if (!m_bBrowserUsed) {
        ProcessResponse();
    }
}

void CPostCaptureDlg::ProcessResponse() {
    DIAG_LOG(kSource, "CPostCaptureDlg::ProcessResponse", QStringLiteral("On ProcessResponse"));
    const QString text = m_pBrowser->BodyText();
    // The pages of this flow say nothing secret; their address may.
    DIAG_LOG(kSource, "CPostCaptureDlg::ProcessResponse", text);
    const share::PageResult result = share::ProcessWindowPage(text, m_pBrowser->LocationURL());
    switch (result.outcome) {
        // Wait does nothing; the next completed page runs this again.
        case share::PageOutcome::Wait:
            break;
        case share::PageOutcome::Token:
            if (share::IsRefusal(result.token)) {
                RefuseSharing();
            } else {
                AcceptToken(result.token);
            }
            break;
        case share::PageOutcome::PermissionWindow:
            // The dialog is not run here but from a posted message, so the small control's
            // completion finishes first.
            m_bBrowserUsed = true;
            ui::PostMessage(this, UWM_ASK_PERMISSION);
            break;
    }
}

void CPostCaptureDlg::OnAskPermission() {
    CBrowserDialog dialog(OAUTH_URL(), this);
    // The token is whatever the dialog left; a refusal is handled as in the small control.
    dialog.RunModal();
    m_token = dialog.m_strToken;
    if (share::IsRefusal(m_token)) {
        RefuseSharing();
    } else {
        AcceptToken(m_token);
    }
}

void CPostCaptureDlg::AcceptToken(const QString& token) {
    m_token = token;
    m_albumsUrl = AlbumsUrl(token);
    // Stored with the credentials that produced it so a later BeginLogin can skip the login; the
    // token step is posted, not called.
    CacheLogin(m_userName, m_password, token);
    ui::PostMessage(this, UWM_TOKEN_READY);
}

void CPostCaptureDlg::RefuseSharing() {
    StopProgress();
    Ask(FacebookText(m_mode == CAPTURE_VIDEO ? QStringLiteral("FB_User_Denied_video")
                                             : QStringLiteral("FB_User_Denied")),
        ui::MB_OK);
    BackToMainButtons();
}

void CPostCaptureDlg::OnTokenReady() {
    m_pReturn->setEnabled(true);
    // Credentials are written only when typed in the login dialog with remember ticked; stored
    // ones are never written back.
    if (m_bFromLoginDialog && m_bRemember) {
        RememberCredentials(m_settings, m_userName, m_password);
    }
    // Recordings need no album: the title and description are shown straight away.
    if (m_mode == CAPTURE_VIDEO) {
        StopProgress();
        ShowSharePanel(true, true);
        m_pStatus->SetWindowText(FacebookText(QStringLiteral("FB_status")));
        m_pSubStatus->SetWindowText(QString());
        return;
    }
    // A cached login sets only m_token, so the album address may still be empty here.
    if (m_albumsUrl.isEmpty()) {
        m_albumsUrl = AlbumsUrl(m_token);
    }
    Join(m_albumThread);
    m_albumThread = StartAlbumRequest(m_albumsUrl, this, Text(QStringLiteral("WC_Title")));
}

void CPostCaptureDlg::OnAlbumsLoaded(ui::LPARAM result) {
    Join(m_albumThread);
    // Any other result leaves the panel and progress bar as they are.
    if (result != ALBUMS_READY) {
        return;
    }
    m_pAlbums->ResetContent();
    for (const QString& name : g_albumNames) {
        m_pAlbums->AddString(name);
    }
    // An empty list keeps the progress panel, yet Go and Return are enabled in either case.
    if (m_pAlbums->GetCount() > 0) {
        StopProgress();
        m_pStatus->SetWindowText(FacebookText(QStringLiteral("FB_status")));
        ShowSharePanel(true, true);
        m_pAlbums->SetCurSel(0);
    }
    m_pGo->setEnabled(true);
    m_pReturn->setEnabled(true);
}
