#include "platform/ui/ThreadCall.h"

#include <QObject>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/ui/Log.h"

namespace ui {

namespace {

// What the waiting thread shares with its posted call. It is synchronised by
// a standard mutex rather than by Qt's own blocking call, so that the thread
// checker sees the answer handed over.
struct Waiter {
    std::mutex lock;
    std::condition_variable finished;
    bool bFinished = false;
    bool bRan = false;
};

// Lives in the posted call and releases the waiter when Qt deletes the call:
// after it ran, or unrun when its context went away first.
class Release {
public:
    explicit Release(std::shared_ptr<Waiter> waiter) : m_waiter(std::move(waiter)) {}
    ~Release() {
        {
            std::lock_guard lock(m_waiter->lock);
            m_waiter->bFinished = true;
        }
        m_waiter->finished.notify_all();
    }
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;

    void Ran() {
        std::lock_guard lock(m_waiter->lock);
        m_waiter->bRan = true;
    }

private:
    std::shared_ptr<Waiter> m_waiter;
};

// Held while a call is posted, and taken by the call before it looks at
// anything the posting thread wrote. Qt's queue hands the call over safely,
// but with locks the thread checker cannot see (Qt is not built for it); this
// one it sees. It is never held while waiting for anything else.
std::mutex postLock;

}  // namespace

bool CallOnThreadOf(QObject* context, const std::function<void()>& call) {
    if (context == nullptr) {
        qCWarning(lcUi) << "cannot call into another thread: no object to call";
        return false;
    }
    if (context->thread() == QThread::currentThread()) {
        call();
        return true;
    }
    auto waiter = std::make_shared<Waiter>();
    {
        auto release = std::make_shared<Release>(waiter);
        std::lock_guard posting(postLock);
        QMetaObject::invokeMethod(
            context,
            [release, &call] {
                { std::lock_guard posted(postLock); }
                call();
                release->Ran();
            },
            Qt::QueuedConnection);
    }  // from here only the posted call holds the release
    std::unique_lock lock(waiter->lock);
    waiter->finished.wait(lock, [&waiter] { return waiter->bFinished; });
    return waiter->bRan;
}

}  // namespace ui
