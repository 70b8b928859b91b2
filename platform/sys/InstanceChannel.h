#pragma once
// How a starting program finds the running one that holds the same named
// mutex, and asks it to come forward. The running program listens on the
// mutex's local socket; the starting one sends it a registered message by
// name, one line of text:
//   -> <message name>      <- <message name> when the window answered with the
//                             message's own identifier, else its number
//   -> SHOW                <- OK, once the window was shown and raised
// The message's number is only known inside each process, so its name stands
// for it on the socket.

#include <QObject>
#include <QString>
#include <functional>

#include "platform/ui/Messages.h"

class QLocalServer;
class QLocalSocket;

namespace sys {

class InstanceListener : public QObject {
public:
    // probe gets the message's identifier and returns the window's answer;
    // activate shows the window and brings it to the front.
    using ProbeHandler = std::function<ui::LRESULT(ui::UINT message)>;
    using ActivateHandler = std::function<void()>;

    InstanceListener(ProbeHandler probe, ActivateHandler activate, QObject* parent = nullptr);

    // Listens on the socket at path, replacing one left by a program that
    // ended or stopped answering.
    bool Listen(const QString& path);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* m_server;
    ProbeHandler m_probe;
    ActivateHandler m_activate;
};

// The starting program's side. Blocks for at most timeoutMs per step:
// reaching the listener (tried again and again while nobody listens yet, as
// just after the holder took the name), and each answer.
class RunningInstance {
public:
    ~RunningInstance();

    // Sends the registered message messageName to the program listening at
    // path; true when it answered with the message's identifier.
    bool Probe(const QString& path, const QString& messageName, int timeoutMs);
    // Asks the program that answered the probe to show itself and come to the
    // front; true once it has.
    bool Activate(int timeoutMs);

private:
    bool Exchange(const QByteArray& request, QByteArray* answer, int timeoutMs);

    QLocalSocket* m_socket = nullptr;
};

}  // namespace sys
