// The recording's playback: play, pause, stop and the position slider.

#include <QGroupBox>
#include <QTimer>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/SliderControl.h"
#include "platform/ui/Dpi.h"

namespace {
const QString kPlayPicture = QStringLiteral("Images\\Play.png");
const QString kPausePicture = QStringLiteral("Images\\Pause.png");
const QString kStopPicture = QStringLiteral("Images\\Stop.png");
}  // namespace

void CPostCaptureDlg::SetupVideo() {
    m_pPlay->show();
    m_pFrame->hide();
    m_pStop->SetTextAndBackground(QString(), m_bitmap);
    m_pStop->SetIconFile(kStopPicture);
    m_pPlay->SetTextAndBackground(QString(), m_bitmap);
    m_pPlay->SetIconFile(kPlayPicture);

    m_pSlider->SetBackground(m_bitmap);
    const QRect video(m_frameTemplate.topLeft(), QSize(m_widthUnit * 18, m_heightUnit * 18));
    m_pVideo->setGeometry(video);
    const int row = video.bottom() + 1 + 3;
    m_pSlider->move(m_pSlider->x(), row);
    m_pPlay->move(m_pPlay->x(), row);
    m_pStop->move(m_pStop->x(), row);

    if (m_pEngine == nullptr) {
        return;
    }
    m_pEngine->OpenPlayback(m_files.value(0), m_pVideo);
    m_pVideo->show();
    double duration = 0;
    if (m_pEngine->PlayPosition() && m_pEngine->PlayPosition()->get_Duration(duration) >= 0 &&
        duration > 0) {
        m_pSlider->SetRange(0, static_cast<int>(duration));
    } else {
        m_pSlider->SetRange(0, 0);
    }
}

void CPostCaptureDlg::OnPlayPause() {
    const auto& control = m_pEngine != nullptr ? m_pEngine->PlayControl() : nullptr;
    if (!m_bPlaying) {
        m_bPlaying = true;
        m_pSlider->show();
        if (control) {
            control->Run();
        }
        m_pPlay->SetIconFile(kPausePicture);
        m_pVideo->show();
        m_pStop->show();
        SetTimer(TIMER_PLAYBACK, kPlaybackMs);
        return;
    }
    m_pPlay->show();
    m_pPlay->SetIconFile(kPlayPicture);
    if (control) {
        control->Pause();
    }
    if (m_pEngine != nullptr) {
        m_pEngine->SaveCurrentImage();
    }
    m_bPlaying = false;
    KillTimer(TIMER_PLAYBACK);
}

void CPostCaptureDlg::OnStop() {
    if (m_pEngine != nullptr && m_pEngine->PlayControl()) {
        m_pEngine->PlayControl()->Stop();
    }
    if (m_pEngine != nullptr && m_pEngine->PlayPosition()) {
        m_pEngine->PlayPosition()->put_CurrentPosition(0.0);
    }
    KillTimer(TIMER_PLAYBACK);
    m_bPlaying = false;
    m_pSlider->SetPos(m_pSlider->GetRangeMin());
    m_pSlider->hide();
    m_pStop->hide();
    m_pPlay->SetIconFile(kPlayPicture);
}

void CPostCaptureDlg::OnPlaybackTick() {
    if (m_pSlider->GetPos() == m_pSlider->GetRangeMax()) {
        OnStop();
        m_pVideo->update();
    }
    m_pSlider->SetPos(m_pSlider->GetPos() + 1);
}

void CPostCaptureDlg::OnSliderReleased() {
    if (m_pEngine != nullptr && m_pEngine->PlayPosition()) {
        m_pEngine->PlayPosition()->put_CurrentPosition(m_pSlider->GetPos());
    }
}

void CPostCaptureDlg::RefreshPausedPicture() {
    // The graph is not run from inside a paint: once the paints of this turn
    // of the event loop are done, the paused picture is brought up to date.
    if (m_bRefreshQueued || m_pEngine == nullptr || !m_pEngine->PlayControl()) {
        return;
    }
    m_bRefreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_bRefreshQueued = false;
        if (m_bPlaying || m_bClosing || m_pEngine == nullptr || !m_pEngine->PlayControl()) {
            return;
        }
        m_pEngine->PlayControl()->Run();
        m_pEngine->PlayControl()->Pause();
        m_pEngine->SaveCurrentImage();
    });
}
