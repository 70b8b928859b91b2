#pragma once
// Browser sessions and login throttling, kept in memory: a restart logs every
// browser out, which is all a household service needs. The cookie value is
// 256 random bits; only its SHA-256 is kept.

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace socialhub {

struct Session {
    std::string accountId;
    std::string formKey;  // proves that a form was sent from our own page
};

class Sessions {
public:
    static constexpr const char* kCookieName = "sh_session";

    // Returns the cookie value of a new session.
    std::string Create(const std::string& accountId);
    // The session named by a Cookie header, if it is known and not too old.
    std::optional<Session> Find(const std::string& cookieHeader);
    void End(const std::string& cookieHeader);

    // Too many wrong passwords for one address lock it for a while, whatever
    // is sent; a good login clears the count.
    bool Throttled(const std::string& email);
    void NoteFailure(const std::string& email);
    void NoteSuccess(const std::string& email);

    static constexpr int kFailuresBeforeLock = 5;

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Session session;
        Clock::time_point created;
    };
    struct Failures {
        int count = 0;
        Clock::time_point lockedUntil{};
    };
    static std::string CookieValue(const std::string& cookieHeader);

    std::mutex m_mutex;
    std::map<std::string, Entry> m_sessions;  // by SHA-256 of the cookie value
    std::map<std::string, Failures> m_failures;
};

}  // namespace socialhub
