// The capture window follows cameras being plugged in and pulled out: the
// device list is filled again, a recording or capture on a camera that went
// is ended, and the preview moves to a camera that is there.

#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/capture_window/ShowTimerDlg.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/PictureEx.h"
#include "platform/dshow/Devices.h"

namespace {

#define DEVICE_LOG(message)                                                  \
    DIAG_LOG("LumettaDlg", "CLumettaDlg::OnReceiveDeviceChangeNotification", \
             QStringLiteral(message))

}  // namespace

ui::LRESULT CLumettaDlg::OnReceiveDeviceChangeNotification(ui::WPARAM event, ui::LPARAM record) {
    DEVICE_LOG("befor GetVideoCaptureDevices(strArr);");
    QStringList fresh;
    m_engine.GetVideoCaptureDevices(fresh);
    DEVICE_LOG("OnReceiveDeviceChangeNotification entered");
    const qsizetype newCount = fresh.size();
    const qsizetype oldCount = m_videoDevices.size();
    const auto* header = reinterpret_cast<const dshow::DEV_BROADCAST_HDR*>(record);
    const bool deviceInterface =
        header != nullptr && header->dbch_devicetype == dshow::DBT_DEVTYP_DEVICEINTERFACE;

    if (event == dshow::DBT_DEVICEARRIVAL) {
        DEVICE_LOG("DBT_DEVICEARRIVAL entered");
        if (deviceInterface) {
            DEVICE_LOG("DBT_DEVTYP_DEVICEINTERFACE entered");
            // A device of the class that offers no picture does not lengthen
            // the list and changes nothing.
            if (newCount > oldCount) {
                RefreshDevicesKeepingPreview();
            }
            DEVICE_LOG("switch( pHeader->dbch_devicetype ) closed");
        }
        DEVICE_LOG("DBT_DEVICEARRIVAL closed");
    } else if (event == dshow::DBT_DEVICEREMOVECOMPLETE) {
        DEVICE_LOG("DBT_DEVICEREMOVECOMPLETE entered");
        if (deviceInterface) {
            const QString removed = static_cast<const dshow::DEV_BROADCAST_DEVICEINTERFACE*>(header)
                                        ->dbcc_name.toLower();
            DEVICE_LOG("DBT_DEVTYP_DEVICEINTERFACE entered");
            const auto previewedGone = [&] {
                return m_engine.DevicePath().trimmed().compare(removed.trimmed(),
                                                               Qt::CaseInsensitive) == 0;
            };
            if (m_bPreviewOn) {
                if (previewedGone()) {
                    // A burst on it ends at its next picture; a countdown on
                    // it takes no picture.
                    m_bPreviewOn = false;
                    m_bBurstRunning = false;
                    m_bShutterArmed = false;
                    if (m_bRecording) {
                        StopRecordingHere();
                    }
                }
                if (!fresh.contains(DeviceListText(), Qt::CaseInsensitive)) {
                    if (m_pCountdown != nullptr && m_bCaptureArmed && m_pCountdown->isVisible()) {
                        // The countdown still ends by itself; nothing is taken.
                        m_bCaptureArmed = false;
                        // Out of sight: a tool window without a taskbar entry
                        // has nothing to minimise to, and window systems
                        // without a manager give it back at once.
                        m_pCountdown->hide();
                    } else if (m_bRecording && previewedGone()) {
                        StopRecordingHere();
                    }
                }
                if (fresh.isEmpty()) {
                    if (m_bRecording) {
                        StopRecordingHere();
                    }
                    TearDownPreview();
                }
            }
            if (newCount < oldCount) {
                if (m_bRecording && previewedGone()) {
                    StopRecordingHere();
                }
                RefreshDevicesKeepingPreview();
                update();
            }
            DEVICE_LOG("DBT_DEVTYP_DEVICEINTERFACE closed");
        }
    }
    DEVICE_LOG("OnReceiveDeviceChangeNotification closed");
    return 0;
}

void CLumettaDlg::RefreshDevicesKeepingPreview() {
    const QString previewed = m_bPreviewOn ? DeviceListText() : QString();
    RefreshDevices();
    if (previewed.isEmpty()) {
        return;
    }
    const qsizetype index = m_videoDevices.indexOf(previewed);
    if (index < 0) {
        return;
    }
    // A stored camera that came back takes the preview over, unless a
    // recording or a capture holds the one that runs.
    const bool busy = m_bRecording || m_bBurstRunning || m_pCountdown != nullptr || m_bReviewing;
    if (!busy && DeviceListText() != previewed) {
        return;
    }
    // The camera in use is untouched: its picture goes on without the
    // interruption of a restart.
    m_pDeviceList->SetCurSel(static_cast<int>(index));
    KillTimer(kPreviewTimer);
    EnableCommandsForState();
}

void CLumettaDlg::EnableCommandsForState() {
    if (m_bRecording) {
        EnableCommands(false);
        EnableRecordButton(true);
    } else if (m_bBurstRunning || m_pCountdown != nullptr || m_bReviewing) {
        EnableCommands(false);
        EnableRecordButton(false);
    } else {
        RestoreCommands();
    }
}

void CLumettaDlg::TearDownPreview() {
    m_bPreviewOn = false;
    m_engine.StopVideoPreview();
    m_pIndicator->UnLoad();
    m_pIndicator->repaint();
    if (!m_bTearingDown) {
        m_bTearingDown = true;
        m_engine.ReleaseInterfaces();
        m_bTearingDown = false;
    }
    update();
}
