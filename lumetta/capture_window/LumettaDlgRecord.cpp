// The capture window's recording: the record button, the numbered video file
// in the chosen container, the microphone, the running time, the automatic
// stop and the review of the finished file.

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <limits>

#include "lumetta/capture_window/CaptureFiles.h"
#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/PictureEx.h"
#include "platform/ui/Dialogs.h"

namespace {

#define RECORD_LOG(function, message) \
    DIAG_LOG("LumettaDlg", "CLumettaDlg::" function, QStringLiteral(message))

const QString kFacebookStringsSection = QStringLiteral("VideoCapture\\Strings\\FacebookSettings");

// Engine format codes.
constexpr int kAviCode = 0;
constexpr int kWmvCode = 2;

}  // namespace

QString RecordingTimeText(qint64 elapsedMs) {
    const qint64 elapsed = std::max<qint64>(0, elapsedMs);
    const qint64 wholeSeconds = elapsed / 1000;
    qint64 seconds = wholeSeconds;
    qint64 minutes = 0;
    qint64 hours = 0;
    if (wholeSeconds > 59) {
        minutes = elapsed / 60000;
        seconds = wholeSeconds % 60;
    }
    if (minutes > 59) {
        hours = minutes / 60;
        minutes %= 60;
    }
    const qint64 tenths = elapsed / 100 - 10 * wholeSeconds;
    return QString::asprintf(" %02lld:%02lld:%02lld.%lld", static_cast<long long>(hours),
                             static_cast<long long>(minutes), static_cast<long long>(seconds),
                             static_cast<long long>(tenths));
}

QString RecordingFileName(const QString& path, bool avi) {
    // A folder may well carry ".wmv" or ".avi" in its name: only the text
    // after the file name's last dot is the container's extension.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= nameStart ? path.left(dot) : path;
    return base + (avi ? QStringLiteral(".avi") : QStringLiteral(".wmv"));
}

