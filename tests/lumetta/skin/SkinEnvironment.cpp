// Every skin test draws at 96 dpi unless it says otherwise, so the sizes the
// tests expect do not depend on the screen of the machine running them.

#include <gtest/gtest.h>

#include "platform/ui/Dpi.h"

namespace {

class At96Dpi : public ::testing::Environment {
public:
    void SetUp() override { ui::SetScreenDpi(96); }
};

[[maybe_unused]] const ::testing::Environment* const kAt96Dpi =
    ::testing::AddGlobalTestEnvironment(new At96Dpi);

}  // namespace
