#pragma once
// The capture window in a working folder of its own: the shipped settings,
// strings and pictures copied in (or left out), a home folder of its own for
// the default Pictures and Videos folders, only the virtual cameras a test
// declares, and the window's log records since the test began. Modal windows
// (countdown, review, message boxes) are seen and answered here.

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/capture_window/ShowTimerDlg.h"
#include "lumetta/log/DiagLog.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/SystemMenuButtons.h"
#include "platform/dshow/VirtualDeviceFixture.h"
#include "platform/dshow/widgets/VideoWindow.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"
#include "support/qt/Files.h"
#include "support/qt/LogRecords.h"

namespace capture_window_test {

using testing_support::Camera;
using testing_support::WaitFor;

// Every command of the window: its six controls, the minimise and the close box.
inline const std::vector<int> kEveryCommand = {
    CLumettaDlg::IDC_CLOSE,        CLumettaDlg::IDC_DEVICES,  CLumettaDlg::IDC_SETTINGS,
    CLumettaDlg::IDC_RECORD,       CLumettaDlg::IDC_SNAP,     CLumettaDlg::IDC_BURST,
    CLumettaDlg::IDC_MINIMIZE_BOX, CLumettaDlg::IDC_CLOSE_BOX};

// What the modal hook saw, in order: "countdown", "review" (with the files
// handed to it and whether the capture window was hidden), or another
// window's title.
struct ModalRecord {
    QString kind;
    QStringList files;
    bool windowHidden = false;
};

class WindowTest : public testing_support::VirtualDeviceTest {
protected:
    void SetUp() override {
        VirtualDeviceTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_savedFolder = QDir::currentPath();
        m_savedHome = qgetenv("HOME");
        m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        QDir(m_dir.path()).mkpath(QStringLiteral("work"));
        m_home = m_dir.filePath(QStringLiteral("home"));
        m_work = m_dir.filePath(QStringLiteral("work"));
        qputenv("HOME", m_home.toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QDir::setCurrent(m_work);
        ui::SetScreenDpi(96);
        m_logStart = QFile(LogPath()).size();
        ui::SetModalHook([this](ui::Window& window) { OnModal(window); });
        ui::SetDialogResponder([this](const ui::DialogRequest& request) {
            m_dialogs.push_back(request);
            return QVariant(ui::IDOK);
        });
    }

    void TearDown() override {
        m_window.reset();
        ui::SetModalHook({});
        ui::SetDialogResponder({});
        ui::SetScreenDpi(0);
        QDir::setCurrent(m_savedFolder);
        qputenv("HOME", m_savedHome);
        if (m_savedConfigHome.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
        }
        VirtualDeviceTest::TearDown();
    }

    // The shipped documents and pictures in the working folder, the settings
    // with these values changed (section, name, value).
    void InstallData(const std::vector<std::tuple<QString, QString, QString>>& changes = {},
                     bool documents = true) {
        const QDir data(QStringLiteral(LUMETTA_DATA_DIR));
        QDir(m_work).mkpath(QStringLiteral("Images"));
        for (const QString& name :
             QDir(data.filePath(QStringLiteral("Images"))).entryList(QDir::Files)) {
            QFile::copy(data.filePath(QStringLiteral("Images/") + name),
                        m_work + QStringLiteral("/Images/") + name);
        }
        if (!documents) {
            return;
        }
        for (const char* name : {"LumettaSettings.xml", "LumettaStrings.xml"}) {
            const QString target = m_work + QLatin1Char('/') + QLatin1String(name);
            QFile::copy(data.filePath(QLatin1String(name)), target);
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        CXmlStore settings;
        ASSERT_TRUE(settings.Load(QStringLiteral("LumettaSettings.xml")));
        for (const auto& [section, name, value] : changes) {
            ASSERT_TRUE(settings.SetValue(section, name, value)) << name.toStdString();
        }
    }

    // A value of the settings file as it is on disk now.
    QString StoredSetting(const QString& section, const QString& name) const {
        CXmlStore settings;
        if (!settings.Load(m_work + QStringLiteral("/LumettaSettings.xml"))) {
            return QStringLiteral("<no file>");
        }
        settings.BuildCache();
        return settings.GetValue(section, name);
    }

    // Makes and shows the window; with a camera, waits for its preview.
    CLumettaDlg& Open() {
        m_window = std::make_unique<CLumettaDlg>();
        m_window->m_countdownTickMs = m_countdownTickMs;
        m_window->show();
        if (!m_window->VideoDevices().isEmpty()) {
            EXPECT_TRUE(WaitForPreview());
        }
        return *m_window;
    }

    // Timer 200 has fired: the preview was started (or failed) and the
    // commands are back.
    bool WaitForPreview() {
        return WaitFor([this] {
            return !m_window->HasTimer(CLumettaDlg::kPreviewTimer) && m_window->isVisible() &&
                   Control(CLumettaDlg::IDC_SNAP)->isEnabled();
        });
    }

    // Frames painted in the preview area by its current video window.
    int FramesPainted() const {
        const auto* view = m_window->PreviewArea()->findChild<dshow::VideoWindowWidget*>();
        return view != nullptr ? view->FramesPainted() : 0;
    }

    QWidget* Control(int id) const { return ui::GetDlgItem(m_window.get(), id); }

    // The commands of kEveryCommand that react now, in its order.
    std::vector<int> EnabledControls() const {
        std::vector<int> enabled;
        for (int id : kEveryCommand) {
            if (Control(id)->isEnabled()) {
                enabled.push_back(id);
            }
        }
        return enabled;
    }

    static QString LogPath() { return QString::fromStdString(CDiagLog::Instance().FilePath()); }

    // "function@message" of the window's records since the test began.
    QStringList WindowLog() const {
        return testing_support::LogRecords(LogPath(), m_logStart, "LumettaDlg");
    }

    QString PhotoFolder() const { return m_home + QStringLiteral("/Pictures/OrlaWebcamPhotos"); }

    // Clicks a command as the button does, and lets the capture run through
    // its countdown and review (answered with Return).
    void Click(int id) { ui::SendCommand(Control(id), ui::BN_CLICKED); }

    std::vector<ModalRecord> m_modals;
    std::vector<ui::DialogRequest> m_dialogs;
    // Sees every other modal window before it is cancelled.
    std::function<void(ui::Window&)> m_onModal;
    int m_countdownTickMs = 20;
    std::unique_ptr<CLumettaDlg> m_window;
    QString m_home;
    QString m_work;

private:
    void OnModal(ui::Window& window) {
        if (dynamic_cast<CShowTimerDlg*>(&window) != nullptr) {
            m_modals.push_back({QStringLiteral("countdown"), {}, false});
            // The countdown ends itself.
        } else if (dynamic_cast<CPostCaptureDlg*>(&window) != nullptr) {
            m_modals.push_back(
                {QStringLiteral("review"), m_window->CaptureFiles(), !m_window->isVisible()});
            window.EndDialog(ui::IDOK);
        } else {
            m_modals.push_back({window.windowTitle(), {}, false});
            if (m_onModal) {
                m_onModal(window);
            }
            window.EndDialog(ui::IDCANCEL);
        }
    }

    QTemporaryDir m_dir;
    QString m_savedFolder;
    QByteArray m_savedHome;
    QByteArray m_savedConfigHome;
    qint64 m_logStart = 0;
};

}  // namespace capture_window_test
