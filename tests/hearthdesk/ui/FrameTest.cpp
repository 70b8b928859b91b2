// The drawn title band of a real launcher window: presses and releases on
// its buttons, dragging, the window menu and the About box.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "hearthdesk/ui/AboutDlg.h"
#include "platform/ui/Controls.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {
namespace {

// Works against a launcher window with a drawn title band. Mouse events go straight to the window,
// with the window point and the global point given separately, so a drag can move the global point
// while the window point stays.
class FrameTest : public LauncherWindowFixture {
protected:
    // Writes 20x16 red and yellow pictures for the close and minimise buttons. Any extra XML is
    // appended after the single tab, which is where tests add menu entries.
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
        // Press and move report the left button as held, and release reports none. The button that
        // changed is left for press and release, and none for a move.
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &event);
    }
    // Both global points come from the window's current position.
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

    // The press is on close but the release is mid-band, so the window stays open and its modal
    // result stays 0.
    Click(close.center(), QPoint(window.width() / 2, 10));  // moved off before the release
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ModalResult(), 0);

    // Press and release both on close end the window with IDOK.
    Click(close.center(), close.center());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.ModalResult(), ui::IDOK);
}

TEST_F(FrameTest, MinimiseButtonMinimises) {
    CTrellisDlg& window = OpenWithButtons();
    const QRect minimize = window.TitleBar().minimizeRect;
    ASSERT_FALSE(minimize.isEmpty());
    EXPECT_EQ(window.TitleBar().HitTest(minimize.center()), PartMinimize);
    Click(minimize.center(), minimize.center());
    // Minimising can finish later, so WaitFor polls for it.
    EXPECT_TRUE(WaitFor([&] { return window.isMinimized(); }));
    EXPECT_EQ(window.ModalResult(), 0);
}

TEST_F(FrameTest, QuietAreaDoesNothingCaptionDrags) {
    CTrellisDlg& window = OpenWithButtons();
    const QRect quiet = window.TitleBar().quietRect;
    const QPoint quietPoint(quiet.left() + 2, quiet.top() + 2);
    ASSERT_EQ(window.TitleBar().HitTest(quietPoint), PartQuiet);
    const QPoint start = window.pos();
    // A click 2 pixels inside the quiet area's corner neither moves nor closes the window.
    Click(quietPoint, quietPoint);
    EXPECT_EQ(window.pos(), start);
    EXPECT_TRUE(window.isVisible());

    // The grab point stays under the cursor.
    const QPoint grab(window.width() / 2, 12);
    const QPoint grabbed = start + grab;
    ASSERT_EQ(window.TitleBar().HitTest(grab), PartCaption);
    Mouse(QEvent::MouseButtonPress, grab, grabbed);
    Mouse(QEvent::MouseMove, grab, grabbed + QPoint(50, 30));
    // The window follows the global point by the same offset while the button is held.
    EXPECT_EQ(window.pos(), start + QPoint(50, 30));
    Mouse(QEvent::MouseButtonRelease, grab, grabbed + QPoint(60, 40));
    // The release point's offset of (60, 40) still applies.
    EXPECT_EQ(window.pos(), start + QPoint(60, 40));
    Mouse(QEvent::MouseMove, grab, grabbed + QPoint(200, 200));
    // After the release, a move no longer drags.
    EXPECT_EQ(window.pos(), start + QPoint(60, 40));
}

// Collects the items' ids in menu order; an item without an id shows as 0.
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
    // The full menu holds restore, move, minimise, close and the About entry with id 2.
    // WindowMenuAsShown leaves out move and minimise.
    EXPECT_EQ(Ids(window.WindowMenu()),
              (std::vector<unsigned>{SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE, 0, 2}));
    // The last item is the About entry.
    EXPECT_EQ(window.WindowMenu().back().text, "About Orla Hearthdesk");
    EXPECT_EQ(Ids(WindowMenuAsShown(window.WindowMenu())),
              (std::vector<unsigned>{SC_RESTORE, 0, SC_CLOSE, 0, 2}));
}

TEST_F(FrameTest, EntriesFollowInOrderWithTheirChecks) {
    // "yes" counts as checked but "Yes" does not, so only entry two is checked.
    CTrellisDlg& window = OpenWithButtons(
        "<SystemMenu1><Label>One</Label><Command>true</Command></SystemMenu1>"
        "<SystemMenu2><Label>Two</Label><Command>true</Command><Checked>yes</Checked></SystemMenu2>"
        "<SystemMenu3><Label>Three</Label><Command>true</Command><Checked>Yes</Checked></"
        "SystemMenu3>");
    EXPECT_TRUE(window.TitleBar().HasMenuButton());
    EXPECT_EQ(window.TitleBar().HitTest(window.TitleBar().menuButtonRect.center()), PartMenuButton);
    const std::vector<WindowMenuItem> menu = WindowMenuAsShown(window.WindowMenu());
    // Configured entries take ids 4096, 4097 and 4098 in their configured order, after close and
    // before About.
    EXPECT_EQ(Ids(menu), (std::vector<unsigned>{SC_RESTORE, 0, SC_CLOSE, 4096, 4097, 4098, 0, 2}));
    const struct {
        QString text;
        bool checked;
    } entries[] = {{"One", false}, {"Two", true}, {"Three", false}};
    for (int i = 0; i < 3; ++i) {
        // In the shown menu the entries sit at indexes 3 to 5.
        EXPECT_EQ(menu[3 + i].text, entries[i].text);
        EXPECT_EQ(menu[3 + i].checked, entries[i].checked);
    }
}

