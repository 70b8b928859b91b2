// Window-menu entries of a real launcher window run real processes.
#include <gtest/gtest.h>

#include "tests/hearthdesk/tasks/TaskFixture.h"

namespace hearthdesk::test {
namespace {

struct MenuCase {
    const char* name;
    const char* disposition;
    bool closesAtOnce;
    bool visibleWhileRunning;
};

class MenuEntryTest : public TaskFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuEntryTest, WindowFollowsTheDisposition) {
    const MenuCase& c = GetParam();
    CTrellisDlg& window =
        Open(QStringLiteral("<Tab1><Label>T</Label></Tab1>"
                            "<SystemMenu1><Label>Empty</Label></SystemMenu1>"
                            "<SystemMenu2><Label>Run</Label><Command>%1</Command>"
                            "<Parameters>entry</Parameters><Disposition>%2</Disposition>"
                            "</SystemMenu2>")
                 .arg(m_step, c.disposition));
    window.OnCommand(kFirstMenuEntryCommand + 1);
    ASSERT_TRUE(WaitStarted("entry"));
    if (c.closesAtOnce) {
        // Closed without waiting for the program.
        EXPECT_TRUE(WaitFor([&] { return window.ModalResult() == ui::IDOK; }));
        EXPECT_FALSE(window.isVisible());
        Release("entry");
        return;
    }
    EXPECT_EQ(window.isVisible(), c.visibleWhileRunning);
    Release("entry");
    EXPECT_TRUE(WaitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(window.ModalResult(), 0);
    EXPECT_TRUE(m_dialogs.empty());

    window.OnCommand(kFirstMenuEntryCommand);
    EXPECT_EQ(ErrorTexts(), QStringList{"Empty: " + FileNotFoundText()});
}

INSTANTIATE_TEST_SUITE_P(Cases, MenuEntryTest,
                         ::testing::Values(MenuCase{"Keep", "Keep", false, true},
                                           MenuCase{"Close", "Close", true, false},
                                           MenuCase{"Restart", "Restart", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hearthdesk::test
