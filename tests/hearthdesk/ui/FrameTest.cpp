// The drawn title band of a real launcher window: presses and releases on
// its buttons, dragging, the window menu and the About box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>

#include "hearthdesk/ui/AboutDlg.h"
#include "platform/ui/Controls.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {
namespace {

class FrameTest : public LauncherWindowFixture {
protected:
    CTrellisDlg& OpenWithButtons(const QString& extra = {}) {
        const QString close = WritePicture("close.png", {20, 16}, Qt::red);
        const QString minimize = WritePicture("minimize.png", {20, 16}, Qt::yellow);
        return Open(
            QStringLiteral("<Label>Frame</Label><CloseButton>%1</CloseButton>"
                           "<MinimizeButton>%2</MinimizeButton>"
                           "<Tab1><Label>Only</Label><Task1><Label>T</Label></Task1></Tab1>%3")
                .arg(close, minimize, extra));
    }

    // A mouse event on the window at a window point; the window sits at the
    // screen's top-left corner unless it was dragged away.
    void Mouse(QEvent::Type type, QPoint point, QPoint global) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &event);
    }
    void Click(QPoint press, QPoint release) {
        Mouse(QEvent::MouseButtonPress, press, m_window->mapToGlobal(press));
        Mouse(QEvent::MouseButtonRelease, release, m_window->mapToGlobal(release));
    }
};

TEST_F(FrameTest, CloseButtonClosesOnlyWhenReleasedOnIt) {
    CTrellisDlg& window = OpenWithButtons();
    const QRect close = window.TitleBar().closeRect;
    ASSERT_FALSE(close.isEmpty());
    EXPECT_EQ(window.TitleBar().HitTest(close.center()), PartClose);

    Click(close.center(), QPoint(window.width() / 2, 10));  // moved off before the release
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Result(), 0);

    Click(close.center(), close.center());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.Result(), ui::IDOK);
}

TEST_F(FrameTest, MinimiseButtonMinimises) {
    CTrellisDlg& window = OpenWithButtons();
    const QRect minimize = window.TitleBar().minimizeRect;
    ASSERT_FALSE(minimize.isEmpty());
    EXPECT_EQ(window.TitleBar().HitTest(minimize.center()), PartMinimize);
    Click(minimize.center(), minimize.center());
    EXPECT_TRUE(WaitUntil([&] { return window.isMinimized(); }));
    EXPECT_EQ(window.Result(), 0);
}

TEST_F(FrameTest, QuietAreaDoesNothingCaptionDrags) {
    CTrellisDlg& window = OpenWithButtons();
    const QRect quiet = window.TitleBar().quietRect;
    const QPoint quietPoint(quiet.left() + 2, quiet.top() + 2);
    ASSERT_EQ(window.TitleBar().HitTest(quietPoint), PartQuiet);
    Click(quietPoint, quietPoint);
    EXPECT_EQ(window.pos(), QPoint(0, 0));
    EXPECT_TRUE(window.isVisible());

    // The grab point stays under the cursor.
    const QPoint grab(window.width() / 2, 12);
    ASSERT_EQ(window.TitleBar().HitTest(grab), PartCaption);
    Mouse(QEvent::MouseButtonPress, grab, grab);
    Mouse(QEvent::MouseMove, grab, grab + QPoint(50, 30));
    EXPECT_EQ(window.pos(), QPoint(50, 30));
    Mouse(QEvent::MouseButtonRelease, grab, grab + QPoint(60, 40));
    EXPECT_EQ(window.pos(), QPoint(60, 40));
    Mouse(QEvent::MouseMove, grab, grab + QPoint(200, 200));
    EXPECT_EQ(window.pos(), QPoint(60, 40));
}

std::vector<unsigned> Ids(const std::vector<WindowMenuItem>& menu) {
    std::vector<unsigned> ids;
    for (const WindowMenuItem& item : menu) {
        ids.push_back(item.id);
    }
    return ids;
}

TEST_F(FrameTest, WithoutEntriesTheMenuHasNoButton) {
    CTrellisDlg& window = OpenWithButtons();
    EXPECT_FALSE(window.TitleBar().HasMenuButton());
    EXPECT_EQ(Ids(window.WindowMenu()),
              (std::vector<unsigned>{SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE, 0, 2}));
    EXPECT_EQ(window.WindowMenu().back().text, "About Orla Hearthdesk");
    EXPECT_EQ(Ids(PopupWindowMenu(window.WindowMenu())),
              (std::vector<unsigned>{SC_RESTORE, 0, SC_CLOSE, 0, 2}));
}

TEST_F(FrameTest, EntriesFollowInOrderWithTheirChecks) {
    CTrellisDlg& window = OpenWithButtons(
        "<SystemMenu1><Label>One</Label><Command>true</Command></SystemMenu1>"
        "<SystemMenu2><Label>Two</Label><Command>true</Command><Checked>yes</Checked></SystemMenu2>"
        "<SystemMenu3><Label>Three</Label><Command>true</Command><Checked>Yes</Checked></"
        "SystemMenu3>");
    EXPECT_TRUE(window.TitleBar().HasMenuButton());
    EXPECT_EQ(window.TitleBar().HitTest(window.TitleBar().menuButtonRect.center()), PartMenuButton);
    const std::vector<WindowMenuItem> menu = PopupWindowMenu(window.WindowMenu());
    EXPECT_EQ(Ids(menu), (std::vector<unsigned>{SC_RESTORE, 0, SC_CLOSE, 4096, 4097, 4098, 0, 2}));
    const struct {
        QString text;
        bool checked;
    } entries[] = {{"One", false}, {"Two", true}, {"Three", false}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu[3 + i].text, entries[i].text);
        EXPECT_EQ(menu[3 + i].checked, entries[i].checked);
    }
}

TEST_F(FrameTest, AboutShowsTheVersionAndKeepsTheLauncher) {
    CTrellisDlg& window = OpenWithButtons();
    EXPECT_EQ(ProgramVersionText(), "1.0.0.0");
    QString title, version;
    ui::SetModalHook([&](ui::Window& about) {
        title = about.windowTitle();
        if (auto* label = qobject_cast<QLabel*>(ui::GetDlgItem(&about, CAboutDlg::kVersionId))) {
            version = label->text();
        }
        about.EndDialog(ui::IDOK);
    });
    window.OnCommand(kAboutCommand);
    ui::SetModalHook({});
    EXPECT_EQ(title, "About");
    EXPECT_EQ(version, "1.0.0.0");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.Result(), 0);
}

TEST_F(FrameTest, CloseCommandOfTheMenuClosesTheLauncher) {
    CTrellisDlg& window = OpenWithButtons();
    window.OnCommand(SC_CLOSE);
    EXPECT_TRUE(WaitUntil([&] { return window.Result() == ui::IDOK; }));
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace hearthdesk::test
