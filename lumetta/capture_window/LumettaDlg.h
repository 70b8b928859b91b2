#pragma once
// Lumetta's main window: the skinned capture window with the live preview of
// the chosen camera, the list of cameras and the settings, record, photo and
// burst commands. It owns the capture engine, the settings and strings stores
// (read from the current folder) and the flags that keep preview, countdown,
// burst and recording apart.
//
// Threads: everything runs on the user-interface thread except the burst
// worker, which reaches the window only by posted messages (BurstWorker.h) and
// shares with it nothing but the engine's frame grabber and two atomic flags.
// The window stops and joins a running burst, and finishes a running
// recording's file, before it goes away.

#include <QImage>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Window.h"

namespace skin {
class CButtonEx;
class CMyImageButton;
class CMyText;
class CComboEx;
class CPictureEx;
class CSystemMenuButtons;
}  // namespace skin

class CShowTimerDlg;
class BurstResults;

// Messages of the window's own are numbered from WM_USER: the device list's
// UWM_SELECT_DEVICE (+1, SkinCommon.h), the settings window's
// UWM_SETTINGS_DONE (+3, SettingsDlg.h), the burst's UWM_BURST_DONE,
// _PROGRESS and _PICTURE (+5 to +7, BurstWorker.h).
constexpr ui::UINT WM_SYSCOMMAND = 0x0112;
constexpr ui::WPARAM SC_MINIMIZE = 0xF020;
constexpr ui::WPARAM SC_CLOSE = 0xF060;
constexpr ui::WPARAM IDM_ABOUTBOX = 0x0010;  // window-menu entries 16 to 31 show the About box

// Key paths of the values the window reads.
inline const QString kStringsSection = QStringLiteral("VideoCapture\\Strings\\WebCam_Strings");
inline const QString kGeneralSection = QStringLiteral("VideoCapture\\Settings\\General");
inline const QString kCurrentDeviceSection =
    QStringLiteral("VideoCapture\\Settings\\CurrentDevice");
inline const QString kSnapShotSection = QStringLiteral("VideoCapture\\Settings\\SnapShot");
inline const QString kRecordVideoSection = QStringLiteral("VideoCapture\\Settings\\Record_Video");
inline const QString kBurstSection = QStringLiteral("VideoCapture\\Settings\\Burst");

// The frame size in a "640 X 480" text: the leading numbers of the parts
// before and after the first "x" (either case), trimmed; 0 x 0 without an "x".
QSize ParseResolution(const QString& text);
// The preview area for a frame size at a screen dpi: 25 scaled pixels per
// unit, 16 units wide and up to 12 high by the frame's aspect; 12 for a size
// that says nothing of its aspect (a width or height of 0, or a width below
// 16, whose sixteenth is 0). Above 100 dpi the area shrinks by tenths until
// it is no wider than 400 scaled pixels less 50.
QSize PreviewAreaSize(const QSize& frame, int dpi);
// The running time of a recording as the status line shows it after its
// text: " hh:mm:ss.t" (a leading space; hours grow past two digits).
QString RecordingTimeText(qint64 elapsedMs);
// The file name with the recording container's extension: ".avi" when the
// format setting is "avi" in any case, else ".wmv". Only the file name's own
// extension changes; the folders keep their names.
QString RecordingFileName(const QString& path, bool avi);

class CLumettaDlg : public ui::Window {
public:
    // Control ids of dialog template 102.
    static constexpr int IDC_CLOSE = 1000;
    static constexpr int IDC_DEVICES = 1001;
    static constexpr int IDC_SETTINGS = 1002;
    static constexpr int IDC_RECORD = 1003;
    static constexpr int IDC_SNAP = 1004;
    static constexpr int IDC_BURST = 1005;
    static constexpr int IDC_COMBO_LABEL = 1006;
    static constexpr int IDC_PREVIEW = 1034;
    static constexpr int IDC_STATUS = 1067;
    static constexpr int IDC_MINIMIZE_BOX = 1080;
    static constexpr int IDC_CLOSE_BOX = 1081;
    static constexpr int IDC_INDICATOR = 1083;
    // Timers.
    static constexpr ui::UINT kPreviewTimer = 200;
    static constexpr int kPreviewTimerMs = 100;
    static constexpr ui::UINT kRecordTimer = 800;  // the running time
    static constexpr int kRecordTimerMs = 100;
    static constexpr ui::UINT kDurationTimer = 111;  // the automatic stop

    explicit CLumettaDlg(QWidget* parent = nullptr);
    ~CLumettaDlg() override;

    // Starts or restarts the live preview on the device list's camera.
    void StartStreaming();
    // Lists the cameras again and arms the deferred start of the preview.
    void RefreshDevices();
    // The common start of a photo or burst (and, later, of a recording's review).
    void StartCaptureAction(int mode);

    // Recording (LumettaDlgRecord.cpp): the record button starts or stops;
    // a stop by the button or the automatic stop opens the review.
    void OnRecordButton();
    // False when nothing started; the button and the flags then say so.
    bool StartRecording();
    // False when the file could not be written to its end (a full disk).
    bool StopRecording();
    // The microphone for the current camera: an index into the audio
    // devices (0 when there are none).
    int PickAudioDevice();
    const QStringList& AudioDevices() const { return m_audioDevices; }

    // Cameras plugged in and pulled out (LumettaDlgDevices.cpp).
    ui::LRESULT OnReceiveDeviceChangeNotification(ui::WPARAM event, ui::LPARAM record);

