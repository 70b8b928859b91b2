// The login window over the shipped stores, driven as a user would: fields
// typed, buttons clicked, keys pressed; message boxes answered through the
// dialog seam.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

#include "lumetta/share/Credentials.h"
#include "lumetta/share/LoginDlg.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace {

// The settings section that holds the remembered user name and password; it must match the key the
// dialog and the credentials code read.
const QString kCredentials = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");

// Each test works on copies of the shipped string and settings stores in its own temporary folder,
// so writes never reach the data folder. Every message box is recorded in m_messages and answered
// with OK.
class LoginWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Creating the temporary folder can fail; nothing below could be copied without it.
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(Load(m_strings, QStringLiteral("LumettaStrings.xml")));
        ASSERT_TRUE(Load(m_settings, QStringLiteral("LumettaSettings.xml")));
        // The dialog is given both stores before any Run, since it takes its texts and stored
        // credentials from them while running.
        m_dialog.m_pStrings = &m_strings;
        m_dialog.m_pSettings = &m_settings;
        // Answering IDOK lets the dialog carry on after a message without a user; the text is kept
        // for comparison.
        ui::SetDialogResponder([this](const ui::DialogRequest& request) {
            m_messages << request.text;
            return QVariant(ui::IDOK);
        });
    }
    void TearDown() override {
        // Both hooks are process-wide and capture this, so they are cleared before the fixture is
        // destroyed.
        ui::SetModalHook({});
        ui::SetDialogResponder({});
    }

    // Copies, makes the copy owner read-write, then loads it. QFile::copy fails if the target
    // exists, so each name is loaded once per fixture. The comma makes the last term true whatever
    // BuildCache gives back.
    bool Load(CXmlStore& store, const QString& name) {
        const QString copy = m_dir.filePath(name);
        return QFile::copy(QStringLiteral(LUMETTA_DATA_DIR "/") + name, copy) &&
               QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner) &&
               store.Load(copy) && (store.BuildCache(), true);
    }

    // Gives null if the control with this id is not a QLineEdit.
    QLineEdit* Edit(int id) const {
        return qobject_cast<QLineEdit*>(ui::GetDlgItem(&m_dialog, id));
    }
    void Click(int id) {
        QTest::mouseClick(qobject_cast<QAbstractButton*>(ui::GetDlgItem(&m_dialog, id)),
                          Qt::LeftButton);
    }

    // Runs the window with the user's acts; the window's ending.
    int Run(const std::function<void()>& user) {
        // The hook runs the user's acts while the window is shown; capturing user by reference is
        // sound because RunModal returns before Run does.
        ui::SetModalHook([&](ui::Window&) { user(); });
        return m_dialog.RunModal();
    }

    QTemporaryDir m_dir;
    CXmlStore m_strings;
    CXmlStore m_settings;
    CLoginDlg m_dialog;
    QStringList m_messages;
};

