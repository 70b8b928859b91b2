// Sharing once the token is there: Go sends the photo or the selected burst
// photos into the chosen album, the video Upload sends the video with its
// title and description, each on one worker; the stop buttons stop it.

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "lumetta/share/UploadWorker.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/ProgressbarEX.h"

void CPostCaptureDlg::JoinWorker() {
    if (m_hWorker.joinable()) {
        // A worker that was told to stop ends at its next step; one that
        // finished has posted its last message.
        m_hWorker.join();
    }
}

void CPostCaptureDlg::OnGo() {
    // A stopped upload may still be on its way out: it must see the stop
    // before the flag is cleared for this one.
    JoinWorker();
    m_bStopUpload = false;
    const QStringList files = m_mode == CAPTURE_BURST ? m_selected : QStringList(m_files.mid(0, 1));
    if (files.isEmpty()) {
        ui::PostMessage(this, UWM_PHOTOS_UPLOADED, 0, UPLOAD_NOTHING);
        return;
    }
    m_pReturn->setEnabled(false);
    m_pPhotoStop->SetWindowText(FacebookText(QStringLiteral("FB_StopUpload")));
    m_pPhotoStop->setEnabled(true);
    m_pPhotoStop->show();
    m_pStatus->SetWindowText(FacebookText(QStringLiteral("FB_photoUploadprogress")));
    StartPhotoUpload(files);
    m_pGo->setEnabled(false);
}

void CPostCaptureDlg::StartPhotoUpload(const QStringList& files) {
    m_pReturn->setEnabled(false);
    const int selected = m_pAlbums->GetCurSel();
    m_albumName = m_pAlbums->GetItemText(selected);
    // By position, so that two albums of one name each get their own photos.
    const QString albumId = selected >= 0 ? g_albumIds.value(selected) : QString();
    m_uploadUrl = PhotoUploadUrl(albumId, m_token);
    m_hWorker = StartPhotoUploadThread({&m_client, m_uploadUrl, files, &m_bStopUpload, this});
    if (!m_hWorker.joinable()) {
        ui::PostMessage(this, UWM_PHOTOS_UPLOADED, 0, UPLOAD_FAILED);
    }
}

void CPostCaptureDlg::OnVideoUpload() {
    JoinWorker();
    m_bStopUpload = false;
    m_pReturn->setEnabled(false);
    m_pVideoStop->SetWindowText(FacebookText(QStringLiteral("FB_StopUpload")));
    m_pVideoStop->setEnabled(true);
    m_pVideoStop->show();
    m_pVideoUpload->setEnabled(false);
    m_pStatus->SetWindowText(FacebookText(QStringLiteral("FB_Uploadprogress")));
    StartVideoUpload();
}

void CPostCaptureDlg::StartVideoUpload() {
    m_uploadUrl = VideoUploadUrl(m_pTitle->text(), m_pDescription->text(), m_token);
    m_hWorker = StartVideoUploadThread(
        {&m_client, m_uploadUrl, QStringList(m_files.mid(0, 1)), &m_bStopUpload, this});
    if (!m_hWorker.joinable()) {
        ui::PostMessage(this, UWM_VIDEO_UPLOADED, 0, UPLOAD_FAILED);
    }
}

void CPostCaptureDlg::OnUploadProgress(ui::WPARAM wParam, ui::LPARAM lParam) {
    if (m_bStopUpload) {
        return;  // the worker's last steps after a stop are not shown
    }
    const UploadProgress progress = ReadUploadProgress(wParam, lParam);
    m_pProgress->SetPos(progress.percent);
    m_pStatus->SetWindowText(FacebookText(m_mode == CAPTURE_VIDEO
                                              ? QStringLiteral("FB_Uploadprogress")
                                              : QStringLiteral("FB_photoUploadprogress")));
    m_pSubStatus->SetWindowText(UploadSubStatus(progress, m_mode == CAPTURE_BURST));
}

void CPostCaptureDlg::OnUploadStop(int id) {
    skin::CButtonEx* button = id == IDC_VIDEO_STOP ? m_pVideoStop : m_pPhotoStop;
    const QString cancel = SettingsPageText(QStringLiteral("ST_Cancel"));
    if (button->text() != cancel) {
        m_pStatus->SetWindowText(FacebookText(QStringLiteral("FB_StopUploadprocess")));
        m_pSubStatus->SetWindowText(QString());
        m_bStopUpload = true;
        StopProgress();
        button->setEnabled(true);
        button->SetWindowText(cancel);
        m_pReturn->setEnabled(true);
        (id == IDC_VIDEO_STOP ? m_pVideoUpload : m_pGo)->setEnabled(false);
        return;
    }
    JoinWorker();
    m_bStopUpload = false;
    button->hide();
    BackToMainButtons();
}

void CPostCaptureDlg::OnUploaded(ui::UINT message, ui::WPARAM, ui::LPARAM lParam) {
    const bool video = message == UWM_VIDEO_UPLOADED;
    if (lParam == UPLOAD_NOTHING && !video) {
        Ask(Text(QStringLiteral("WC_Discard_NoFile")), ui::MB_OK);
    } else if (m_bStopUpload) {
        // The upload ended as the user stopped it: the stop has the last word.
    } else {
        StopProgress();
        QString text;
        if (lParam == UPLOAD_DONE) {
            text = FacebookText(video ? QStringLiteral("FB_capturedvideo")
                                      : QStringLiteral("FB_capturedimage"));
        } else {
            text = FacebookText(video ? QStringLiteral("FB_videoUploadFailed")
                                      : QStringLiteral("FB_photoUploadFailed"));
        }
        m_pStatus->SetWindowText(text);
        m_pSubStatus->SetWindowText(QString());
        Ask(text, ui::MB_OK);
        (video ? m_pVideoStop : m_pPhotoStop)->hide();
        ShowSharePanel(false, false);
    }
    m_pReturn->setEnabled(true);
    JoinWorker();
}
