#pragma once
// The one bounded wait of the tests: the event loop keeps turning (posted
// messages, timers, sockets, deferred deletes) until a condition holds. The
// bound is only reached when something is broken; it is generous because the
// machine running the tests may be busy or instrumented.

#include <functional>

namespace testing_support {

// Also the bound of the tests' other waits (a window shown, a process
// started or finished, an answer from another thread).
constexpr int kWaitMs = 60000;

// True as soon as `done` returns true; false when kWaitMs has passed first.
bool WaitFor(const std::function<bool()>& done);

}  // namespace testing_support