    // What the tests, the program and the other windows read.
    VideoCapture& Engine() { return m_engine; }
    CXmlStore& SettingsStore() { return m_settings; }
    CXmlStore& StringsStore() { return m_strings; }
    QWidget* PreviewArea() const { return m_pPreviewArea; }
    skin::CComboEx* DeviceList() const { return m_pDeviceList; }
    skin::CMyText* StatusLine() const { return m_pStatus; }
    const QStringList& VideoDevices() const { return m_videoDevices; }
    const QStringList& CaptureFiles() const { return m_captureFiles; }
    bool IsPreviewOn() const { return m_bPreviewOn; }
    bool IsBurstRunning() const { return m_bBurstRunning; }
    bool IsRecording() const { return m_bRecording; }
    const QString& RecordFile() const { return m_strRecordFile; }
    skin::CMyImageButton* RecordButton() const { return m_pRecordButton; }
    skin::CPictureEx* Indicator() const { return m_pIndicator; }
    const QImage& Background() const { return m_background; }
    // The device list's current text.
    QString DeviceListText() const;

    // Seams for the tests: how the shutter sound is played (default: to its
    // end on the output) and how the burst waits between pictures (default:
    // it sleeps). Set them before the command runs.
    std::function<void(const QString& file)> m_playShutter;
    std::function<void(int ms)> m_burstWait;
    // The countdown's tick (one second a digit).
    int m_countdownTickMs = 1000;
    // The clock of the running time, in milliseconds (default: a monotonic
    // clock), and how long a minute of the automatic stop lasts.
    std::function<qint64()> m_tickCount;
    int m_minuteMs = 60000;

    static QString ShutterSoundFile() { return QStringLiteral("Images/camera-click-1.wav"); }

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnTimer(ui::UINT id) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void CreateControls();
    void EnsureTargetFolders();
    void InitSkin();
    void InitControls();
    void OnCommand(int id);
    void OnSysCommand(ui::WPARAM command);
    void OnSettings();
    ui::LRESULT OnSettingsDone(ui::WPARAM wParam);
    void ShowWindowMenu(const QPoint& globalPos);
    void ShowAboutBox();

    // The enabling rule: the six controls together, the record button apart.
    void EnableCommands(bool enable);
    void EnableRecordButton(bool enable);
    // After a command that started nothing: the commands as they were before
    // it (all of them with a camera, the close controls only without).
    void RestoreCommands();

    QString Text(const QString& name) const;
    QString Setting(const QString& section, const QString& name) const;
    // The configured folder when it is one, else the user's standard folder
    // for the kind (made when missing): a store that cannot be read or
    // written still gives the default folders.
    QString TargetFolder(const QString& section, const QString& name,
                         QStandardPaths::StandardLocation location) const;

    // Photo and burst (LumettaDlgCapture.cpp).
    bool RunCountdown();
    // Creates the photo folder; false (logged, and the user told which
    // folder) when it cannot be created or written.
    bool PreparePictureFolder(QString& folder);
    bool StartBurst(const QString& firstName);
    void OnBurstProgress(ui::LPARAM index);
    void OnBurstPicture(ui::LPARAM index);
    ui::LRESULT OnBurstDone(ui::LPARAM completed);
    void StopBurst();
    void OpenReview(int mode);
    void PlayShutter();

    // Recording (LumettaDlgRecord.cpp).
    void OnRecordTimer();
    qint64 TickCount() const;
    // Stops the recording without a review: the indicator and the running
    // time go away.
    void StopRecordingHere();
    void ShowRecordButton(bool recording);
    // Creates the video folder; false (logged, and the user told which
    // folder) when it cannot be created or written.
    bool PrepareVideoFolder(QString& folder);
    // The commands as the state allows them while the preview goes on.
    void EnableCommandsForState();
    // Device changes (LumettaDlgDevices.cpp): refills the device list and,
    // when the previewed camera is still there and stays selected, keeps its
    // preview running instead of restarting it.
    void RefreshDevicesKeepingPreview();
    // Ends the preview after the last camera went.
    void TearDownPreview();

    VideoCapture m_engine;
    CXmlStore m_settings;
    CXmlStore m_strings;
    QStringList m_videoDevices;
    QStringList m_audioDevices;
    QStringList m_captureFiles;
    QString m_strRecordFile;
    QImage m_background;

    std::atomic<bool> m_bPreviewOn{false};
    bool m_bRecording = false;
    std::atomic<bool> m_bBurstRunning{false};
    bool m_bCaptureArmed = false;
    bool m_bShutterArmed = false;
    bool m_bReviewing = false;
    // Keeps two engine teardowns from running inside each other (messages
    // dispatched while the engine stops).
    bool m_bTearingDown = false;
    ui::UINT m_durationTimerId = 0;
    qint64 m_recordStart = 0;
    CShowTimerDlg* m_pCountdown = nullptr;
    std::thread m_burstThread;
    std::shared_ptr<BurstResults> m_burstResults;

    skin::CButtonEx* m_pCloseButton = nullptr;
    skin::CMyText* m_pComboLabel = nullptr;
    skin::CComboEx* m_pDeviceList = nullptr;
    QWidget* m_pPreviewArea = nullptr;
    skin::CMyImageButton* m_pSettingsButton = nullptr;
    skin::CMyImageButton* m_pRecordButton = nullptr;
    skin::CMyImageButton* m_pSnapButton = nullptr;
    skin::CMyImageButton* m_pBurstButton = nullptr;
    skin::CMyText* m_pStatus = nullptr;
    skin::CPictureEx* m_pIndicator = nullptr;
    skin::CSystemMenuButtons* m_pMinimizeBox = nullptr;
    skin::CSystemMenuButtons* m_pCloseBox = nullptr;
};
