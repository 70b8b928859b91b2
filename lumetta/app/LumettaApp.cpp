#include "lumetta/app/LumettaApp.h"

#include <QApplication>
#include <QLoggingCategory>

#include "lumetta/capture_window/LumettaDlg.h"
#include "lumetta/store/UserFiles.h"
#include "platform/dshow/SignalStop.h"
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/NamedMutex.h"
#include "platform/ui/Messages.h"
#include "platform/web/WebBrowser.h"

Q_LOGGING_CATEGORY(lcLumettaApp, "lumetta.app", QtWarningMsg)

namespace {

constexpr int kDefaultProbeTimeoutMs = 2000;

// Sent to the copy that holds the instance name to find out that it is a
// Lumetta with a window; it answers with the message's own number.
const QString kAreYouMeMessage =
    QStringLiteral("UWM_ARE_YOU_ME-{5C1FA100-0D3B-4E57-9A1C-6F2E8B47C0D9}");

}  // namespace

CLumettaApp::CLumettaApp() = default;

CLumettaApp::~CLumettaApp() {
    ExitInstance();
}

int CLumettaApp::ProbeTimeout() {
    bool ok = false;
    const int timeout = qEnvironmentVariableIntValue("LUMETTA_PROBE_TIMEOUT_MS", &ok);
    return ok && timeout > 0 ? timeout : kDefaultProbeTimeoutMs;
}

bool CLumettaApp::InitInstance() {
    const QString name = QString::fromLatin1(kInstanceName);
    m_instanceMutex = std::make_unique<sys::NamedMutex>(name);
    if (!m_instanceMutex->IsValid()) {
        qCWarning(lcLumettaApp).noquote()
            << QStringLiteral("cannot take the instance lock \"%1\": starting without it")
                   .arg(name);
    } else if (m_instanceMutex->AlreadyExisted()) {
        // The lock is held only while a copy runs, so another copy is
        // certainly there: two would fight over the camera. This one ends
        // whether or not the running one comes forward.
        ActivateRunningCopy();
        m_instanceMutex.reset();
        return false;
    }
    // Listening starts before the window is made (the cameras are listed
    // then), so a second start in that time is answered once the window runs.
    ListenForProbes();
    // An installed copy finds its pictures and makes the user's settings
    // before the window reads any of them.
    lumetta::CurrentUserFiles();
    m_pMainWnd = std::make_unique<CLumettaDlg>();
    return true;
}

void CLumettaApp::ActivateRunningCopy() {
    const QString channel = sys::NamedMutex::ChannelPath(QString::fromLatin1(kInstanceName));
    sys::RunningInstance running;
    if (!running.Probe(channel, kAreYouMeMessage, ProbeTimeout())) {
        qCWarning(lcLumettaApp).noquote()
            << QStringLiteral("the running copy did not answer on \"%1\"").arg(channel);
        return;
    }
    if (!running.Activate(ProbeTimeout())) {
        qCWarning(lcLumettaApp).noquote()
            << QStringLiteral("the running copy answered on \"%1\" but did not come forward")
                   .arg(channel);
    }
}

void CLumettaApp::ListenForProbes() {
    const ui::UINT areYouMe = ui::RegisterWindowMessage(kAreYouMeMessage);
    auto answer = [this, areYouMe](ui::UINT message) -> ui::LRESULT {
        return m_pMainWnd && message == areYouMe ? areYouMe : 0;
    };
    // Restore a minimised window, show one hidden behind the review, and
    // bring it to the front. While the review runs, the review is what the
    // user is working in: it comes forward instead.
    auto comeForward = [this] {
        CLumettaDlg* window = m_pMainWnd.get();
        if (window == nullptr) {
            return;
        }
        QWidget* front = QApplication::activeModalWidget();
        if (front == nullptr || !front->isVisible()) {
            front = window;
        }
        if (front->isMinimized()) {
            front->showNormal();
        } else {
            front->show();
        }
        front->raise();
        front->activateWindow();
    };
    m_listener = std::make_unique<sys::InstanceListener>(answer, comeForward);
    const QString channel = sys::NamedMutex::ChannelPath(QString::fromLatin1(kInstanceName));
    if (!m_listener->Listen(channel)) {
        qCWarning(lcLumettaApp).noquote()
            << QStringLiteral("cannot listen on \"%1\": a second start will not find this window")
                   .arg(channel);
    }
}

void CLumettaApp::Run() {
    if (m_pMainWnd) {
        m_pMainWnd->RunModal();
    }
}

int CLumettaApp::ExitInstance() {
    m_listener.reset();
    m_pMainWnd.reset();
    m_instanceMutex.reset();
    return 0;
}

int LumettaMain(int argc, char** argv) {
    // A recording still running when the program is told to end is finished
    // first, so that its file plays.
    dshow::InstallRecordingSignalHandlers();
    // The review's browser needs it; it starts nothing until a page is shown.
    web::CWebBrowser::PrepareApplication();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumetta"));
    // Ties the windows to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.lumetta.Lumetta"));
    // The capture window hides while the review runs; only its own end ends
    // the program.
    QApplication::setQuitOnLastWindowClosed(false);
    CLumettaApp app;
    if (app.InitInstance()) {
        app.Run();
    }
    return app.ExitInstance();
}
