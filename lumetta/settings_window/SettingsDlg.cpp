/*
 * Builds and runs the frameless settings dialog, which edits recording, snapshot, burst and
 * account values held in an XML store. The constructor creates the controls from template
 * rectangles in dialog units. Texts, skin and stored values are applied only on first show,
 * because the device and size lists are handed over after construction. User actions come in
 * through WindowProc as skin notifications and button clicks. OnOK writes the values back, checks
 * the folders and may fall back to the standard ones, then reloads the store and ends the dialog;
 * Cancel, Enter and Escape write nothing.
 */
#include "lumetta/settings_window/SettingsDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStandardPaths>

#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/WindowSkin.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

namespace {

// Section paths into the two stores: the Strings sections are read from the strings store for
// display text, and the Settings sections are read from and written to the settings store.
const QString kPageStrings = QStringLiteral("VideoCapture\\Strings\\SettingsPage");
const QString kWebCamStrings = QStringLiteral("VideoCapture\\Strings\\WebCam_Strings");
const QString kGeneral = QStringLiteral("VideoCapture\\Settings\\General");
const QString kRecordVideo = QStringLiteral("VideoCapture\\Settings\\Record_Video");
const QString kCurrentDevice = QStringLiteral("VideoCapture\\Settings\\CurrentDevice");
const QString kSnapShot = QStringLiteral("VideoCapture\\Settings\\SnapShot");
const QString kBurst = QStringLiteral("VideoCapture\\Settings\\Burst");
const QString kCredentials = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");

// Labels and group frames: id, template rectangle, text name.
struct StaticRow {
    // id is both the control's id and the key InitSkin uses to find the control again; text names
    // an entry in the settings page strings.
    int id;
    int left, top, width, height;
    const char* text;
};
// The group frames are created before the labels and other controls.
constexpr StaticRow kGroups[] = {
    {1031, 8, 30, 340, 118, "ST_VideoGroup"},
    {1032, 8, 152, 340, 74, "ST_ImageGroup"},
    {1033, 8, 230, 340, 58, "ST_FacebookGroup"},
};
constexpr StaticRow kLabels[] = {
    {1019, 18, 46, 88, 10, "ST_VideoPath"},           {1011, 18, 64, 88, 10, "ST_Audio"},
    {1044, 18, 82, 88, 10, "ST_SelectFormat"},        {1023, 192, 82, 58, 10, "ST_Resolution"},
    {1020, 18, 100, 88, 10, "ST_VideoDuration"},      {1021, 244, 100, 60, 10, "ST_Minutes"},
    {1022, 18, 168, 88, 10, "ST_ImagePath"},          {1024, 18, 186, 88, 10, "ST_BurstImageCount"},
    {1025, 18, 204, 88, 10, "ST_BurstImageInterval"}, {1028, 134, 204, 60, 10, "ST_Seconds"},
    {1026, 18, 246, 88, 10, "ST_UserName"},           {1027, 18, 264, 88, 10, "ST_Password"},
};

// Strips forward or back slashes at the end but keeps a single character, so "/" stays "/" and
// "/home/u/Videos//" becomes "/home/u/Videos".
QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\'))) {
        path.chop(1);
    }
    return path;
}

}  // namespace

const QString CSettingsDlg::kBrowseTitle = QStringLiteral("Select the folder");

