/*
 * A frameless, skinned login window with user-name and password fields and a remember-me box. On
 * each show it paints its background from the settings store's skin values, lays the texts from
 * the strings store over that image, and fills the fields from the stored credentials. Login, by
 * button or Enter, requires both fields to be non-empty; it then keeps them with the box's state
 * and ends with IDOK and m_bFromDialog set. Cancel or Escape ends with IDCANCEL. Both stores are
 * reached through m_pStrings and m_pSettings, either of which may be null.
 */
#include "lumetta/share/LoginDlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/WindowSkin.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"

namespace {

const QString kStringsSection = QStringLiteral("VideoCapture\\Strings\\WebCam_Strings");
const QString kFacebookSection = QStringLiteral("VideoCapture\\Strings\\FacebookSettings");
const QString kSettingsPageSection = QStringLiteral("VideoCapture\\Strings\\SettingsPage");
const QString kGeneralSection = QStringLiteral("VideoCapture\\Settings\\General");
const QString kCredentialsSection = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");

// The window's template in dialog units; the caption band is painted above
// the first row.
constexpr int kTemplateWidth = 210;
constexpr int kTemplateHeight = 122;

}  // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : ui::Window(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    // The window is fixed to the template's size converted from dialog units; the background image
    // below is later made at this same size.
    setFixedSize(ui::DluSize(kTemplateWidth, kTemplateHeight));
    m_pUserNameLabel = ui::MakeControl<skin::CMyText>(this, IDC_USER_NAME_LABEL, 12, 36, 66, 10);
    m_pUserName = ui::MakeControl<skin::CInputText>(this, IDC_USER_NAME, 82, 34, 116, 14);
    m_pPasswordLabel = ui::MakeControl<skin::CMyText>(this, IDC_PASSWORD_LABEL, 12, 56, 66, 10);
    m_pPassword = ui::MakeControl<skin::CInputText>(this, IDC_PASSWORD, 82, 54, 116, 14);
    m_pRemember = ui::MakeControl<skin::CCheckbox>(this, IDC_REMEMBER, 82, 74, 116, 12);
    m_pLogin = ui::MakeControl<skin::CButtonEx>(this, IDC_LOGIN, 82, 96, 56, 16);
    m_pCancel = ui::MakeControl<skin::CButtonEx>(this, IDC_CANCEL, 142, 96, 56, 16);
    // Password echo hides the typed characters; both fields are capped by the class's length
    // limits.
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pUserName->setMaxLength(kMaxUserName);
    m_pPassword->setMaxLength(kMaxPassword);
}

QString CLoginDlg::Text(const QString& section, const QString& key) const {
    // With no strings store set, every text is empty, so labels and captions show blank.
    return m_pStrings != nullptr ? m_pStrings->GetValue(section, key) : QString();
}

void CLoginDlg::showEvent(QShowEvent* event) {
    // Runs before the base show on every show, so the background and fields are ready before the
    // first paint; showing the window again repaints them and refills the fields from the stored
    // credentials.
    OnInitDialog();
    ui::Window::showEvent(event);
}

void CLoginDlg::OnInitDialog() {
    // Cleared here, so a window shown again reports true only after a new valid login.
    m_bFromDialog = false;
    // Each control gets this image as its background, so it is painted here before any
    // SetTextAndBackground call below.
    m_bitmap = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_bitmap.fill(Qt::transparent);
    {
        QPainter graphics(&m_bitmap);
        graphics.setRenderHint(QPainter::SmoothPixmapTransform);
        graphics.setRenderHint(QPainter::Antialiasing);
        const auto setting = [this](const char* name) {
            return m_pSettings != nullptr
                       ? m_pSettings->GetValue(kGeneralSection, QString::fromLatin1(name))
                       : QString();
        };
        skin::PaintWindowSkin(this, graphics, Text(kStringsSection, QStringLiteral("WC_Title")),
                              setting("Background"), setting("Caption"), setting("Logo"), rect());
    }
    setWindowTitle(Text(kStringsSection, QStringLiteral("WC_Title")));
    // Only the caption band at the top, scaled for the screen, drags the frameless window.
    SetDragBand(QRect(0, 0, width(), ui::ScaleX(skin::kCaptionBand)));

    m_pUserNameLabel->SetTextAndBackground(
        Text(kSettingsPageSection, QStringLiteral("ST_UserName")), m_bitmap);
    m_pPasswordLabel->SetTextAndBackground(
        Text(kSettingsPageSection, QStringLiteral("ST_Password")), m_bitmap);
    m_pRemember->SetTextAndBackground(Text(kFacebookSection, QStringLiteral("FB_rememberme")),
                                      m_bitmap);
    // The box starts unchecked on each show, whether or not credentials are stored.
    m_pRemember->SetCheck(false);
    m_pLogin->SetTextAndBackground(Text(kFacebookSection, QStringLiteral("FB_log_in")), m_bitmap);
    m_pCancel->SetTextAndBackground(Text(kSettingsPageSection, QStringLiteral("ST_Cancel")),
                                    m_bitmap);
    // Without a settings store, the fields keep whatever they already held.
    if (m_pSettings != nullptr) {
        m_pUserName->SetTextAndBackground(
            m_pSettings->GetValue(kCredentialsSection, QStringLiteral("FBUserName")), m_bitmap);
        m_pPassword->SetTextAndBackground(
            m_pSettings->GetValue(kCredentialsSection, QStringLiteral("FBPassword"), true),
            m_bitmap);
    }
    (m_pUserName->text().isEmpty() ? m_pUserName : m_pPassword)->setFocus();
}

void CLoginDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The whole window is the prepared image; the controls paint over it themselves.
    painter.drawImage(0, 0, m_bitmap);
}

void CLoginDlg::OnOK() {
    const QString userName = m_pUserName->text();
    const QString password = m_pPassword->text();
    const QString caption = Text(kStringsSection, QStringLiteral("WC_Title"));
    // The user name is checked first, so with both fields empty only its message shows; the window
    // stays open after either message.
    if (userName.isEmpty()) {
        ui::MessageBox(this, Text(kFacebookSection, QStringLiteral("FB_MsgLoginName")), caption,
                       ui::MB_OK);
        return;
    }
    if (password.isEmpty()) {
        ui::MessageBox(this, Text(kFacebookSection, QStringLiteral("FB_MsgPassword")), caption,
                       ui::MB_OK);
        return;
    }
    m_userName = userName;
    m_password = password;
    // These members are written only here, on a valid login, so after Cancel they keep their
    // earlier values.
    m_bRemember = m_pRemember->GetCheck();
    m_bFromDialog = true;
    EndDialog(ui::IDOK);
}

ui::LRESULT CLoginDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Only button clicks are handled: the low word of wParam is the control id, and the high word
    // is the notification code.
    if (message == ui::WM_COMMAND && ui::HIWORD(wParam) == ui::BN_CLICKED) {
        switch (ui::LOWORD(wParam)) {
            case IDC_LOGIN:
                OnOK();
                return 0;
            case IDC_CANCEL:
                EndDialog(ui::IDCANCEL);
                return 0;
            default:
                break;
        }
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

void CLoginDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape are the window's default buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        EndDialog(ui::IDCANCEL);
        return;
    }
    ui::Window::keyPressEvent(event);
}
