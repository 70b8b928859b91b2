// The capture window's photos and bursts: the countdown, the numbered files,
// the shutter sound, the burst thread and the review that follows.

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

#include "lumetta/capture_window/BurstWorker.h"
#include "lumetta/capture_window/CaptureFiles.h"
#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/capture_window/ShowTimerDlg.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/skin/MyText.h"
#include "platform/dshow/Sound.h"
#include "platform/ui/Dialogs.h"

namespace {

#define WINDOW_LOG(function, message) \
    DIAG_LOG("LumettaDlg", "CLumettaDlg::" function, QStringLiteral(message))

// The settings window offers up to 9 pictures and one-digit delays. A file
// edited by hand may ask for more pictures (the review lays out a larger
// grid for them), but a burst of a million pictures or a day-long wait,
// which nothing can stop, would only strand the user.
constexpr int kMaxBurstCount = 25;
constexpr int kMaxBurstDelaySeconds = 9;

}  // namespace

void CLumettaDlg::StartCaptureAction(int mode) {
    EnableCommands(false);
    EnableRecordButton(false);
    m_captureFiles.clear();

    if (DeviceListText().compare(Text(QStringLiteral("WC_NotFound")), Qt::CaseInsensitive) == 0 ||
        m_videoDevices.isEmpty() || !m_bPreviewOn) {
        // Nothing to take a picture of: the commands come back at once.
        RestoreCommands();
        return;
    }

    QString name;
    if (mode == CAPTURE_PHOTO || mode == CAPTURE_BURST) {
        if (!RunCountdown()) {
            RestoreCommands();
            return;
        }
        QString folder;
        if (!PreparePictureFolder(folder)) {
            RestoreCommands();
            return;
        }
        name = NextFreeCaptureName(mode, folder);
    }

    if (mode == CAPTURE_BURST) {
        m_pStatus->show();
        if (!StartBurst(name)) {
            WINDOW_LOG("StartCaptureAction", "The burst thread could not be started");
            m_pStatus->SetWindowText(QString());
            m_pStatus->hide();
            RestoreCommands();
        }
        // The review opens when the burst reports its end.
        return;
    }
    if (mode == CAPTURE_VIDEO) {
        m_captureFiles.append(m_strRecordFile);
    } else if (m_bShutterArmed) {
        PlayShutter();
        if (!m_engine.SaveFrameAsJpeg(name)) {
            WINDOW_LOG("StartCaptureAction", "The photo could not be saved");
            RestoreCommands();
            return;
        }
        m_captureFiles.append(name);
    } else {
        RestoreCommands();
        return;
    }
    OpenReview(mode);
}

bool CLumettaDlg::RunCountdown() {
    if (m_pCountdown == nullptr) {
        m_pCountdown = new CShowTimerDlg(QStringLiteral("Images"), this);
    }
    m_pCountdown->SetTickInterval(m_countdownTickMs);
    m_bCaptureArmed = true;
    m_bShutterArmed = true;
    m_pCountdown->RunModal();
    delete m_pCountdown;
    m_pCountdown = nullptr;
    // The camera went away during the countdown.
    return m_bCaptureArmed;
}

bool CLumettaDlg::PreparePictureFolder(QString& folder) {
    folder = PictureFolder(TargetFolder(kSnapShotSection, QStringLiteral("StillImage_TargetPath"),
                                        QStandardPaths::PicturesLocation));
    const bool usable = MakeWritableFolder(folder);
    if (!usable) {
        WINDOW_LOG("StartCaptureAction", "The photo folder cannot be created or written");
        ui::MessageBox(this,
                       QStringLiteral("Photos cannot be saved in \"%1\". Choose another photo "
                                      "folder in the settings.")
                           .arg(QDir::toNativeSeparators(folder)),
                       Text(QStringLiteral("WC_Title")), ui::MB_OK | ui::MB_ICONERROR);
    }
    return usable;
}

void CLumettaDlg::PlayShutter() {
    if (m_playShutter) {
        m_playShutter(ShutterSoundFile());
    } else {
        dshow::PlaySound(ShutterSoundFile(), true);
    }
}

bool CLumettaDlg::StartBurst(const QString& firstName) {
    BurstJob job;
    job.window = this;
    job.engine = &m_engine;
    job.count =
        std::clamp(LeadingNumber(Setting(kBurstSection, QStringLiteral("BurstImage_Count"))), 1,
                   kMaxBurstCount);
    job.delayMs = std::clamp(LeadingNumber(Setting(kBurstSection, QStringLiteral("Burst_Delay"))),
                             0, kMaxBurstDelaySeconds) *
                  1000;
    job.firstName = firstName;
    job.burstText = Text(QStringLiteral("WC_Burst"));
    job.shutterSound = ShutterSoundFile();
    job.burstRunning = &m_bBurstRunning;
    job.previewOn = &m_bPreviewOn;
    m_burstResults = std::make_shared<BurstResults>();
    job.results = m_burstResults;
    job.wait = m_burstWait;
    job.playShutter = m_playShutter;
    if (m_burstThread.joinable()) {
        m_burstThread.join();
    }
    // Set before the thread runs, so that no preview restart slips in
    // before the thread has set it itself.
    m_bBurstRunning = true;
    if (!StartBurstWorker(std::move(job), m_burstThread)) {
        m_bBurstRunning = false;
        return false;
    }
    return true;
}

void CLumettaDlg::OnBurstProgress(ui::LPARAM index) {
    if (m_burstResults) {
        m_pStatus->SetWindowText(m_burstResults->Progress(static_cast<int>(index)));
        m_pStatus->repaint();
    }
}

void CLumettaDlg::OnBurstPicture(ui::LPARAM index) {
    if (m_burstResults) {
        m_captureFiles.append(m_burstResults->Picture(static_cast<int>(index)));
    }
}

ui::LRESULT CLumettaDlg::OnBurstDone(ui::LPARAM completed) {
    // The thread posts this last and ends right after.
    if (m_burstThread.joinable()) {
        m_burstThread.join();
    }
    m_pStatus->SetWindowText(QString());
    m_pStatus->hide();
    m_burstResults.reset();
    if (completed != 0) {
        OpenReview(CAPTURE_BURST);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    // An abandoned burst opens no review, and the commands come back.
    if (!m_videoDevices.isEmpty()) {
        EnableCommands(true);
        EnableRecordButton(true);
    } else {
        RestoreCommands();
    }
    return 0;
}

void CLumettaDlg::StopBurst() {
    m_bBurstRunning = false;
    if (m_burstThread.joinable()) {
        m_burstThread.join();
    }
}

void CLumettaDlg::OpenReview(int mode) {
    m_bCaptureArmed = false;
    m_bReviewing = true;
    CPostCaptureDlg review(mode, m_captureFiles, m_strings, m_settings, m_background, this);
    review.m_widthUnit = m_pPreviewArea->width() / 25;
    review.m_heightUnit = m_pPreviewArea->height() / 25;
    if (mode == CAPTURE_VIDEO) {
        review.m_pEngine = &m_engine;
    }
    hide();
    review.RunModal();
    show();
    m_bReviewing = false;
    RefreshDevices();
    update();
}