TEST_F(FrameTest, AboutShowsTheVersionAndKeepsTheLauncher) {
    CTrellisDlg& window = OpenWithButtons();
    EXPECT_EQ(ProgramVersionText(), "1.0.0.0");
    QString title, version;
    // The hook is called with the About box when it opens modally. It reads the title and version
    // label, then ends the box with IDOK so OnCommand can return.
    ui::SetModalHook([&](ui::Window& about) {
        title = about.windowTitle();
        if (auto* label = qobject_cast<QLabel*>(ui::GetDlgItem(&about, CAboutDlg::kVersionId))) {
            version = label->text();
        }
        about.EndDialog(ui::IDOK);
    });
    window.OnCommand(kAboutCommand);
    // Clearing the hook keeps it from answering later dialogs.
    ui::SetModalHook({});
    EXPECT_EQ(title, "About");
    EXPECT_EQ(version, "1.0.0.0");
    EXPECT_TRUE(window.isVisible());
    // The launcher stays open with its modal result still 0.
    EXPECT_EQ(window.ModalResult(), 0);
}

TEST_F(FrameTest, TheKeyboardOpensTheWindowMenuWithAbout) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
                {"Menu", Qt::Key_Menu, Qt::NoModifier},
                {"Alt+Space", Qt::Key_Space, Qt::AltModifier}};
    for (const auto& k : keys) {
        // No configured entries, so no menu button to reach the menu with.
        CTrellisDlg& window = OpenWithButtons();
        ASSERT_FALSE(window.TitleBar().HasMenuButton());
        QStringList texts;
        // The zero-delay timer fires once the menu is up. It records the menu's texts, makes About
        // the active action and presses Return. If no popup is found, texts stays empty and the
        // checks below fail.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            for (QAction* action : menu->actions()) {
                texts.append(action->text());
                if (action->text() == "About Orla Hearthdesk") {
                    menu->setActiveAction(action);
                }
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QString about;
        // Answers the About box that Return opens.
        ui::SetModalHook([&](ui::Window& box) {
            about = box.windowTitle();
            box.EndDialog(ui::IDOK);
        });
        QTest::keyClick(&window, k.key, k.modifiers);
        // Delivers whatever was queued while the menu and the box were handled.
        QCoreApplication::processEvents();
        ui::SetModalHook({});
        EXPECT_TRUE(texts.contains("About Orla Hearthdesk")) << k.name;
        EXPECT_EQ(about, "About") << k.name;
        EXPECT_TRUE(window.isVisible()) << k.name;
    }
}

TEST_F(FrameTest, ALongTitleStaysBetweenTheButtons) {
    const QString close = WritePicture("close.png", {20, 16}, Qt::red);
    const QString minimize = WritePicture("minimize.png", {20, 16}, Qt::yellow);
    const QString icon = WritePicture("icon.png", {16, 16}, Qt::green);
    CTrellisDlg& window = Open(
        QStringLiteral("<Label>%1</Label><Colors><WindowTitleText>0000FF</WindowTitleText></Colors>"
                       "<CloseButton>%2</CloseButton><MinimizeButton>%3</MinimizeButton>"
                       "<OrlaIcon>%4</OrlaIcon><SystemMenu1><Label>E</Label></SystemMenu1>"
                       "<Tab1><Label>Only</Label><Task1><Label>T</Label></Task1></Tab1>")
            .arg(QString(60, 'W'), close, minimize, icon));
    const QImage picture = window.TitleBar().Picture();
    // Counts only strongly blue pixels with little red or green. The red close, yellow minimise
    // and green icon pictures never match.
    auto isTitle = [&](QPoint p) {
        const QRgb c = picture.pixel(p);
        return qBlue(c) > 128 && qRed(c) < 100 && qGreen(c) < 100;
    };
    const CTitleBar& bar = window.TitleBar();
    const QRect iconRect(17, 9, 16, 16);  // at the band's left + 16, top + 8
    const QRect keepClear[] = {bar.closeRect, bar.minimizeRect, bar.menuButtonRect, iconRect};
    int titlePixels = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!isTitle({x, y})) {
                continue;
            }
            ++titlePixels;
            for (const QRect& clear : keepClear) {
                // No title pixel may fall on any button or on the icon.
                EXPECT_FALSE(clear.contains(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(titlePixels, 0);
}

TEST_F(FrameTest, WithoutACaptionPictureTheTitleContrastsWithTheBand) {
    CTrellisDlg& window =
        Open("<Label>Readable title</Label><Tab1><Label>T</Label><Task1/></Tab1>");
    const QColor band = window.palette().color(QPalette::Window);
    const QImage picture = window.TitleBar().Picture();
    // Each pixel as it shows over the band.
    auto shown = [&](QRgb p) {
        const int a = qAlpha(p);
        auto mix = [a](int over, int under) { return over + under * (255 - a) / 255; };
        return QColor(mix(qRed(p), band.red()), mix(qGreen(p), band.green()),
                      mix(qBlue(p), band.blue()));
    };
    int strongest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            strongest = std::max(
                strongest, std::abs(shown(picture.pixel(x, y)).lightness() - band.lightness()));
        }
    }
    // At least one pixel's lightness differs from the band's by 128 or more.
    EXPECT_GE(strongest, 128);
}

TEST_F(FrameTest, CloseCommandOfTheMenuClosesTheLauncher) {
    CTrellisDlg& window = OpenWithButtons();
    window.OnCommand(SC_CLOSE);
    // Closing can finish later, so the test polls until the modal result is IDOK.
    EXPECT_TRUE(WaitFor([&] { return window.ModalResult() == ui::IDOK; }));
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace hearthdesk::test
