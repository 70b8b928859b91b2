#pragma once
// The login window: the user's e-mail address and password for the social
// network, with "remember me". Shown modally by the review window, which
// gives it the two stores first; it may be shown again after a refused
// login, and fills its fields from the stored credentials each time.
//
// Threads: the user-interface thread only.

#include <QImage>
#include <QString>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

class CXmlStore;

namespace skin {
class CButtonEx;
class CCheckbox;
class CInputText;
class CMyText;
}  // namespace skin

class CLoginDlg : public ui::Window {
public:
    explicit CLoginDlg(QWidget* parent = nullptr);

    enum ControlId {
        IDC_LOGIN = ui::IDOK,
        IDC_CANCEL = ui::IDCANCEL,
        IDC_USER_NAME = 1016,
        IDC_PASSWORD = 1017,
        IDC_REMEMBER = 1064,
        IDC_USER_NAME_LABEL = 1065,
        IDC_PASSWORD_LABEL = 1066,
    };
    static constexpr int kMaxUserName = 128;
    static constexpr int kMaxPassword = 50;

    // Set by the review window before the window is shown.
    CXmlStore* m_pStrings = nullptr;
    CXmlStore* m_pSettings = nullptr;

    // The results of an OK ending.
    QString m_userName;
    QString m_password;
    bool m_bRemember = false;
    bool m_bFromDialog = false;

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnOK();
    QString Text(const QString& section, const QString& key) const;

    QImage m_bitmap;
    skin::CMyText* m_pUserNameLabel = nullptr;
    skin::CMyText* m_pPasswordLabel = nullptr;
    skin::CInputText* m_pUserName = nullptr;
    skin::CInputText* m_pPassword = nullptr;
    skin::CCheckbox* m_pRemember = nullptr;
    skin::CButtonEx* m_pLogin = nullptr;
    skin::CButtonEx* m_pCancel = nullptr;
};