qint64 CLumettaDlg::TickCount() const {
    if (m_tickCount) {
        return m_tickCount();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CLumettaDlg::OnRecordButton() {
    if (DeviceListText().compare(Text(QStringLiteral("WC_NotFound")), Qt::CaseInsensitive) == 0) {
        return;
    }
    // The button's text tells a running recording; the flag as well, for
    // stores whose two button texts are the same (or both missing).
    if (m_bRecording || m_pRecordButton->text() != Text(QStringLiteral("WC_Record"))) {
        const bool finished = StopRecording();
        m_engine.ReleaseInterfaces();
        m_pIndicator->hide();
        m_pStatus->hide();
        if (!finished) {
            // What was written before the failure stays for the review to
            // keep or discard, but the user must know it is cut short.
            ui::MessageBox(this,
                           QStringLiteral("The recording \"%1\" could not be written to its end "
                                          "(is the disk full?). It may not play to the end.")
                               .arg(QDir::toNativeSeparators(m_strRecordFile)),
                           Text(QStringLiteral("WC_Title")), ui::MB_OK | ui::MB_ICONERROR);
        }
        // The review shows the file; when it ends, the device list is filled
        // again and the preview restarts from its deferred start.
        StartCaptureAction(CAPTURE_VIDEO);
        return;
    }
    if (StartRecording()) {
        m_pStatus->setEnabled(true);
        m_pStatus->show();
    }
}

bool CLumettaDlg::PrepareVideoFolder(QString& folder) {
    folder = VideoFolder(TargetFolder(kRecordVideoSection, QStringLiteral("Video_TargetPath"),
                                      QStandardPaths::MoviesLocation));
    const bool usable = MakeWritableFolder(folder);
    if (!usable) {
        RECORD_LOG("StartRecording", "The video folder cannot be created or written");
        ui::MessageBox(this,
                       QStringLiteral("Recordings cannot be saved in \"%1\". Choose another video "
                                      "folder in the settings.")
                           .arg(QDir::toNativeSeparators(folder)),
                       Text(QStringLiteral("WC_Title")), ui::MB_OK | ui::MB_ICONERROR);
    }
    return usable;
}

void CLumettaDlg::ShowRecordButton(bool recording) {
    m_pRecordButton->SetIconFile(
        Setting(kGeneralSection, recording ? QStringLiteral("Icon_StopRecording")
                                           : QStringLiteral("Icon_RecordVideo")));
    m_pRecordButton->SetWindowText(
        Text(recording ? QStringLiteral("WC_StopRecord") : QStringLiteral("WC_Record")));
}

bool CLumettaDlg::StartRecording() {
    m_bRecording = true;
    // Nothing to record without a live picture; the button and the flag
    // must not pretend otherwise.
    if (!m_bPreviewOn) {
        RECORD_LOG("StartRecording", "Preview False in StartRecording.... ");
        m_bRecording = false;
        RestoreCommands();
        return false;
    }
    QString folder;
    if (!PrepareVideoFolder(folder)) {
        m_bRecording = false;
        RestoreCommands();
        return false;
    }
    const bool avi = Setting(kRecordVideoSection, QStringLiteral("VideoFormat"))
                         .compare(QStringLiteral("avi"), Qt::CaseInsensitive) == 0;
    QString name =
        RecordingFileName(NextFreeCaptureName(CAPTURE_VIDEO, folder,
                                              avi ? QStringLiteral("avi") : QStringLiteral("wmv")),
                          avi);

    ShowRecordButton(true);
    EnableCommands(false);
    const int audio = PickAudioDevice();
    const QString audioName = m_audioDevices.value(audio);
    const bool preset =
        LeadingNumber(Setting(kRecordVideoSection, QStringLiteral("Video_PreSet"))) == 1;

    if (!m_engine.StartCapture(name, audioName, avi ? kAviCode : kWmvCode)) {
        ShowRecordButton(false);
        m_bRecording = false;
        QStringList present;
        m_engine.GetVideoCaptureDevices(present);
        const bool cameraThere = present.contains(DeviceListText(), Qt::CaseInsensitive);
        // Whatever the failed build left in the graph goes, and the live
        // picture comes back when the camera is still there.
        if (!m_bTearingDown) {
            m_bTearingDown = true;
            m_engine.StopVideoPreview();
            m_engine.ReleaseInterfaces();
            m_bTearingDown = false;
        }
        StartStreaming();
        RestoreCommands();
        ui::MessageBox(
            this,
            cameraThere
                ? QStringLiteral("The recording could not be started: the file \"%1\" could not "
                                 "be created.")
                      .arg(QDir::toNativeSeparators(name))
                : QStringLiteral("The recording could not be started: the camera \"%1\" is not "
                                 "connected.")
                      .arg(DeviceListText()),
            Text(QStringLiteral("WC_Title")), ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }

    if (preset) {
        const qint64 minutes =
            LeadingNumber(Setting(kRecordVideoSection, QStringLiteral("Video_Duration")));
        // A duration typed into the file by hand stops at what a timer can
        // hold (24 days) instead of overflowing into an immediate stop.
        const qint64 ms = std::min<qint64>(minutes * m_minuteMs, std::numeric_limits<int>::max());
        SetTimer(kDurationTimer, static_cast<int>(ms));
        m_durationTimerId = kDurationTimer;
    }
    if (m_pIndicator->LoadFromResource(skin::CPictureEx::kRecordingIndicator)) {
        m_pIndicator->Draw();
    }
    m_pIndicator->show();
    m_recordStart = TickCount();
    SetTimer(kRecordTimer, kRecordTimerMs);
    m_strRecordFile = name;
    m_bRecording = true;
    return true;
}

bool CLumettaDlg::StopRecording() {
    m_pStatus->setEnabled(false);
    m_bRecording = false;
    ShowRecordButton(false);
    // The first stop ends the file.
    const bool finished = m_engine.StopVideoPreview();
    if (!m_bTearingDown) {
        m_bTearingDown = true;
        m_engine.ReleaseInterfaces();
        m_bTearingDown = false;
    }
    KillTimer(kRecordTimer);
    m_engine.StopVideoPreview();
    if (m_durationTimerId == kDurationTimer) {
        KillTimer(kDurationTimer);
        m_durationTimerId = 0;
    }
    m_pStatus->SetWindowText(QString());
    return finished;
}

void CLumettaDlg::StopRecordingHere() {
    StopRecording();
    m_pIndicator->UnLoad();
    m_pIndicator->hide();
    m_pIndicator->repaint();
    m_pStatus->SetWindowText(QString());
    m_pStatus->hide();
    m_pStatus->repaint();
}

void CLumettaDlg::OnRecordTimer() {
    const QString text =
        m_strings.GetValue(kFacebookStringsSection, QStringLiteral("FB_VideoRecordingStatus")) +
        RecordingTimeText(TickCount() - m_recordStart);
    // The time shows whole seconds; the nine ticks between them change nothing.
    if (text == m_pStatus->GetWindowText()) {
        return;
    }
    m_pStatus->SetWindowText(text);
    m_pStatus->repaint();
}

int CLumettaDlg::PickAudioDevice() {
    const QString webcam = Setting(kCurrentDeviceSection, QStringLiteral("Webcam_Name"));
    const QString stored = Setting(kCurrentDeviceSection, QStringLiteral("Audiodevice_Name"));
    const QString current = DeviceListText();
    m_audioDevices.clear();
    m_engine.GetAudioCaptureDevices(m_audioDevices);
    if (m_audioDevices.isEmpty()) {
        return 0;
    }
    // The user's microphone wins while the camera it was chosen with is in use.
    if (webcam.compare(current, Qt::CaseInsensitive) == 0) {
        for (int i = 0; i < m_audioDevices.size(); ++i) {
            if (m_audioDevices[i].compare(stored, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
    }
    // The maker's two models record from their own built-in microphone.
    const QString camera = current.toLower();
    for (int i = 0; i < m_audioDevices.size(); ++i) {
        const QString entry = m_audioDevices[i].toLower();
        if (camera.contains(QStringLiteral("orla")) &&
            camera.compare(QStringLiteral("Orla webcam hd A200"), Qt::CaseInsensitive) == 0 &&
            entry.contains(QStringLiteral("orla webcam hd a2"))) {
            return i;
        }
        if (camera.compare(QStringLiteral("Orla webcam A100"), Qt::CaseInsensitive) == 0 &&
            entry.contains(QStringLiteral("orla webcam a1"))) {
            return i;
        }
    }
    return 0;
}
