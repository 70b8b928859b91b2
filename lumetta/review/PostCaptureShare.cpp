// The sharing panel that takes the place of the main buttons.

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/ProgressbarEX.h"
#include "lumetta/store/XmlStore.h"

void CPostCaptureDlg::ShowSharePanel(bool show, bool details) {
    // Hiding the panel hides all three frames and the status controls; the frame loop below then
    // leaves visible only the frame that fits.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pProgressFrame, m_pAlbumFrame, m_pVideoFrame, m_pStatus,
                                         m_pSubStatus, m_pProgress}) {
        control->setVisible(show);
    }
    // Both stop buttons get the settings page's cancel text, whether or not they are shown.
    const QString cancel = SettingsPageText(QStringLiteral("ST_Cancel"));
    if (m_mode == CAPTURE_VIDEO) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_pTitleLabel, m_pTitle, m_pDescriptionLabel,
                                             m_pDescription, m_pVideoUpload, m_pVideoStop}) {
            control->setVisible(details);
        }
        m_pVideoStop->SetWindowText(cancel);
    } else {
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_pAlbumLabel, m_pAlbums, m_pGo, m_pPhotoStop}) {
            control->setVisible(details);
        }
        m_pPhotoStop->SetWindowText(cancel);
    }
    m_pSave->setVisible(!show);
    m_pUpload->setVisible(!show);
    m_pDiscard->setVisible(!show);

    // With details, the video frame for recordings or the album frame for pictures; without, the
    // progress frame; with the panel hidden, none.
    skin::CGroupBox* shown = nullptr;
    if (show && details) {
        shown = m_mode == CAPTURE_VIDEO ? m_pVideoFrame : m_pAlbumFrame;
    } else if (show) {
        shown = m_pProgressFrame;
    }
    for (skin::CGroupBox* frame : {m_pProgressFrame, m_pAlbumFrame, m_pVideoFrame}) {
        frame->setVisible(frame == shown);
    }
    if (shown != nullptr) {
        const QString title = m_mode == CAPTURE_VIDEO ? QStringLiteral("FB_videoUpload")
                                                      : QStringLiteral("FB_photoUpload");
        // Titled for the mode and given m_bitmap as its background.
        shown->SetTextAndBackground(FacebookText(title), m_bitmap);
        shown->lower();  // under the controls it frames
    }
}

void CPostCaptureDlg::StopProgress() {
    KillTimer(TIMER_PROGRESS);
    // Resets the bar so the next StartProgress steps it from zero.
    m_pProgress->SetPos(0);
}

void CPostCaptureDlg::BackToMainButtons() {
    // Return was disabled when sharing began; it comes back with the main buttons.
    m_pReturn->setEnabled(true);
    ShowSharePanel(false, false);
}

QString CPostCaptureDlg::SettingsPageText(const QString& key) const {
    // Looks the key up in the settings page's section of the strings store.
    return m_strings.GetValue(QStringLiteral("VideoCapture\\Strings\\SettingsPage"), key);
}