// Keeps references to both stores, so they must outlive the dialog.
CSettingsDlg::CSettingsDlg(CXmlStore& settings, CXmlStore& strings, QWidget* parent)
    : ui::Window(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_settings(settings),
      m_strings(strings) {
    setFixedSize(ui::DluSize(kWidthDlu, kHeightDlu));
    // No caption: the window moves when dragged by any point no control takes.
    SetDragEverywhere();
    CreateControls();
}

void CSettingsDlg::CreateControls() {
    // Frames first, so the controls inside them lie on top.
    for (const StaticRow& row : kGroups) {
        auto* group = new skin::CGroupBox(this);
        ui::PlaceControl(group, row.id, row.left, row.top, row.width, row.height);
    }
    for (const StaticRow& row : kLabels) {
        auto* label = new skin::CMyText(this);
        ui::PlaceControl(label, row.id, row.left, row.top, row.width, row.height);
    }
    // Each edit and combo is 13 units high. The edit helper also sets the maximum text length,
    // which bounds the values typed in.
    auto edit = [this](int id, int left, int top, int width, int maxLength) {
        auto* control = new skin::CInputText(this);
        ui::PlaceControl(control, id, left, top, width, 13);
        control->setMaxLength(maxLength);
        return control;
    };
    auto button = [this](int id, int left, int top, int width, int height) {
        auto* control = new skin::CButtonEx(this);
        ui::PlaceControl(control, id, left, top, width, height);
        return control;
    };
    auto combo = [this](int id, int left, int top, int width) {
        auto* control = new skin::CComboEx(this);
        ui::PlaceControl(control, id, left, top, width, 13);
        return control;
    };
    // Accepts digits only, including empty text. The dialog owns it, and the minutes and burst
    // delay edits share it.
    const auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);

    m_pVideoFolder = edit(IDC_VIDEO_FOLDER, 110, 44, 200, 256);
    m_pVideoBrowse = button(IDC_VIDEO_BROWSE, 314, 44, 24, 13);
    m_pAudio = combo(IDC_AUDIO, 110, 62, 228);
    m_pFormat = combo(IDC_FORMAT, 110, 80, 74);
    m_pResolution = combo(IDC_RESOLUTION, 252, 80, 86);
    m_pPreset = new skin::CCheckbox(this);
    ui::PlaceControl(m_pPreset, IDC_PRESET, 110, 98, 106, 13);
    // Two digits allow 0 to 99 minutes. The event filter lets OnMinutesLeft fix the value when
    // focus leaves.
    m_pMinutes = edit(IDC_MINUTES, 220, 98, 20, 2);
    m_pMinutes->setValidator(digits);
    m_pMinutes->setAlignment(Qt::AlignCenter);
    m_pMinutes->installEventFilter(this);
    m_pAdvanced = button(IDC_ADVANCED, 110, 122, 120, 16);

    m_pPhotoFolder = edit(IDC_PHOTO_FOLDER, 110, 166, 200, 256);
    m_pPhotoBrowse = button(IDC_PHOTO_BROWSE, 314, 166, 24, 13);
    m_pBurstCount = combo(IDC_BURST_COUNT, 110, 184, 40);
    // One digit limits the burst delay to 0 to 9 seconds.
    m_pBurstDelay = edit(IDC_BURST_DELAY, 110, 202, 20, 1);
    m_pBurstDelay->setValidator(digits);
    m_pBurstDelay->setAlignment(Qt::AlignCenter);

    m_pUserName = edit(IDC_USER_NAME, 110, 244, 228, 128);
    m_pPassword = edit(IDC_PASSWORD, 110, 262, 228, 50);
    m_pPassword->setEchoMode(QLineEdit::Password);

    m_pOK = button(IDC_OK, 222, 304, 58, 18);
    m_pCancel = button(IDC_CANCEL, 288, 304, 58, 18);
}

QString CSettingsDlg::Text(const QString& name) const {
    return m_strings.GetValue(kPageStrings, name);
}

QString CSettingsDlg::Setting(const QString& section, const QString& name) const {
    return m_settings.GetValue(section, name);
}

void CSettingsDlg::showEvent(QShowEvent* event) {
    // The lists handed over after construction are only there by now.
    if (!m_bInitialised) {
        // The flag is set before the setup runs, so a later show never repeats it.
        m_bInitialised = true;
        OnInitDialog();
    }
    ui::Window::showEvent(event);
}

