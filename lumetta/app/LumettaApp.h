#pragma once
// Lumetta's application object. InitInstance takes the single-instance name;
// when another copy holds it, that copy is asked to bring its window to the
// front and this one ends. Otherwise it creates the capture window, and Run
// shows it modally: the program lives as long as that window.
//
//   CLumettaApp app;
//   if (app.InitInstance()) app.Run();
//   return app.ExitInstance();

#include <QString>
#include <memory>

namespace sys {
class NamedMutex;
class InstanceListener;
}  // namespace sys

class CLumettaDlg;

class CLumettaApp {
public:
    // The single-instance name every copy of the program takes.
    static constexpr const char* kInstanceName = "ORLAWEBCAPTUREAPPLN";
    // The program's title.
    static constexpr const char* kProgramTitle = "Orla Webcam A100";

    CLumettaApp();
    ~CLumettaApp();

    // False when another copy runs (it has been asked to come forward).
    bool InitInstance();
    // Runs the capture window modally; returns when it has closed.
    void Run();
    // Lets go of the window and the instance name; the exit status (0).
    int ExitInstance();

    CLumettaDlg* MainWindow() const { return m_pMainWnd.get(); }

    // How long a new copy waits for the running one to answer and to come
    // forward: 2000 ms, or LUMETTA_PROBE_TIMEOUT_MS.
    static int ProbeTimeout();

private:
    void ActivateRunningCopy();
    void ListenForProbes();

    std::unique_ptr<sys::NamedMutex> m_instanceMutex;
    std::unique_ptr<CLumettaDlg> m_pMainWnd;
    std::unique_ptr<sys::InstanceListener> m_listener;
};

// The whole program: signal handlers, the Qt application and the application
// object.
int LumettaMain(int argc, char** argv);
