// The capture window's live preview: listing the cameras, the deferred start
// and the preview area's size.

#include <QApplication>
#include <QCursor>
#include <algorithm>

#include "lumetta/capture_window/CaptureFiles.h"
#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/SystemMenuButtons.h"
#include "platform/dshow/Devices.h"
#include "platform/ui/Dpi.h"

// Lowercases the text and splits it at the first 'x', taking the leading number of each side, so
// "640 x 480" gives 640×480; text with no 'x' gives 0×0.
QSize ParseResolution(const QString& text) {
    const QString lower = text.toLower();
    const qsizetype x = lower.indexOf(QLatin1Char('x'));
    if (x < 0) {
        return {0, 0};
    }
    return {LeadingNumber(lower.left(x).trimmed()), LeadingNumber(lower.mid(x + 1).trimmed())};
}

// The width is always 16 units of 25 pixels scaled to the dpi, and the height takes as many units
// as the frame's aspect gives, at most 12: 640×480 gives 480 / (640/16) = 12 rows and 1280×720
// gives 720/80 = 9, so at 96 dpi the area is 400×300 or 400×225.
QSize PreviewAreaSize(const QSize& frame, int dpi) {
    auto scaled = [dpi](int n) { return ui::MulDiv(n, dpi, 96); };
    constexpr int kColumns = 16;
    constexpr int kMaxRows = 12;
    // A width below 16 has no sixteenth to measure the height by: such a size
    // tells nothing of its aspect and gets the full height, as no size does.
    int rows = kMaxRows;
    if (frame.width() >= kColumns && frame.height() > 0) {
        rows = std::min(kMaxRows, frame.height() / (frame.width() / kColumns));
    }
    const int unit = scaled(25);
    int width = unit * kColumns;
    int height = rows * unit;
    // Above 100 dpi both sides shrink together by a tenth until the width fits: at 192 dpi the
    // unit is 50, the width 800 and the limit 750, so one step gives 720×540 for a 4:3 frame.
    if (dpi > 100) {
        const int limit = scaled(400) - 50;
        while (width > limit) {
            width = static_cast<int>(width * 0.9);
            height = static_cast<int>(height * 0.9);
        }
    }
    return {width, height};
}

// Fills the list and only schedules the preview; commands stay off until the preview timer starts
// streaming.
void CLumettaDlg::RefreshDevices() {
    m_videoDevices.clear();
    m_engine.GetVideoCaptureDevices(m_videoDevices);
    // Registering again keeps the one registration; a failure only means no
    // notifications.
    dshow::RegisterDeviceNotification(this, dshow::DeviceCategory::VideoInput);
    EnableCommands(false);
    if (!m_videoDevices.isEmpty()) {
        m_pDeviceList->ResetContent();
        const QString stored = Setting(kCurrentDeviceSection, QStringLiteral("Webcam_Name"));
        bool matched = false;
        for (const QString& device : m_videoDevices) {
            const int index = m_pDeviceList->AddString(device);
            // The last entry matching the stored camera wins, except while both a burst and a
            // recording are flagged.
            if (device.compare(stored, Qt::CaseInsensitive) == 0 &&
                !(m_bBurstRunning && m_bRecording)) {
                m_pDeviceList->SetCurSel(index);
                matched = true;
            }
        }
        if (!matched && m_pDeviceList->GetCount() > 0) {
            m_pDeviceList->SetCurSel(0);
        }
        EnableRecordButton(false);
        SetTimer(kPreviewTimer, kPreviewTimerMs);
    } else {
        // The not-found text becomes the selection, which the capture and record paths compare
        // against to do nothing; only the close controls stay usable.
        m_pDeviceList->ResetContent();
        m_pDeviceList->SetCurSel(m_pDeviceList->AddString(Text(QStringLiteral("WC_NotFound"))));
        m_pCloseButton->setEnabled(true);
        m_pCloseBox->setEnabled(true);
        EnableRecordButton(false);
    }
}

void CLumettaDlg::OnTimer(ui::UINT id) {
    if (id == kRecordTimer) {
        OnRecordTimer();
        return;
    }
    if (id == kDurationTimer) {
        // The duration timer only runs during a recording, so this call stops it.
        OnRecordButton();
        return;
    }
    // A countdown that runs keeps the preview as it is until it ends.
    if (id != kPreviewTimer || m_videoDevices.isEmpty() || !isVisible() ||
        m_pCountdown != nullptr) {
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Killed first so the preview starts once per refresh.
    KillTimer(kPreviewTimer);
    StartStreaming();
    EnableCommands(true);
    EnableRecordButton(true);
    QApplication::restoreOverrideCursor();
}

void CLumettaDlg::StartStreaming() {
    if (m_bBurstRunning || m_bRecording) {
        return;
    }
    m_bPreviewOn = false;
    const QPoint areaTopLeft = m_pPreviewArea->pos();

    const QString device = DeviceListText();
    QString resolution = Setting(kRecordVideoSection, QStringLiteral("Resolution"));
    QStringList sizes;
    // A stored size the camera does not offer is replaced by its first size; an empty list of
    // sizes gives an empty text, hence 0×0 and the full 12 rows.
    if (m_engine.GetVideoResolutions(sizes, device) && !sizes.contains(resolution)) {
        resolution = sizes.value(0);
    }
    const QSize frame = ParseResolution(resolution);
    const QSize area = PreviewAreaSize(frame, ui::ScreenDpi());

    m_engine.StopVideoPreview();
    m_pPreviewArea->setGeometry(QRect(areaTopLeft, area));
    m_pPreviewArea->update();

    // Initialize takes the height before the width.
    m_bPreviewOn = m_engine.Initialize(this, device, m_pPreviewArea, frame.height(), frame.width());
    if (m_bPreviewOn) {
        m_engine.StartVideoPreview();
        // The settings are written only when the camera changed.
        if (Setting(kCurrentDeviceSection, QStringLiteral("Webcam_Name"))
                .compare(device, Qt::CaseInsensitive) != 0) {
            m_settings.SetValue(kCurrentDeviceSection, QStringLiteral("Webcam_Name"), device);
            m_settings.Reload();
        }
        DIAG_LOG("LumettaDlg", "CLumettaDlg::StartStreaming",
                 QStringLiteral("Preview True of start Streaming"));
    } else {
        DIAG_LOG("LumettaDlg", "CLumettaDlg::StartStreaming",
                 QStringLiteral("Preview False of start Streaming"));
        // A failed start leaves nothing half built in the engine.
        m_engine.ReleaseInterfaces();
        update();
    }
}