void CSettingsDlg::InitSkin() {
    const QString title = m_strings.GetValue(kWebCamStrings, QStringLiteral("WC_Settings"));
    setWindowTitle(title);
    // Painted once at the dialog's fixed size. Every control takes its backdrop from this image,
    // and paintEvent draws it whole.
    m_background = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_background.fill(Qt::black);
    {
        // The painter lives in its own block, so painting has finished before the image is handed
        // to the controls.
        QPainter graphics(&m_background);
        skin::PaintWindowSkin(this, graphics, title,
                              Setting(kGeneral, QStringLiteral("Background")),
                              Setting(kGeneral, QStringLiteral("Caption")),
                              Setting(kGeneral, QStringLiteral("Logo")), rect());
    }
    m_pOK->SetTextAndBackground(Text(QStringLiteral("ST_Ok")), m_background);
    m_pCancel->SetTextAndBackground(Text(QStringLiteral("ST_Cancel")), m_background);
    m_pPreset->SetTextAndBackground(Text(QStringLiteral("ST_PreSelect")), m_background);
    m_pAdvanced->SetTextAndBackground(Text(QStringLiteral("ST_AdvancedSettings")), m_background);
    m_pVideoBrowse->SetTextAndBackground(QStringLiteral("..."), m_background);
    m_pPhotoBrowse->SetTextAndBackground(QStringLiteral("..."), m_background);
    for (const StaticRow& row : kGroups) {
        // The cast holds because CreateControls made each kGroups id a CGroupBox and each kLabels
        // id a CMyText.
        static_cast<skin::CGroupBox*>(ui::GetDlgItem(this, row.id))
            ->SetTextAndBackground(Text(QLatin1String(row.text)), m_background);
    }
    for (const StaticRow& row : kLabels) {
        static_cast<skin::CMyText*>(ui::GetDlgItem(this, row.id))
            ->SetTextAndBackground(Text(QLatin1String(row.text)), m_background);
    }
    for (skin::CComboEx* combo : {m_pAudio, m_pFormat, m_pResolution, m_pBurstCount}) {
        combo->SetBackground(m_background);
    }
}

void CSettingsDlg::OnInitDialog() {
    InitSkin();

    // Any nonzero number counts as checked, and text that is not a number reads as 0, unchecked.
    // The minutes edit is enabled only when checked.
    const bool preset = Setting(kRecordVideo, QStringLiteral("Video_PreSet")).toInt() != 0;
    m_pPreset->SetCheck(preset);
    m_pMinutes->setEnabled(preset);

    // The list offers 2 to 9 pictures. A stored count outside that range, or written differently
    // such as "02", finds no exact match and leaves no selection, and OnOK then keeps the stored
    // value.
    for (int count = 2; count <= 9; ++count) {
        m_pBurstCount->AddString(QString::number(count));
    }
    const QString burstCount = Setting(kBurst, QStringLiteral("BurstImage_Count"));
    for (int i = 0; i < m_pBurstCount->GetCount(); ++i) {
        if (m_pBurstCount->GetItemText(i) == burstCount) {
            m_pBurstCount->SetCurSel(i);
        }
    }

    m_pVideoFolder->SetTextAndBackground(Setting(kRecordVideo, QStringLiteral("Video_TargetPath")),
                                         m_background);
    m_pMinutes->SetTextAndBackground(Setting(kRecordVideo, QStringLiteral("Video_Duration")),
                                     m_background);
    m_pPhotoFolder->SetTextAndBackground(
        Setting(kSnapShot, QStringLiteral("StillImage_TargetPath")), m_background);
    m_pBurstDelay->SetTextAndBackground(Setting(kBurst, QStringLiteral("Burst_Delay")),
                                        m_background);
    m_pUserName->SetTextAndBackground(Setting(kCredentials, QStringLiteral("FBUserName")),
                                      m_background);
    // The true argument reads the stored value unscrambled, matching the scrambled write in OnOK.
    m_pPassword->SetTextAndBackground(
        m_settings.GetValue(kCredentials, QStringLiteral("FBPassword"), true), m_background);

    // With no video sizes, the resolution, format and audio lists stay empty and m_bListsFilled
    // stays false, so OnOK leaves those stored values untouched.
    if (m_videoSizes.isEmpty()) {
        return;
    }
    m_bListsFilled = true;
    const QString resolution = Setting(kRecordVideo, QStringLiteral("Resolution"));
    int selected = 0;
    for (const QString& size : m_videoSizes) {
        const int index = m_pResolution->AddString(size);
        // A selected value of 0 means no match yet, so the first matching entry after index 0 wins
        // and entry 0 is the default. With sizes "640 X 480" and "320 X 240" and "320 x 240"
        // stored, the match is index 1.
        if (selected == 0 && index > 0 && size.compare(resolution, Qt::CaseInsensitive) == 0) {
            selected = index;
        }
    }
    m_pResolution->SetCurSel(selected);

    m_pFormat->AddString(QStringLiteral("AVI"));
    m_pFormat->AddString(QStringLiteral("WMV"));
    // Only "avi", compared without regard to case, selects index 0. Anything else, including empty
    // text, selects the second format and disables resolution, as OnFormatChanged does.
    if (Setting(kRecordVideo, QStringLiteral("VideoFormat")).compare(u"avi", Qt::CaseInsensitive) ==
        0) {
        m_pFormat->SetCurSel(0);
    } else {
        m_pFormat->SetCurSel(1);
        m_pResolution->setEnabled(false);
    }

    for (const QString& name : m_audioDevices) {
        m_pAudio->AddString(name);
    }
    // A stored index outside the list leaves the audio list with no selection.
    if (m_nAudioIndex >= 0 && m_nAudioIndex < m_pAudio->GetCount()) {
        m_pAudio->SetCurSel(m_nAudioIndex);
    }
}

void CSettingsDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
}

void CSettingsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape close nothing here: the values are only written by a
    // deliberate OK, and Cancel is a button of its own.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            ui::Window::keyPressEvent(event);
    }
}

bool CSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pMinutes && event->type() == QEvent::FocusOut) {
        OnMinutesLeft();
    }
    return ui::Window::eventFilter(watched, event);
}

// A skin combo selection carries the control id in lParam, and a checkbox toggle carries it in
// wParam. Apart from these, only button-click commands are handled here; every other message goes
// to the base window.
ui::LRESULT CSettingsDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == skin::UWM_SELECT_DEVICE) {
        if (lParam == IDC_FORMAT) {
            OnFormatChanged();
        }
        return 0;
    }
    if (message == skin::UWM_CHECK_TOGGLED) {
        if (static_cast<int>(wParam) == IDC_PRESET) {
            OnPresetToggled();
        }
        return 0;
    }
    if (message != ui::WM_COMMAND || ui::HIWORD(wParam) != ui::BN_CLICKED) {
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    switch (static_cast<int>(ui::LOWORD(wParam))) {
        case IDC_VIDEO_BROWSE:
            OnBrowse(m_pVideoFolder);
            break;
        case IDC_PHOTO_BROWSE:
            OnBrowse(m_pPhotoFolder);
            break;
        case IDC_ADVANCED:
            OnAdvancedSettings();
            break;
        case IDC_OK:
            OnOK();
            break;
        case IDC_CANCEL:
            EndDialog(ui::IDCANCEL);
            break;
        default:
            break;
    }
    return 0;
}

// An empty result means the picker was dismissed, and the typed text stays as it is.
void CSettingsDlg::OnBrowse(QLineEdit* edit) {
    const QString folder = ui::BrowseForFolder(this, kBrowseTitle, edit->text());
    if (!folder.isEmpty()) {
        edit->setText(folder);
    }
}

void CSettingsDlg::OnPresetToggled() {
    m_pMinutes->setEnabled(m_pPreset->GetCheck());
}

// Empty text, "0" and "00" become "01", so the duration is at least one minute; "5" stays "5".
void CSettingsDlg::OnMinutesLeft() {
    const QString minutes = m_pMinutes->text();
    if (minutes.isEmpty() || minutes == u"0" || minutes == u"00") {
        m_pMinutes->setText(QStringLiteral("01"));
    }
}

// Reads the combo's current text rather than its index. Any format other than AVI forces "320 X
// 240" and locks the size list.
void CSettingsDlg::OnFormatChanged() {
    if (m_pFormat->text().compare(u"avi", Qt::CaseInsensitive) != 0) {
        // Windows Media recordings have one size only.
        m_pResolution->SetWindowText(QStringLiteral("320 X 240"));
        m_pResolution->setEnabled(false);
    } else {
        m_pResolution->setEnabled(true);
    }
}

// Hides itself and brings the owner's window forward while the owner handles UWM_SETTINGS_DONE
// with wParam 0, then shows itself again. OnOK posts the same message with wParam 1 when the
// resolution changes. Without a parent widget the button does nothing.
void CSettingsDlg::OnAdvancedSettings() {
    QWidget* owner = parentWidget();
    if (owner == nullptr) {
        return;
    }
    hide();
    owner->window()->raise();
    owner->window()->activateWindow();
    ui::SendMessage(owner, UWM_SETTINGS_DONE, 0, 0);
    show();
}

void CSettingsDlg::WriteSetting(const QString& keyPath, const QString& valueName,
                                const QString& value, bool scrambled) {
    m_settings.SetValue(keyPath, valueName, value, scrambled);
}

