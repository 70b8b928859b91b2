/*
 * Builds and runs the skinned capture window. The constructor places the controls, then loads the
 * settings and strings stores, fixes the photo and video folders, and paints the skin into one
 * background image. Each control gets that image as its backdrop, and paintEvent draws it.
 * Commands from the controls, the window menu, the settings window, device changes and the burst
 * worker arrive as messages in WindowProc, which hands them to their handlers. The enabling
 * helpers keep the six commands and the record button in step with whether any camera is listed.
 * closeEvent refuses to close while a countdown, burst or review runs.
 */
#include "lumetta/capture_window/LumettaDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <tuple>

#include "lumetta/capture_window/BurstWorker.h"
#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/capture_window/LumettaDlgAbout.h"
#include "lumetta/settings_window/SettingsDlg.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/PictureEx.h"
#include "lumetta/skin/SkinCommon.h"
#include "lumetta/skin/SystemMenuButtons.h"
#include "lumetta/skin/WindowSkin.h"
#include "lumetta/store/UserFiles.h"
#include "platform/dshow/Devices.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

namespace {

// The window's fixed size in dialog units, the same units as the control positions in
// CreateControls; ui::DluSize turns it into pixels.
constexpr int kTemplateWidth = 436;
constexpr int kTemplateHeight = 273;

// The About entry of the window menu.
const QString kAboutMenuText = QStringLiteral("&About Lumetta...");

}  // namespace

// Order matters: the controls must exist before OnInitDialog, which hands the skin's background to
// every one of them. Centring uses rect() after setFixedSize, so the size is already final.
CLumettaDlg::CLumettaDlg(QWidget* parent)
    : ui::Window(parent, Qt::Window | Qt::FramelessWindowHint) {
    setFixedSize(ui::DluSize(kTemplateWidth, kTemplateHeight));
    // Without a primary screen the window keeps the position Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
    // No caption to hold: the window moves when dragged by any point that no
    // control takes.
    SetDragEverywhere();
    CreateControls();
    // The window menu of a window without a caption: the context menu, and
    // the keys that open a window menu.
    for (const QKeySequence& key :
         {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::SHIFT | Qt::Key_F10),
          QKeySequence(Qt::Key_Menu)}) {
        // Each shortcut has the window as its parent, so it goes with the window. The menu opens
        // at the window's top-left corner, since a key press gives no cursor position.
        auto* menuKey = new QShortcut(key, this);
        connect(menuKey, &QShortcut::activated, this,
                [this] { ShowWindowMenu(mapToGlobal(QPoint(0, 0))); });
    }
    OnInitDialog();
}

// The burst is stopped first, as its worker shares the engine's frame grabber. A recording still
// running is stopped before the preview is stopped.
CLumettaDlg::~CLumettaDlg() {
    StopBurst();
    if (m_bRecording) {
        StopRecording();
    }
    if (m_bPreviewOn) {
        m_engine.StopVideoPreview();
    }
}

// Each control is placed by x, y, width and height in dialog units, together with its IDC id.
void CLumettaDlg::CreateControls() {
    m_pCloseButton = new skin::CButtonEx(this);
    ui::PlaceControl(m_pCloseButton, IDC_CLOSE, 371, 252, 50, 14);
    m_pComboLabel = new skin::CMyText(this);
    ui::PlaceControl(m_pComboLabel, IDC_COMBO_LABEL, 26, 37, 138, 11);
    m_pDeviceList = new skin::CComboEx(this);
    ui::PlaceControl(m_pDeviceList, IDC_DEVICES, 26, 47, 228, 12);
    m_pPreviewArea = new QWidget(this);
    ui::PlaceControl(m_pPreviewArea, IDC_PREVIEW, 26, 68, 267, 185);
    // Mouse presses pass through the preview area to the window, so dragging on the live picture
    // still moves the window.
    m_pPreviewArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pSettingsButton = new skin::CMyImageButton(this);
    ui::PlaceControl(m_pSettingsButton, IDC_SETTINGS, 300, 68, 123, 18);
    m_pRecordButton = new skin::CMyImageButton(this);
    ui::PlaceControl(m_pRecordButton, IDC_RECORD, 300, 90, 123, 18);
    m_pSnapButton = new skin::CMyImageButton(this);
    ui::PlaceControl(m_pSnapButton, IDC_SNAP, 300, 112, 123, 18);
    m_pBurstButton = new skin::CMyImageButton(this);
    ui::PlaceControl(m_pBurstButton, IDC_BURST, 300, 134, 123, 18);
    m_pStatus = new skin::CMyText(this);
    ui::PlaceControl(m_pStatus, IDC_STATUS, 42, 254, 252, 12);
    // The status line and the recording indicator stay hidden until something shows them.
    m_pStatus->hide();
    m_pIndicator = new skin::CPictureEx(this);
    ui::PlaceControl(m_pIndicator, IDC_INDICATOR, 26, 254, 12, 10);
    m_pIndicator->hide();
    m_pMinimizeBox = new skin::CSystemMenuButtons(this);
    ui::PlaceControl(m_pMinimizeBox, IDC_MINIMIZE_BOX, 397, 1, 17, 14);
    m_pCloseBox = new skin::CSystemMenuButtons(this);
    ui::PlaceControl(m_pCloseBox, IDC_CLOSE_BOX, 412, 1, 17, 14);
    // Starting: nothing reacts until the devices are known.
    EnableCommands(false);
    EnableRecordButton(false);
}

void CLumettaDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("Lumetta"));
    // BuildCache runs only after a successful load; a file that fails to load leaves its store
    // without a cache.
    if (m_settings.Load(lumetta::CurrentUserFiles().settingsFile)) {
        m_settings.BuildCache();
    }
    if (m_strings.Load(lumetta::CurrentUserFiles().stringsFile)) {
        m_strings.BuildCache();
    }
    // The logo stands for the window in the desktop's task list.
    const QImage icon = skin::LoadSkinPicture(Setting(kGeneralSection, QStringLiteral("Logo")));
    if (!icon.isNull()) {
        setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    // The folders are fixed before InitSkin. InitSkin ends in RefreshDevices, which arms the
    // preview that photos, bursts and recordings start from.
    EnsureTargetFolders();
    InitSkin();
    // The indicator is drawn once here while still hidden, so it is ready when a recording shows
    // it.
    if (m_pIndicator->LoadFromResource(skin::CPictureEx::kRecordingIndicator)) {
        m_pIndicator->Draw();
    }
}

QString CLumettaDlg::Text(const QString& name) const {
    return m_strings.GetValue(kStringsSection, name);
}

QString CLumettaDlg::Setting(const QString& section, const QString& name) const {
    return m_settings.GetValue(section, name);
}

QString CLumettaDlg::TargetFolder(const QString& section, const QString& name,
                                  QStandardPaths::StandardLocation location) const {
    // Example: a configured folder that was deleted, or a path naming a file, gives the user's
    // standard folder instead (Pictures for stills, Movies for video). An empty setting takes the
    // same path.
    const QString configured = Setting(section, name);
    if (!configured.isEmpty() && QFileInfo(configured).isDir()) {
        return configured;
    }
    const QString folder = QStandardPaths::writableLocation(location);
    // mkpath makes the whole chain of folders and does nothing when the folder already exists.
    QDir().mkpath(folder);
    return folder;
}

void CLumettaDlg::EnsureTargetFolders() {
    // A configured folder that is missing (or is a file) is replaced by the
    // user's own folder for the kind, made when it does not exist yet.
    bool written = false;
    for (const auto& [section, name, location] :
         {std::tuple{kSnapShotSection, QStringLiteral("StillImage_TargetPath"),
                     QStandardPaths::PicturesLocation},
          std::tuple{kRecordVideoSection, QStringLiteral("Video_TargetPath"),
                     QStandardPaths::MoviesLocation}}) {
        const QString folder = TargetFolder(section, name, location);
        // A value is written only when it changed, so a valid setting stays untouched and an
        // unchanged store is not reloaded.
        if (folder != Setting(section, name)) {
            m_settings.SetValue(section, name, folder);
            written = true;
        }
    }
    // There is one reload after both kinds are checked, and only when at least one value was
    // written.
    if (written) {
        m_settings.Reload();
    }
}

void CLumettaDlg::InitSkin() {
    // The background is made once at the window's fixed size and repainted in place on later
    // calls.
    if (m_background.isNull()) {
        m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    }
    m_background.fill(Qt::black);
    const QString title = Text(QStringLiteral("WC_Title"));
    // The title may be empty here; InitControls then gives the window its fallback name.
    setWindowTitle(title);
    {
        // The painter lives in its own block, so painting on the image has finished before
        // InitControls hands the image to the controls.
        QPainter graphics(&m_background);
        skin::PaintWindowSkin(this, graphics, title,
                              Setting(kGeneralSection, QStringLiteral("Background")),
                              Setting(kGeneralSection, QStringLiteral("Caption")),
                              Setting(kGeneralSection, QStringLiteral("Logo")), rect());
    }
    InitControls();
}

