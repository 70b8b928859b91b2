#pragma once
// Calls made from one thread into the objects of another: the call runs on
// the thread of its context object, as a posted event, and the calling thread
// waits for it.

#include <functional>

class QObject;

namespace ui {

// Runs `call` on the thread of `context` and returns once it has run; true
// then. Nested event loops of that thread run it too. When `context` is
// destroyed before the call came to run, the call is dropped and false is
// returned at once. On the thread of `context` itself the call is direct.
// The thread of `context` must keep dispatching events meanwhile.
bool CallOnThreadOf(QObject* context, const std::function<void()>& call);

}  // namespace ui
