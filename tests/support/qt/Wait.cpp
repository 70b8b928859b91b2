/*
 * Delegates to QTest::qWaitFor with the shared kWaitMs bound.
 */
#include "support/qt/Wait.h"

#include <QTest>

namespace testing_support {

bool WaitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWaitMs);
}

}  // namespace testing_support