void CLumettaDlg::InitControls() {
    // Without a title text the desktop still has a name for the window.
    const QString title = Text(QStringLiteral("WC_Title"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Lumetta") : title);
    m_pCloseButton->SetTextAndBackground(Text(QStringLiteral("WC_Close")), m_background);
    m_pComboLabel->SetTextAndBackground(Text(QStringLiteral("WC_Combo")), m_background);
    m_pSettingsButton->SetIconFile(Setting(kGeneralSection, QStringLiteral("Icon_Settings")));
    m_pSettingsButton->SetTextAndBackground(Text(QStringLiteral("WC_Settings")), m_background);
    // The record button's text doubles as its state (recording or not).
    m_pRecordButton->SetIconFile(Setting(kGeneralSection, QStringLiteral("Icon_RecordVideo")));
    m_pRecordButton->SetTextAndBackground(Text(QStringLiteral("WC_Record")), m_background);
    m_pSnapButton->SetIconFile(Setting(kGeneralSection, QStringLiteral("Icon_SnapShot")));
    m_pSnapButton->SetTextAndBackground(Text(QStringLiteral("WC_Snap")), m_background);
    m_pBurstButton->SetIconFile(Setting(kGeneralSection, QStringLiteral("Icon_BurstImage")));
    m_pBurstButton->SetTextAndBackground(Text(QStringLiteral("WC_Burst")), m_background);
    // The status line starts without text but with the backdrop it is drawn over.
    m_pStatus->SetTextAndBackground(QString(), m_background);
    m_pDeviceList->SetBackground(m_background);
    m_pIndicator->SetBackground(m_background);
    // The caption boxes take fixed picture files, not skin settings.
    m_pCloseBox->SetPictureFile(QStringLiteral("Images/closeapp.png"), m_background);
    m_pMinimizeBox->SetPictureFile(QStringLiteral("Images/minimizeapp.png"), m_background);
    // The device list is refreshed last, once every control has its text and backdrop.
    RefreshDevices();
}

QString CLumettaDlg::DeviceListText() const {
    return m_pDeviceList->text();
}

// The close button and close box are in this set, so disabling the commands also disables closing
// from the window itself. The record button follows its own rule.
void CLumettaDlg::EnableCommands(bool enable) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_pSettingsButton), static_cast<QWidget*>(m_pDeviceList),
          static_cast<QWidget*>(m_pSnapButton), static_cast<QWidget*>(m_pBurstButton),
          static_cast<QWidget*>(m_pCloseButton), static_cast<QWidget*>(m_pCloseBox)}) {
        control->setEnabled(enable);
    }
}

void CLumettaDlg::EnableRecordButton(bool enable) {
    m_pRecordButton->setEnabled(enable);
}

// Example: with no camera listed, every command is off except the close button and close box, and
// recording is off. With one or more cameras, everything is on.
void CLumettaDlg::RestoreCommands() {
    if (m_videoDevices.isEmpty()) {
        EnableCommands(false);
        m_pCloseButton->setEnabled(true);
        m_pCloseBox->setEnabled(true);
        EnableRecordButton(false);
    } else {
        EnableCommands(true);
        EnableRecordButton(true);
    }
}

ui::LRESULT CLumettaDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Each message handled here returns directly. Anything else, including unknown user messages,
    // goes to ui::Window::WindowProc.
    switch (message) {
        case ui::WM_COMMAND:
            // Only button clicks count; the low word carries the control id.
            if (ui::HIWORD(wParam) == ui::BN_CLICKED) {
                OnCommand(static_cast<int>(ui::LOWORD(wParam)));
            }
            return 0;
        case WM_SYSCOMMAND:
            OnSysCommand(wParam);
            return 0;
        case skin::UWM_SELECT_DEVICE:
            // Only a selection from the camera list restarts the preview.
            if (lParam == IDC_DEVICES) {
                StartStreaming();
            }
            return 0;
        case CSettingsDlg::UWM_SETTINGS_DONE:
            return OnSettingsDone(wParam);
        case dshow::WM_DEVICECHANGE:
            return OnReceiveDeviceChangeNotification(wParam, lParam);
        default:
            break;
    }
    // The burst worker's three posted messages carry a picture index or a completion count in
    // lParam.
    if (message == UWM_BURST_PROGRESS) {
        OnBurstProgress(lParam);
        return 0;
    }
    if (message == UWM_BURST_PICTURE) {
        OnBurstPicture(lParam);
        return 0;
    }
    if (message == UWM_BURST_DONE) {
        return OnBurstDone(lParam);
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

void CLumettaDlg::OnCommand(int id) {
    switch (id) {
        case IDC_CLOSE:
            close();
            break;
        case IDC_CLOSE_BOX:
            // The close box stops the preview itself before asking to close. The Close button
            // leaves that to closeEvent.
            if (m_bPreviewOn) {
                m_engine.StopVideoPreview();
            }
            close();
            break;
        case IDC_MINIMIZE_BOX:
            // The minimize box takes the same path as the window menu's Minimize.
            OnSysCommand(SC_MINIMIZE);
            break;
        case IDC_SETTINGS:
            OnSettings();
            break;
        case IDC_RECORD:
            OnRecordButton();
            break;
        case IDC_SNAP:
            StartCaptureAction(CAPTURE_PHOTO);
            break;
        case IDC_BURST:
            StartCaptureAction(CAPTURE_BURST);
            break;
        default:
            break;
    }
}

void CLumettaDlg::OnSysCommand(ui::WPARAM command) {
    // Window-menu ids 16 to 31 all open the About box. close() goes through closeEvent, so a close
    // from here is refused while a capture runs.
    if (command >= IDM_ABOUTBOX && command <= 0x1F) {
        ShowAboutBox();
    } else if (command == SC_MINIMIZE) {
        showMinimized();
    } else if (command == SC_CLOSE) {
        close();
    }
}

void CLumettaDlg::ShowAboutBox() {
    CAboutDlg about(this);
    about.RunModal();
}

void CLumettaDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
}

