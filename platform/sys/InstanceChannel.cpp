/*
 * Carries the single-instance handshake over a local socket, one line each way. InstanceListener
 * answers each complete line it receives: SHOW goes to the activate handler, and a message name
 * goes to the probe handler. RunningInstance keeps one socket. Probe connects with retries and
 * checks that its name comes back, and Activate then reuses that same connection through Exchange.
 */
#include "platform/sys/InstanceChannel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include "platform/sys/Log.h"

namespace sys {

namespace {

// Both sides compare trimmed lines, so the line break and any surrounding white space take no part
// in matching.
const QByteArray kShowRequest = QByteArrayLiteral("SHOW");
const QByteArray kShownAnswer = QByteArrayLiteral("OK");
// A request is one short line; anything longer is not ours.
constexpr qint64 kLongestLine = 1024;
// Pause between attempts to reach a holder that does not listen yet.
constexpr qint64 kRetryMs = 5;

}  // namespace

InstanceListener::InstanceListener(ProbeHandler probe, ActivateHandler activate, QObject* parent)
    : QObject(parent),
      m_server(new QLocalServer(this)),
      m_probe(std::move(probe)),
      m_activate(std::move(activate)) {
    // UserAccessOption lets only the user who runs the listener connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceListener::OnNewConnection);
}

bool InstanceListener::Listen(const QString& path) {
    // Removes a socket file left by an earlier listener, without which listen would fail because
    // the path is already in use.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        qCWarning(lcSys).noquote()
            << "cannot listen on the socket" << '"' + path + "\":" << m_server->errorString();
        return false;
    }
    return true;
}

void InstanceListener::OnNewConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        // Reads at once, since a line may have arrived before readyRead was connected.
        OnReadyRead(socket);
    }
}

void InstanceListener::OnReadyRead(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray request = socket->readLine(kLongestLine).trimmed();
        QByteArray answer;
        if (request == kShowRequest) {
            m_activate();
            answer = kShownAnswer;
        } else {
            // Only a name this program registered can be its own; any other
            // name is answered 0 and forgotten.
            const ui::UINT message = ui::FindWindowMessage(QString::fromUtf8(request));
            // An unregistered name gives 0, and the probe is not called. The name is echoed when
            // the answer equals the identifier, because identifiers differ between processes. For
            // example, identifier 49500 answered with 49500 sends back the name, while an answer
            // of 1 sends "1".
            const ui::LRESULT result = message == 0 ? 0 : m_probe(message);
            answer = message != 0 && result == static_cast<ui::LRESULT>(message)
                         ? request
                         : QByteArray::number(result);
        }
        socket->write(answer + '\n');
        socket->flush();
    }
    // Checked only after every full line has been handled. A remainder longer than kLongestLine
    // with no line break can never become a request, so the caller is cut off.
    if (socket->bytesAvailable() > kLongestLine) {
        qCWarning(lcSys).noquote()
            << "dropped a caller on the socket" << '"' + m_server->fullServerName() + "\":"
            << "its line is longer than" << kLongestLine << "bytes";
        socket->abort();
    }
}

RunningInstance::~RunningInstance() {
    delete m_socket;
}

bool RunningInstance::Probe(const QString& path, const QString& messageName, int timeoutMs) {
    // The holder of the name listens a moment after it took the name, so a
    // socket that is missing or refuses is tried again until the wait is over.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        delete m_socket;
        m_socket = new QLocalSocket;
        m_socket->connectToServer(path);
        // Each wait gets only what is left of the whole timeout, so all the attempts together stay
        // within timeoutMs.
        if (m_socket->waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcSys).noquote()
                << "cannot reach the running program on the socket" << '"' + path + "\":"
                << (m_socket->error() == QLocalSocket::ServerNotFoundError
                        ? QStringLiteral("no such socket")
                        : m_socket->errorString());
            return false;
        }
        // The pause is capped by the time that is left, so the last retry does not run past the
        // deadline.
        QThread::msleep(
            static_cast<unsigned long>(qMin<qint64>(kRetryMs, deadline.remainingTime())));
    }
    const QByteArray name = messageName.toUtf8();
    QByteArray answer;
    // The answer gets its own timeoutMs, separate from the connection deadline.
    if (!Exchange(name, &answer, timeoutMs)) {
        return false;
    }
    // Only the echoed name counts: a number means the window answered with something other than
    // the identifier.
    if (answer != name) {
        qCWarning(lcSys).noquote() << "the program on the socket" << '"' + path + '"' << "answered"
                                   << messageName << "with" << answer;
        return false;
    }
    return true;
}

bool RunningInstance::Activate(int timeoutMs) {
    QByteArray answer;
    if (!Exchange(kShowRequest, &answer, timeoutMs)) {
        return false;
    }
    if (answer != kShownAnswer) {
        qCWarning(lcSys).noquote()
            << "the running program answered" << kShowRequest << "with" << answer;
        return false;
    }
    return true;
}

bool RunningInstance::Exchange(const QByteArray& request, QByteArray* answer, int timeoutMs) {
    // Reached when Activate is called before a successful Probe, or after the holder has hung up.
    if (m_socket == nullptr || m_socket->state() != QLocalSocket::ConnectedState) {
        qCWarning(lcSys).noquote()
            << "cannot send" << request << "to the running program: not connected to it";
        return false;
    }
    m_socket->write(request + '\n');
    m_socket->flush();
    // Each waitForReadyRead call may take the full timeoutMs. A partial line longer than
    // kLongestLine, or a wait that times out, fails the exchange.
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > kLongestLine || !m_socket->waitForReadyRead(timeoutMs)) {
            qCWarning(lcSys).noquote()
                << "no answer to" << request << "from the running program on the socket"
                << '"' + m_socket->fullServerName() + "\":" << m_socket->errorString();
            return false;
        }
    }
    *answer = m_socket->readLine(kLongestLine).trimmed();
    return true;
}

}  // namespace sys
