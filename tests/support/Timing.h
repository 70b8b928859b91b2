#pragma once
// Instrumented builds (scripts/test --sanitize, --tsan) run several times
// slower, and a pipeline takes longer to start there. The few checks that
// hold on time or frame counts in a plain build give this much more room in
// those builds; the plain build keeps the exact bound.

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kTimingLeeway = 3.0;
#else
constexpr double kTimingLeeway = 1.0;
#endif

}  // namespace testing_support
