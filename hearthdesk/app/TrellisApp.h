#pragma once
// The launcher's application object. InitInstance reads the command line,
// hands over to a launcher already running for the same user and
// configuration file, loads the configuration and creates the main window;
// Run shows the main window until it closes; ExitInstance lets go of the
// instance name and gives the exit code.
//
//   CTrellisApp app;
//   if (app.InitInstance(arguments)) app.Run();
//   return app.ExitInstance();

#include <QString>
#include <QStringList>
#include <memory>

#include "hearthdesk/app/CommandLine.h"
#include "hearthdesk/config/ConfigDocument.h"

namespace sys {
class NamedMutex;
class InstanceListener;
}  // namespace sys

namespace hearthdesk {

class CTrellisDlg;

// Exit codes of the launcher.
constexpr int kExitNormal = 0;
constexpr int kExitConfigurationFailed = 1;

class CTrellisApp {
public:
    CTrellisApp();
    ~CTrellisApp();

    // False when this copy is to end without a window: another launcher came
    // forward instead, or the configuration could not be loaded (after an
    // error box).
    bool InitInstance(const QStringList& arguments);
    // Runs the main window modally; returns when it has closed.
    void Run();
    int ExitInstance();

    QString ConfigFile() const { return ConfigFileName(m_cmdInfo); }
    QString InstanceName() const { return m_instanceName; }
    CTrellisDlg* MainWindow() const { return m_pMainWnd.get(); }

    // How long a running launcher has to answer the probe: 200 ms, or
    // HEARTHDESK_PROBE_TIMEOUT_MS (tests on loaded machines).
    static int ProbeTimeout();

private:
    bool ActivateRunningLauncher();
    void ListenForProbes();

    CMyCommandLineInfo m_cmdInfo;
    QString m_instanceName;
    std::unique_ptr<sys::NamedMutex> m_instanceMutex;
    std::unique_ptr<ConfigDocument> m_config;
    std::unique_ptr<CTrellisDlg> m_pMainWnd;
    std::unique_ptr<sys::InstanceListener> m_listener;
    int m_exitCode = kExitNormal;
};

// The whole program: the application object around a QApplication.
int HearthdeskMain(int argc, char** argv);

}  // namespace hearthdesk