// Returns the typed folder, without trailing separators, when folder/subFolder can be created or
// already exists. Note that it returns the folder itself, not the subfolder. Otherwise it returns
// the standard Movies or Pictures folder and tells the user.
QString CSettingsDlg::UsableFolder(const QString& typed, const QString& subFolder, bool videos) {
    const QString folder = WithoutTrailingSeparators(typed);
    // An empty text would name a folder at the root of the file system.
    if (!folder.isEmpty() && QDir().mkpath(folder + u'/' + subFolder)) {
        return folder;
    }
    const QString fallback = QStandardPaths::writableLocation(
        videos ? QStandardPaths::MoviesLocation : QStandardPaths::PicturesLocation);
    QDir().mkpath(fallback);
    // Said, not silent: the captures would otherwise turn up somewhere the
    // user never chose and never looks.
    ui::MessageBox(this,
                   QStringLiteral("The folder \"%1\" could not be created. \"%2\" is used instead.")
                       .arg(folder + u'/' + subFolder, fallback),
                   windowTitle(), ui::MB_OK | ui::MB_ICONWARNING);
    return fallback;
}

void CSettingsDlg::OnOK() {
    // Folders are checked and, if needed, replaced before anything else is written.
    WriteSetting(kRecordVideo, QStringLiteral("Video_TargetPath"),
                 UsableFolder(m_pVideoFolder->text(), QStringLiteral("OrlaWebcamVideos"), true));
    WriteSetting(kRecordVideo, QStringLiteral("Video_Duration"), m_pMinutes->text());
    WriteSetting(kSnapShot, QStringLiteral("StillImage_TargetPath"),
                 UsableFolder(m_pPhotoFolder->text(), QStringLiteral("OrlaWebcamPhotos"), false));
    // A stored count the list does not offer stays as it is rather than
    // becoming empty (which a burst would read as a single picture).
    if (m_pBurstCount->GetCurSel() >= 0) {
        // The combo's text is stored rather than its index, so the stored value stays a count such
        // as "5".
        WriteSetting(kBurst, QStringLiteral("BurstImage_Count"), m_pBurstCount->text());
    }
    WriteSetting(kBurst, QStringLiteral("Burst_Delay"), m_pBurstDelay->text());
    WriteSetting(kCredentials, QStringLiteral("FBUserName"), m_pUserName->text());
    const QString password = m_pPassword->text();
    if (!password.isEmpty()) {
        // Scrambling is no protection; the file itself must not be readable
        // by others once it holds a password. Saves keep the permissions.
        const QString file = m_settings.FileName();
        if (!file.isEmpty()) {
            // Owner read and write only, and done before the password is stored.
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    // Written even when empty, so clearing the field clears the stored password.
    WriteSetting(kCredentials, QStringLiteral("FBPassword"), password, true);
    // When the preset is unchecked the duration is stored as "1" whatever the minutes field holds.
    // This write replaces the Video_Duration written above.
    WriteSetting(kRecordVideo, QStringLiteral("Video_Duration"),
                 m_pPreset->GetCheck() ? m_pMinutes->text() : QStringLiteral("1"));
    WriteSetting(kRecordVideo, QStringLiteral("Video_PreSet"),
                 QString::number(m_pPreset->GetCheck() ? 1 : 0));
    // Without a live picture the lists were never filled: what is stored
    // stays, instead of an empty format, microphone and size.
    if (m_bListsFilled) {
        WriteSetting(kRecordVideo, QStringLiteral("VideoFormat"), m_pFormat->text());
        WriteSetting(kCurrentDevice, QStringLiteral("Audiodevice_Name"), m_pAudio->text());
        const QString size = m_pResolution->text();
        // Compared with the stored size without regard to case. Only a real change is written, and
        // only then is the parent told, with wParam 1.
        if (Setting(kRecordVideo, QStringLiteral("Resolution"))
                .compare(size, Qt::CaseInsensitive) != 0) {
            WriteSetting(kRecordVideo, QStringLiteral("Resolution"), size);
            if (parentWidget() != nullptr) {
                ui::PostMessage(parentWidget(), UWM_SETTINGS_DONE, 1, 0);
            }
        }
    }
    m_settings.Reload();
    EndDialog(ui::IDOK);
}
