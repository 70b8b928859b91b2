/*
 * Posts the login form through the inet API on the calling thread, opening a session, a connection
 * and an HTTPS POST request in turn; each failure posts LOGIN_CONNECTION_FAILED. The whole answer
 * is kept in g_loginResponse and searched for kLoginFailurePhrases: a match posts LOGIN_REFUSED,
 * anything else posts LOGIN_ACCEPTED. Handles closes every opened handle on each return path, and
 * StartLogin runs Login on a thread of its own.
 */
#include "lumetta/share/FacebookLoginHandler.h"

#include <system_error>

#include "lumetta/log/DiagLog.h"
#include "lumetta/share/AlbumList.h"
#include "lumetta/share/ShareMessages.h"
#include "lumetta/share/SocialHosts.h"
#include "platform/inet/Inet.h"

QString g_loginResponse;

// Each phrase is matched case-sensitively anywhere in the answer, and any one of them is enough.
const QStringList kLoginFailurePhrases = {
    QStringLiteral("Please re-enter your password"),
    QStringLiteral("Please enter the words shown."),
    QStringLiteral("Incorrect username"),
    QStringLiteral("The email you entered does not belong to any account"),
    QStringLiteral("Sorry! You Entered An Old Password"),
};

namespace {

constexpr const char kSource[] = "FacebookLoginHandler";
constexpr const char kFunction[] = "CFacebookLoginHandler::Login";
constexpr const char kHeaders[] = "Content-Type: application/x-www-form-urlencoded;";
constexpr inet::DWORD kReadStep = 1023;

void Log(const QString& message) {
    DIAG_LOG(kSource, kFunction, message);
}

// "<step> Failed-<system error>"
void LogFailure(const char* step) {
    // With step "HttpSendRequest Failed" and a last error of 5, the log reads "HttpSendRequest
    // Failed-5".
    Log(QStringLiteral("%1-%2").arg(QLatin1String(step)).arg(inet::GetLastError()));
}

// Closes what is open, in the order it was opened backwards.
struct Handles {
    inet::HINTERNET session = nullptr;
    inet::HINTERNET connection = nullptr;
    inet::HINTERNET request = nullptr;
    ~Handles() { Close(); }
    // Each handle is set to null after closing, so the explicit Close before the accepted result
    // and the destructor's Close never close a handle twice.
    void Close() {
        for (inet::HINTERNET* handle : {&request, &connection, &session}) {
            if (*handle != nullptr) {
                inet::InternetCloseHandle(*handle);
                *handle = nullptr;
            }
        }
    }
};

}  // namespace

QByteArray CFacebookLoginHandler::LoginBody(const QString& userName, const QString& password) {
    return QByteArrayLiteral("email=") + share::FormEncode(userName) + QByteArrayLiteral("&pass=") +
           share::FormEncode(password);
}

void CFacebookLoginHandler::Login(const QString& userName, const QString& password,
                                  QObject* target) {
    g_loginResponse.clear();
    Log(QStringLiteral("Entering Login"));
    const QByteArray body = LoginBody(userName, password);
    // Every connection failure goes through here: it is logged with the step's name and the system
    // error, then reported. The caller then returns, and Handles closes whatever was opened.
    const auto fail = [target](const char* step) {
        LogFailure(step);
        ui::PostMessage(target, UWM_LOGIN_RESULT, 0, LOGIN_CONNECTION_FAILED);
    };

    Handles handles;
    Log(QStringLiteral("Calling InternetOpen"));
    handles.session = inet::InternetOpenA("Microsoft Internet Explorer",
                                          inet::INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (handles.session == nullptr) {
        fail("InternetOpen Failed");
        return;
    }
    inet::InternetSetOptionA(handles.session, inet::INTERNET_OPTION_END_BROWSER_SESSION, nullptr,
                             0);

    Log(QStringLiteral("Calling InternetConnect"));
    const share::HostAndPort host = share::SplitHost(share::LoginHost());
    handles.connection =
        inet::InternetConnectA(handles.session, host.host.toUtf8().constData(), host.port, nullptr,
                               nullptr, inet::INTERNET_SERVICE_HTTP, 0, 0);
    if (handles.connection == nullptr) {
        fail("InternetConnect Failed");
        return;
    }

    Log(QStringLiteral("Calling HttpOpenRequest"));
    handles.request =
        inet::HttpOpenRequestA(handles.connection, "POST", "/login.php?login_attempt=1", "HTTP/1.1",
                               nullptr, nullptr, inet::INTERNET_FLAG_SECURE, 0);
    if (handles.request == nullptr) {
        fail("HttpOpenRequest Failed");
        return;
    }

    Log(QStringLiteral("Calling HttpSendRequest"));
    // A header length of -1 tells the inet API that the header string is zero-terminated; the body
    // is sent with its exact byte count.
    if (!inet::HttpSendRequestA(handles.request, kHeaders, static_cast<inet::DWORD>(-1),
                                body.constData(), static_cast<inet::DWORD>(body.size()))) {
        fail("HttpSendRequest Failed");
        return;
    }

    Log(QStringLiteral("Calling InternetReadFile"));
    // Bytes are gathered whole before they become text, so a character
    // split between two reads stays one character.
    QByteArray answer;
    char buffer[kReadStep + 1];
    // first is true only for the first read, so only a failure before any data is logged; a later
    // failure just ends the answer with what has arrived.
    for (bool first = true;; first = false) {
        inet::DWORD read = 0;
        if (!inet::InternetReadFile(handles.request, buffer, kReadStep, &read)) {
            if (first) {
                LogFailure("InternetReadFile Failed");
            }
            break;
        }
        // A read that succeeds with 0 bytes marks the end of the answer.
        if (read == 0) {
            Log(QStringLiteral("dwRead = 0"));
            break;
        }
        answer.append(buffer, static_cast<qsizetype>(read));
    }
    // Invalid UTF-8 bytes become replacement characters instead of ending the decode.
    g_loginResponse = QString::fromUtf8(answer);

    // Only a phrase match refuses; any other answer, an empty one included, goes on to the
    // accepted result.
    for (const QString& phrase : kLoginFailurePhrases) {
        if (g_loginResponse.contains(phrase)) {
            ui::PostMessage(target, UWM_LOGIN_RESULT, 0, LOGIN_REFUSED);
            // Returning here leaves the closing to the Handles destructor.
            return;
        }
    }
    Log(QStringLiteral("Closing Handles hSession,hDownload,hRequest"));
    handles.Close();
    ui::PostMessage(target, UWM_LOGIN_RESULT, 0, LOGIN_ACCEPTED);
}

std::thread StartLogin(const QString& userName, const QString& password, QObject* target) {
    // std::thread copies both strings and the target pointer into the new thread; if the thread
    // cannot start, the system_error gives a default, non-joinable thread.
    g_albumResponse.clear();
    try {
        return std::thread(CFacebookLoginHandler::Login, userName, password, target);
    } catch (const std::system_error&) {
        return {};
    }
}