TEST_F(LoginWindow, OpensWithTheStoredCredentialsInItsFields) {
    m_settings.SetValue(kCredentials, QStringLiteral("FBUserName"), QStringLiteral("anna@x.org"));
    m_settings.SetValue(kCredentials, QStringLiteral("FBPassword"), QString(), true);
    m_settings.Reload();
    Run([&] {
        EXPECT_EQ(Edit(CLoginDlg::IDC_USER_NAME)->text(), QStringLiteral("anna@x.org"));
        EXPECT_EQ(Edit(CLoginDlg::IDC_PASSWORD)->text(), QString());
        EXPECT_EQ(Edit(CLoginDlg::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
        // The user name field takes at most 128 characters and the password field 50.
        EXPECT_EQ(Edit(CLoginDlg::IDC_USER_NAME)->maxLength(), 128);
        EXPECT_EQ(Edit(CLoginDlg::IDC_PASSWORD)->maxLength(), 50);
        Click(CLoginDlg::IDC_CANCEL);
    });
    // A cancelled window does not count as having come from the dialog.
    EXPECT_FALSE(m_dialog.m_bFromDialog);
}

TEST_F(LoginWindow, EndsOnlyWithBothFieldsFilledOrWhenCancelled) {
    struct Case {
        const char* what;
        const char* user;
        const char* password;
        bool remember;
        std::function<void(CLoginDlg&)> act;
        int result;
        QStringList messages;
    } cases[] = {
        {"sign in",
         "anna@x.org",
         "p&=%",
         true,
         [this](CLoginDlg&) { Click(CLoginDlg::IDC_LOGIN); },
         ui::IDOK,
         {}},
        {"Enter signs in",
         "anna@x.org",
         "pw",
         false,
         [this](CLoginDlg&) { QTest::keyClick(Edit(CLoginDlg::IDC_PASSWORD), Qt::Key_Return); },
         ui::IDOK,
         {}},
        {"Escape cancels",
         "anna@x.org",
         "pw",
         false,
         [this](CLoginDlg&) { QTest::keyClick(Edit(CLoginDlg::IDC_USER_NAME), Qt::Key_Escape); },
         ui::IDCANCEL,
         {}},
        // Each empty field is named, and the window stays for the user.
        {"no user name",
         "",
         "pw",
         false,
         [this](CLoginDlg&) {
             // A refused login leaves the window open, so Cancel is clicked to end RunModal;
             // without it the run would never return.
             Click(CLoginDlg::IDC_LOGIN);
             Click(CLoginDlg::IDC_CANCEL);
         },
         ui::IDCANCEL,
         {"Please enter your user name."}},
        {"no password",
         "anna@x.org",
         "",
         false,
         [this](CLoginDlg&) {
             Click(CLoginDlg::IDC_LOGIN);
             Click(CLoginDlg::IDC_CANCEL);
         },
         ui::IDCANCEL,
         {"Please enter your password."}},
    };
    // One dialog object serves every case, so each case checks m_bFromDialog and the fields
    // afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_messages.clear();
        const int result = Run([&] {
            // The fields are filled inside the hook, while the window runs, as a user would type
            // them.
            Edit(CLoginDlg::IDC_USER_NAME)->setText(QString::fromUtf8(c.user));
            Edit(CLoginDlg::IDC_PASSWORD)->setText(QString::fromUtf8(c.password));
            // The static_cast relies on IDC_REMEMBER being a skin::CCheckbox.
            static_cast<skin::CCheckbox*>(ui::GetDlgItem(&m_dialog, CLoginDlg::IDC_REMEMBER))
                ->SetCheck(c.remember);
            c.act(m_dialog);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_messages, c.messages);
        // m_bFromDialog is true exactly when the window ended with IDOK, and only then are the
        // typed values and the checkbox compared.
        EXPECT_EQ(m_dialog.m_bFromDialog, c.result == ui::IDOK);
        if (c.result == ui::IDOK) {
            EXPECT_EQ(m_dialog.m_userName.toStdString(), c.user);
            EXPECT_EQ(m_dialog.m_password.toStdString(), c.password);
            EXPECT_EQ(m_dialog.m_bRemember, c.remember);
        }
    }
}

TEST_F(LoginWindow, RememberMeKeepsTheUserNameAndTheScrambledPasswordPrivately) {
    // The file is made group- and world-readable first, so the check below shows that saving the
    // credentials narrows the permissions rather than keeping the owner-only ones set by Load.
    QFile::setPermissions(m_settings.FileName(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(RememberCredentials(m_settings, QStringLiteral("anna@x.org"),
                                    QStringLiteral("p&=%secret")));
    const StoredCredentials stored = ReadStoredCredentials(m_settings);
    EXPECT_EQ(stored.userName, QStringLiteral("anna@x.org"));
    // The read-back password keeps its &, = and % characters unchanged.
    EXPECT_EQ(stored.password, QStringLiteral("p&=%secret"));

    QFile file(m_settings.FileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("anna@x.org"));
    // The user name is stored as written, but the password's plain text never appears in the file.
    EXPECT_FALSE(bytes.contains("secret"));
    // After saving, neither group nor others may read the settings file.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // The next login window opens with them.
    Run([&] {
        // The next window fills both fields from the remembered credentials.
        EXPECT_EQ(Edit(CLoginDlg::IDC_USER_NAME)->text(), QStringLiteral("anna@x.org"));
        EXPECT_EQ(Edit(CLoginDlg::IDC_PASSWORD)->text(), QStringLiteral("p&=%secret"));
        Click(CLoginDlg::IDC_CANCEL);
    });
}

}  // namespace
