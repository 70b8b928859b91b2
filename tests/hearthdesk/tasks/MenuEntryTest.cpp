// Window-menu entries run real processes; the engine asks the launcher's
// window to hide, show or close as each disposition says.
#include <gtest/gtest.h>

#include "tests/hearthdesk/tasks/TaskFixture.h"

namespace hearthdesk::test {
namespace {

using Calls = std::vector<std::string>;

struct MenuCase {
    const char* name;
    Disposition disposition;
    Calls whileRunning;
    Calls afterEnd;  // empty: not waited for
};

class MenuEntryTest : public TaskFixture, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuEntryTest, LauncherFollowsTheDisposition) {
    const MenuCase& c = GetParam();
    CSystemMenu entry;
    entry.label = "Run";
    entry.command = Step("entry");
    entry.disposition = c.disposition;
    DoneReceiver window([this](ui::WPARAM, ui::LPARAM disposition) {
        OnMenuEntryProcessDone(disposition, m_launcher);
    });
    WaitRecord record;

    EXPECT_TRUE(RunMenuEntryCommand(entry, &window, record, m_launcher));
    ASSERT_TRUE(WaitStarted("entry"));
    // Close asks at once, without waiting for the program.
    EXPECT_EQ(m_launcher.m_calls, c.whileRunning);
    Release("entry");
    if (!c.afterEnd.empty()) {
        ASSERT_TRUE(WaitFor([&] { return window.m_arrivals == 1; }));
        EXPECT_EQ(m_launcher.m_calls, c.afterEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuEntryTest,
    ::testing::Values(MenuCase{"Keep", Keep, {}, {"ShowLauncher"}},
                      MenuCase{"Close", Close, {"PostCloseRequest"}, {}},
                      MenuCase{
                          "Restart", Restart, {"HideLauncher"}, {"HideLauncher", "ShowLauncher"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TaskFixture, EmptyMenuEntrySaysFileNotFoundNamingItsLabel) {
    CSystemMenu entry;
    entry.label = "Empty";
    entry.disposition = Restart;
    DoneReceiver window([](ui::WPARAM, ui::LPARAM) {});
    WaitRecord record;
    // Handled: the error box was the answer.
    EXPECT_TRUE(RunMenuEntryCommand(entry, &window, record, m_launcher));
    EXPECT_EQ(m_launcher.m_calls, Calls{RecordingLauncher::SystemError(ENOENT, "Empty")});
}

}  // namespace
}  // namespace hearthdesk::test