// exec blocks until a choice is made and returns null when the menu is dismissed. Null matches
// none of the three actions, so nothing happens. Close is greyed exactly when the close box is
// disabled.
void CLumettaDlg::ShowWindowMenu(const QPoint& globalPos) {
    QMenu menu(this);
    QAction* minimize = menu.addAction(QStringLiteral("Mi&nimize"));
    QAction* closeAction = menu.addAction(QStringLiteral("&Close"));
    closeAction->setEnabled(m_pCloseBox->isEnabled());
    menu.addSeparator();
    QAction* about = menu.addAction(kAboutMenuText);
    const QAction* chosen = menu.exec(globalPos);
    if (chosen == minimize) {
        OnSysCommand(SC_MINIMIZE);
    } else if (chosen == closeAction) {
        OnSysCommand(SC_CLOSE);
    } else if (chosen == about) {
        OnSysCommand(IDM_ABOUTBOX);
    }
}

void CLumettaDlg::OnSettings() {
    CSettingsDlg settings(m_settings, m_strings, this);
    // Without a running preview, the frame sizes and microphones are not filled in here.
    if (m_bPreviewOn) {
        m_engine.GetVideoResolutions(settings.m_videoSizes, DeviceListText());
        // The microphone a recording would take now.
        const int index = PickAudioDevice();
        settings.m_audioDevices = m_audioDevices;
        // -1 marks that there is no microphone, where PickAudioDevice alone would give 0.
        settings.m_nAudioIndex = m_audioDevices.isEmpty() ? -1 : index;
    }
    // When OK changed the frame size, the settings window posts
    // UWM_SETTINGS_DONE (1) and the preview restarts from there.
    settings.RunModal();
}

ui::LRESULT CLumettaDlg::OnSettingsDone(ui::WPARAM wParam) {
    // With no preview this returns 0 and does nothing; otherwise it returns 1. A nonzero wParam
    // restarts the preview, and zero opens the camera's own property pages.
    if (!m_bPreviewOn) {
        return 0;
    }
    if (wParam != 0) {
        StartStreaming();
    } else {
        m_engine.ShowDevicePropertyPages();
    }
    return 1;
}

void CLumettaDlg::closeEvent(QCloseEvent* event) {
    // While a countdown, burst or review runs the close controls are
    // disabled; a close from the desktop then waits for the capture to end,
    // so that no worker or modal window outlives the window.
    if (m_pCountdown != nullptr || m_bBurstRunning || m_burstThread.joinable() || m_bReviewing) {
        event->ignore();
        return;
    }
    // A recording is finished to a playable file first; it stays in the
    // video folder without a review.
    if (m_bRecording) {
        StopRecordingHere();
    }
    if (m_bPreviewOn) {
        // The camera name is saved only while a preview runs, so a window closed without one keeps
        // the name stored before.
        m_settings.SetValue(kCurrentDeviceSection, QStringLiteral("Webcam_Name"), DeviceListText());
        m_engine.StopVideoPreview();
        m_bPreviewOn = false;
    }
    // The preview timer is killed whether or not a preview ran.
    KillTimer(kPreviewTimer);
    EndDialog(ui::IDOK);
    event->accept();
}

void CLumettaDlg::paintEvent(QPaintEvent*) {
    // Only the prebuilt skin is drawn here; the controls paint themselves over it, so a skin
    // change is seen only after InitSkin repaints the image.
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}
