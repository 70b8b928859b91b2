#include "hearthdesk/app/TrellisApp.h"

#include <QApplication>

#include "hearthdesk/app/Log.h"
#include "hearthdesk/config/ConfigLocation.h"
#include "hearthdesk/ui/LauncherMessages.h"
#include "hearthdesk/ui/TrellisDlg.h"
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/NamedMutex.h"
#include "platform/sys/System.h"
#include "platform/ui/Dialogs.h"

namespace hearthdesk {

namespace {

constexpr int kDefaultProbeTimeoutMs = 200;
// Once the running launcher has answered, it is given this long to come
// forward before this copy ends anyway.
constexpr int kActivateTimeoutMs = 5000;

}  // namespace

CTrellisApp::CTrellisApp() = default;

CTrellisApp::~CTrellisApp() {
    ExitInstance();
}

int CTrellisApp::ProbeTimeout() {
    bool ok = false;
    const int timeout = qEnvironmentVariableIntValue("HEARTHDESK_PROBE_TIMEOUT_MS", &ok);
    return ok && timeout > 0 ? timeout : kDefaultProbeTimeoutMs;
}

bool CTrellisApp::InitInstance(const QStringList& arguments) {
    ParseCommandLine(arguments, m_cmdInfo);
    m_instanceName = InstanceMutexName(ConfigFile(), sys::GetUserName());

    // One launcher per user and configuration file: when the name is taken,
    // the launcher holding it is asked to come forward instead. When it does
    // not answer, this copy starts as well.
    m_instanceMutex = std::make_unique<sys::NamedMutex>(m_instanceName);
    if (!m_instanceMutex->IsValid()) {
        qCWarning(lcHearthdeskApp).noquote()
            << QStringLiteral("cannot take the instance lock \"%1\": starting without it")
                   .arg(m_instanceName);
    }
    if (m_instanceMutex->IsValid() && m_instanceMutex->AlreadyExisted() &&
        ActivateRunningLauncher()) {
        return false;
    }
    // Listening starts right after the name is taken, before the slow part
    // (the configuration and the window): a second start in that time finds
    // the socket and waits for the answer instead of opening a second window.
    // The probes are served once the window runs.
    ListenForProbes();

    m_config = std::make_unique<ConfigDocument>();
    // The instance name above keeps the name as given; only loading looks
    // for the user's own copy of an installed launcher's configuration.
    if (!m_config->LoadConfiguration(LocateConfigFile(ConfigFile()))) {
        qCWarning(lcHearthdeskApp).noquote()
            << QStringLiteral("configuration \"%1\" did not load: ending with code %2")
                   .arg(ConfigFile())
                   .arg(kExitConfigurationFailed);
        ui::MessageBox(nullptr, m_config->LastErrorText(), QStringLiteral("Hearthdesk"),
                       ui::MB_OK | ui::MB_ICONERROR);
        m_config.reset();
        m_exitCode = kExitConfigurationFailed;
        return false;
    }

    m_pMainWnd = std::make_unique<CTrellisDlg>(*m_config);
    return true;
}

bool CTrellisApp::ActivateRunningLauncher() {
    sys::RunningInstance running;
    if (!running.Probe(sys::NamedMutex::ChannelPath(m_instanceName), kAreYouMeMessage,
                       ProbeTimeout())) {
        qCWarning(lcHearthdeskApp).noquote()
            << QStringLiteral("the launcher holding \"%1\" did not answer: starting another")
                   .arg(m_instanceName);
        return false;
    }
    if (!running.Activate(kActivateTimeoutMs)) {
        qCWarning(lcHearthdeskApp).noquote()
            << QStringLiteral("the launcher holding \"%1\" answered but did not come forward")
                   .arg(m_instanceName);
    }
    return true;
}

void CTrellisApp::ListenForProbes() {
    // The listener answers only names registered in this process.
    ui::RegisterWindowMessage(kAreYouMeMessage);
    // Without a window (an error box about the configuration is up) this is
    // no launcher to hand over to.
    auto answer = [this](ui::UINT message) -> ui::LRESULT {
        return m_pMainWnd ? ui::SendMessage(m_pMainWnd.get(), message) : 0;
    };
    // Restore a minimised window, show a hidden one (hidden while a task
    // runs), and bring it to the front.
    auto comeForward = [this] {
        CTrellisDlg* window = m_pMainWnd.get();
        if (window == nullptr) {
            return;
        }
        if (window->isMinimized()) {
            window->showNormal();
        } else {
            window->show();
        }
        window->raise();
        window->activateWindow();
    };
    m_listener = std::make_unique<sys::InstanceListener>(answer, comeForward);
    const QString channel = sys::NamedMutex::ChannelPath(m_instanceName);
    if (!m_listener->Listen(channel)) {
        qCWarning(lcHearthdeskApp).noquote()
            << QStringLiteral("cannot listen on \"%1\": a second start will open a second window")
                   .arg(channel);
    }
}

void CTrellisApp::Run() {
    if (m_pMainWnd) {
        m_pMainWnd->RunModal();
    }
}

int CTrellisApp::ExitInstance() {
    m_listener.reset();
    m_pMainWnd.reset();
    m_config.reset();
    m_instanceMutex.reset();
    return m_exitCode;
}

int HearthdeskMain(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hearthdesk"));
    // Ties the windows to the installed menu entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.lumetta.Hearthdesk"));
    // The main window's own loop decides when the program ends; hiding it
    // while a task runs must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    CTrellisApp app;
    if (app.InitInstance(QApplication::arguments().mid(1))) {
        app.Run();
    }
    return app.ExitInstance();
}

}  // namespace hearthdesk
