#pragma once
// A named mutex that tells whether the name was already taken, as a program
// uses it to run only once. Every holder keeps a shared flock on a lock file in
// the runtime folder whose name is derived from the mutex name, so the name is
// taken while any holder runs and is free again the moment the last one ends,
// however it ends (a killed program leaves no stale claim behind).

#include <QString>

namespace sys {

class NamedMutex {
public:
    // Creates the mutex, or opens it when another process holds it.
    explicit NamedMutex(const QString& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // False when no handle could be had (the lock file cannot be opened).
    bool IsValid() const { return m_fd >= 0; }
    // True when another holder had the name when this one was opened.
    bool AlreadyExisted() const { return m_alreadyExisted; }

    // The file-system-safe name derived from a mutex name: the same for the
    // same name, different for names that differ in any way (letter case too).
    static QString DerivedName(const QString& name);
    // The local socket the holder of a mutex listens on (InstanceChannel.h).
    static QString ChannelPath(const QString& name);

private:
    int m_fd = -1;
    bool m_alreadyExisted = false;
};

}  // namespace sys
