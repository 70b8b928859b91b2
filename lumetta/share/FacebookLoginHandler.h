#pragma once
// The password login: the user's e-mail address and password are posted to
// the network's login form on a worker thread, as a browser's form would,
// and the answer is classified by the network's failure phrases. A login
// that is accepted leaves the session cookies in the process cookie store,
// where the browser control finds them for the authorisation dialog.
//
// Every step is written to the diagnostic log; the password and the body
// never are.
//
// Threads: StartLogin on the user-interface thread; the login runs on its
// own thread and reports only by posting UWM_LOGIN_RESULT to the target.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <thread>

// The answer of the last login, as text.
extern QString g_loginResponse;

// The phrases of a refused login, in the order they are looked for.
extern const QStringList kLoginFailurePhrases;

class CFacebookLoginHandler {
public:
    // The login thread's body: posts UWM_LOGIN_RESULT with LOGIN_ACCEPTED,
    // LOGIN_CONNECTION_FAILED or LOGIN_REFUSED to target.
    static void Login(const QString& userName, const QString& password, QObject* target);

    // "email=" E "&pass=" P with both as application/x-www-form-urlencoded
    // text, so that "&", "=", "+" and "%" in them arrive as typed.
    static QByteArray LoginBody(const QString& userName, const QString& password);
};

// Empties the album answer of the last album request and starts the login
// thread. The thread is not joinable when it could not be started. The
// caller joins it when its UWM_LOGIN_RESULT has arrived, and before the
// target goes away.
std::thread StartLogin(const QString& userName, const QString& password, QObject* target);
