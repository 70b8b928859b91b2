/*
 * Keeps browser sessions keyed by the SHA-256 of their cookie value, and counts failed logins per
 * lower-cased address, with both maps guarded by one mutex. Create hands out the raw cookie value,
 * while Find and End take a whole Cookie header and pull the value out of it. Throttled reads the
 * failure count that NoteFailure raises and NoteSuccess clears.
 */
#include "tools/socialhub/Sessions.h"

#include <algorithm>

#include "tools/socialhub/Secrets.h"

namespace socialhub {

namespace {

constexpr auto kSessionLife = std::chrono::hours(12);
constexpr auto kLockTime = std::chrono::minutes(15);
// Caps both the session map and the failure map.
constexpr size_t kMaxSessions = 10000;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string Sessions::CookieValue(const std::string& cookieHeader) {
    const std::string name = std::string(kCookieName) + "=";
    size_t at = 0;
    while ((at = cookieHeader.find(name, at)) != std::string::npos) {
        // The name must start the header or follow a space or ";", so "xsh_session=" is skipped.
        // The value runs to the next ";" or the end.
        if (at == 0 || cookieHeader[at - 1] == ' ' || cookieHeader[at - 1] == ';') {
            size_t start = at + name.size();
            size_t end = cookieHeader.find(';', start);
            return cookieHeader.substr(start, end == std::string::npos ? end : end - start);
        }
        at += name.size();
    }
    return {};
}

std::string Sessions::Create(const std::string& accountId) {
    // Made before the lock is taken.
    const std::string value = RandomHex(kTokenBytes);
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // Expired sessions are purged only here; Find just ignores them.
    std::erase_if(m_sessions, [&](const auto& s) { return now - s.second.created > kSessionLife; });
    if (m_sessions.size() >= kMaxSessions) {
        // If the map is still full, this drops the entry with the smallest hash, which the ordered
        // map puts first.
        m_sessions.erase(m_sessions.begin());
    }
    m_sessions[Sha256Hex(value)] = {{accountId, RandomHex(16)}, now};
    return value;
}

std::optional<Session> Sessions::Find(const std::string& cookieHeader) {
    const std::string value = CookieValue(cookieHeader);
    // Any value that is not 64 characters is refused before hashing or locking.
    if (value.size() != 2 * kTokenBytes) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(Sha256Hex(value));
    if (it == m_sessions.end() || Clock::now() - it->second.created > kSessionLife) {
        return std::nullopt;
    }
    return it->second.session;
}

void Sessions::End(const std::string& cookieHeader) {
    const std::string value = CookieValue(cookieHeader);
    std::lock_guard lock(m_mutex);
    m_sessions.erase(Sha256Hex(value));
}

bool Sessions::Throttled(const std::string& email) {
    std::lock_guard lock(m_mutex);
    auto it = m_failures.find(Lower(email));
    return it != m_failures.end() && it->second.count >= kFailuresBeforeLock &&
           Clock::now() < it->second.lockedUntil;
}

void Sessions::NoteFailure(const std::string& email) {
    std::lock_guard lock(m_mutex);
    if (m_failures.size() >= kMaxSessions) {
        m_failures.clear();
    }
    Failures& f = m_failures[Lower(email)];
    // A count that reached the limit restarts once its lock has run out, so the next failure
    // counts as 1, not 6.
    if (f.count >= kFailuresBeforeLock && Clock::now() >= f.lockedUntil) {
        f.count = 0;  // the lock ran out: a fresh count
    }
    if (++f.count >= kFailuresBeforeLock) {
        // Failures while locked push the end out again. A sixth failure ten minutes after the
        // fifth moves the end to 25 minutes after the fifth.
        f.lockedUntil = Clock::now() + kLockTime;
    }
}

void Sessions::NoteSuccess(const std::string& email) {
    std::lock_guard lock(m_mutex);
    m_failures.erase(Lower(email));
}

}  // namespace socialhub
