// Tabs, task buttons and the footer of a real launcher window: their places,
// the look each state draws, the keyboard and hover focus, and tool tips.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>

#include "hearthdesk/ui/GenericDialog.h"
#include "hearthdesk/ui/MyStatic.h"
#include "hearthdesk/ui/TabButton.h"
#include "hearthdesk/ui/TabControlDialog.h"
#include "hearthdesk/ui/TaskButton.h"
#include "hearthdesk/ui/TextFit.h"
#include "hearthdesk/ui/ThemeResources.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {
namespace {

// Three tabs: two tasks (the first with an icon), none, one.
const char* kThreeTabs =
    "<Label>Keys</Label><FooterTitle>Footer words</FooterTitle>"
    "<TaskMouseOver>%1</TaskMouseOver>"
    "<Tab1><Label>First</Label>"
    "  <Task1><Label>One</Label><Icon>%2</Icon><Description>The first task</Description></Task1>"
    "  <Task2><Label>Two</Label><Description>%3</Description></Task2></Tab1>"
    "<Tab2><Label>Empty</Label></Tab2>"
    "<Tab3><Label>Third</Label><UseToolTip>true</UseToolTip>"
    "  <Task1><Label>Three</Label><Description>%3</Description></Task1></Tab3>";

const QString kLongDescription = QStringLiteral(
    "Backs up every home folder and the shared folders to the external disk, then checks the copy "
    "and writes a report.");

// Works against a real launcher window. The helpers name tabs and tasks by index from zero, and
// they send synthetic mouse events straight to a widget, so hover changes without moving the real
// cursor.
class ButtonsTest : public LauncherWindowFixture {
protected:
    // Writes an 8x8 half-transparent red hover overlay and a 32x24 blue icon into the test folder.
    // It then fills %1, %2 and %3 of kThreeTabs with their paths and the long description before
    // opening the window.
    CTrellisDlg& OpenThreeTabs() {
        const QString mouseOver = WritePicture("over.png", {8, 8}, QColor(255, 0, 0, 128));
        const QString icon = WritePicture("icon.png", {32, 24}, Qt::blue);
        return Open(QString::fromLatin1(kThreeTabs).arg(mouseOver, icon, kLongDescription));
    }
    // Tab buttons count from zero, so Tab(0) is the XML's Tab1.
    CTabButton* Tab(int i) { return m_window->TabControl().TabButton(i); }
    // Task k of page tab, both counted from zero; Task(0, 1) is the first tab's Task2.
    TaskButton* Task(int tab, int k) { return m_window->TabControl().Page(tab)->Tasks()[k]; }

    // Sends a single buttonless move at the widget's centre, with the matching global point. That
    // alone puts the widget into its hover state.
    static void MoveMouseOver(QWidget* widget) {
        const QPoint inside(widget->width() / 2, widget->height() / 2);
        QMouseEvent move(QEvent::MouseMove, inside, widget->mapToGlobal(inside), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // A Leave event ends hover without the cursor having to land anywhere else.
    static void MoveMouseAway(QWidget* widget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }
    // "tab<i>" or "task<t>.<k>".
    QWidget* Widget(const QString& name) {
        // "tab2" gives Tab(2). Any other name drops its first four characters, so "task0.1" splits
        // "0.1" into tab 0, task 1.
        if (name.startsWith("tab")) {
            return Tab(name.mid(3).toInt());
        }
        const QStringList parts = name.mid(4).split('.');
        return Task(parts[0].toInt(), parts[1].toInt());
    }
    // Converting each grab to one format lets two grabs, or a grab and a state picture, be
    // compared pixel for pixel.
    static QImage Painted(QWidget* widget) {
        return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

TEST_F(ButtonsTest, ControlsSitWhereTheLayoutPutsThem) {
    CTrellisDlg& window = OpenThreeTabs();
    const LayoutMetrics& m = window.Metrics();
    // Centred in the screen's free area.
    const QRect area = window.screen()->availableGeometry();
    EXPECT_EQ(window.geometry().center(), area.center());
    // The window is taller than the client area by the client origin's y, the room the title band
    // takes above it.
    EXPECT_EQ(window.size(), ClientSize(m) + QSize(0, window.ClientOrigin().y()));
    EXPECT_EQ(window.TabControl().geometry(),
              QRect(window.ClientOrigin(), QSize(m.width, m.pageHeight + m.tabHeight)));
    EXPECT_EQ(window.Footer().geometry(), FooterRect(m).translated(window.ClientOrigin()));
    EXPECT_EQ(window.Footer().Text(), "Footer words");
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(Tab(t)->geometry(), TabButtonRect(m, t));
        // Each page sits 2 pixels in from the tab control's corner, at the layout width and page
        // height. Only page 0 shows, since the first tab is selected at open.
        EXPECT_EQ(window.TabControl().Page(t)->geometry(), QRect(2, 2, m.width, m.pageHeight));
        EXPECT_EQ(window.TabControl().Page(t)->isVisible(), t == 0);
    }
    // TaskButtonRect takes the task's index and the page's task count: here task 1 of 2.
    EXPECT_EQ(Task(0, 1)->geometry(), TaskButtonRect(m, 1, 2));
    EXPECT_EQ(window.windowTitle(), "Keys");
}

// One row of the mapping from the selected and hover flags to a tab's look.
struct StateCase {
    bool selected, hover;
    CTabButton::State state;
};

TEST(TabButtonStateTest, LookFollowsSelectionAndHover) {
    // All four combinations of the two flags.
    const StateCase cases[] = {{false, false, CTabButton::Plain},
                               {false, true, CTabButton::Hover},
                               {true, false, CTabButton::Selected},
                               {true, true, CTabButton::SelectedHover}};
    for (const StateCase& c : cases) {
        EXPECT_EQ(CTabButton::StateFor(c.selected, c.hover), c.state) << c.selected << c.hover;
    }
}

TEST_F(ButtonsTest, HoverAndSelectionPickTheButtonsLooks) {
    OpenThreeTabs();
    EXPECT_EQ(Tab(0)->CurrentState(), CTabButton::Selected);
    EXPECT_EQ(Tab(1)->CurrentState(), CTabButton::Plain);
    MoveMouseOver(Tab(1));
    EXPECT_EQ(Tab(1)->CurrentState(), CTabButton::Hover);
    MoveMouseAway(Tab(1));
    MoveMouseOver(Tab(0));
    EXPECT_EQ(Tab(0)->CurrentState(), CTabButton::SelectedHover);
    MoveMouseAway(Tab(0));
    EXPECT_EQ(Tab(0)->CurrentState(), CTabButton::Selected);
    MoveMouseOver(Tab(1));
    // The cursor is still over tab 1 when it is clicked. It therefore becomes SelectedHover, while
    // tab 0 drops to Plain.
    Tab(1)->click();
    EXPECT_EQ(m_window->TabControl().SelectedIndex(), 1);
    EXPECT_EQ(Tab(1)->CurrentState(), CTabButton::SelectedHover);
    EXPECT_EQ(Tab(0)->CurrentState(), CTabButton::Plain);
    MoveMouseAway(Tab(1));
    EXPECT_EQ(Tab(1)->CurrentState(), CTabButton::Selected);

    // A task with an icon has two looks, a task without one draws nothing.
    TaskButton* withIcon = Task(0, 0);
    EXPECT_FALSE(withIcon->StatePicture(TaskButton::Plain).isNull());
    EXPECT_NE(withIcon->StatePicture(TaskButton::Plain), withIcon->StatePicture(TaskButton::Hover));
    // State pictures are made at the button's own size, so they can stand in for a grab.
    EXPECT_EQ(withIcon->StatePicture(TaskButton::Plain).size(), withIcon->size());
    EXPECT_TRUE(Task(0, 1)->StatePicture(TaskButton::Plain).isNull());
    EXPECT_TRUE(Task(0, 1)->StatePicture(TaskButton::Hover).isNull());
}

TEST_F(ButtonsTest, HoverGivesATaskTheKeyboardFocus) {
    OpenThreeTabs();
    // Focus starts on a tab, so the test shows hover pulling the focus onto the task.
    Tab(0)->setFocus();
    MoveMouseOver(Task(0, 1));
    EXPECT_TRUE(Task(0, 1)->IsHover());
    EXPECT_TRUE(Task(0, 1)->hasFocus());
    EXPECT_EQ(Task(0, 1)->CurrentState(), TaskButton::Hover);
    MoveMouseAway(Task(0, 1));
    EXPECT_EQ(Task(0, 1)->CurrentState(), TaskButton::Plain);
    // Leaving drops the hover look but keeps the focus the hover gave.
    EXPECT_TRUE(Task(0, 1)->hasFocus());
}

// A single key press: the widget focused and tab selected before it, and the tab selected and
// widget focused after it.
struct KeyCase {
    const char* name;
    const char* from;  // "tab<i>" or "task<t>.<k>"
    int selected;      // tab selected before the key
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expectedSelected;
    const char* expectedFocus;
};

// Runs each KeyCase against the three-tab window.
class KeyboardTest : public ButtonsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyboardTest, KeyMovesSelectionAndFocus) {
    const KeyCase& c = GetParam();
    OpenThreeTabs();
    // The tab is selected before the start widget is focused. In DownSelectsOwnTab the focused
    // tab2 differs from the selected tab 0, and Down then selects it.
    m_window->TabControl().SelectTab(c.selected);
    QWidget* from = Widget(c.from);
    from->setFocus();
    // The assert stops a case whose start widget refuses focus, since the key would otherwise
    // reach some other widget.
    ASSERT_TRUE(from->hasFocus());
    QTest::keyClick(from, c.key, c.modifiers);
    EXPECT_EQ(m_window->TabControl().SelectedIndex(), c.expectedSelected);
    EXPECT_EQ(QApplication::focusWidget(), Widget(c.expectedFocus));
}

// Left and Right stop at the end tabs instead of wrapping. Tab and Up enter the selected page at
// its first task; Shift+Tab and Backtab enter at its last. Tab from a page with no tasks stays on
// its tab. Each case's name field becomes the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardTest,
    ::testing::Values(KeyCase{"RightOnLastTab", "tab2", 2, Qt::Key_Right, {}, 2, "tab2"},
                      KeyCase{"LeftOnFirstTab", "tab0", 0, Qt::Key_Left, {}, 0, "tab0"},
                      KeyCase{"RightSelectsNext", "tab0", 0, Qt::Key_Right, {}, 1, "tab1"},
                      KeyCase{"LeftSelectsPrevious", "tab2", 2, Qt::Key_Left, {}, 1, "tab1"},
                      KeyCase{"TabEntersPage", "tab0", 0, Qt::Key_Tab, {}, 0, "task0.0"},
                      KeyCase{"UpEntersPage", "tab0", 0, Qt::Key_Up, {}, 0, "task0.0"},
                      KeyCase{"ShiftTabLastTask", "tab0", 0, Qt::Key_Tab, Qt::ShiftModifier, 0,
                              "task0.1"},
                      KeyCase{"BacktabLastTask", "tab0", 0, Qt::Key_Backtab, {}, 0, "task0.1"},
                      KeyCase{"TabOnEmptyPage", "tab1", 1, Qt::Key_Tab, {}, 1, "tab1"},
                      KeyCase{"DownSelectsOwnTab", "tab2", 0, Qt::Key_Down, {}, 2, "tab2"},
                      KeyCase{"TabFromLastTask", "task0.1", 0, Qt::Key_Tab, {}, 0, "tab0"},
                      KeyCase{"RightFromLastTask", "task0.1", 0, Qt::Key_Right, {}, 0, "tab0"},
                      KeyCase{"DownFromOnlyTask", "task2.0", 2, Qt::Key_Down, {}, 2, "tab2"},
                      KeyCase{"TabFromFirstTask", "task0.0", 0, Qt::Key_Tab, {}, 0, "task0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonsTest, ToolTipsOnlyWhereTheTabAsksForThem) {
    OpenThreeTabs();
    // Tab one sets no UseToolTip, so its task gets no tip even with a long description.
    EXPECT_TRUE(Task(0, 1)->toolTip().isEmpty());
    const QString tip = Task(2, 0)->toolTip();
    EXPECT_EQ(tip, ToolTipText(kLongDescription));
    EXPECT_LE(tip.size(), kToolTipMaxLength);
    // Tab three's page also keeps tips showing while the window is inactive, as
    // ToolTipsShowWhileAnotherWindowIsActive checks.
    EXPECT_TRUE(m_window->TabControl().Page(2)->testAttribute(Qt::WA_AlwaysShowToolTips));
}

// The first tab's first task is disabled and its last one hidden.
const char* kDisabledAndHidden =
    "<Tab1><Label>First</Label>"
    "  <Task1><Label>Off</Label><Disabled>true</Disabled></Task1>"
    "  <Task2><Label>A</Label></Task2><Task3><Label>B</Label></Task3>"
    "  <Task4><Label>Gone</Label><Visible>false</Visible></Task4></Tab1>"
    "<Tab2><Label>Second</Label><Task1><Label>C</Label></Task1></Tab2>";

class ReachableFocusTest : public ButtonsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ReachableFocusTest, KeysMoveOnlyAmongVisibleEnabledTasksOfTheSelectedTab) {
    const KeyCase& c = GetParam();
    // There is no SelectTab step: the first tab is selected at open, and every row starts from 0.
    Open(kDisabledAndHidden);
    QWidget* from = Widget(c.from);
    from->setFocus();
    ASSERT_TRUE(from->hasFocus());
    QTest::keyClick(from, c.key, c.modifiers);
    EXPECT_EQ(QApplication::focusWidget(), Widget(c.expectedFocus));
    // Enter on whatever has the focus now never switches tabs.
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    EXPECT_EQ(m_window->TabControl().SelectedIndex(), c.expectedSelected);
}

// Entering forward lands on task0.1, past the disabled task. Entering backward lands on task0.2,
// past the hidden one. Moving past either end returns to tab0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReachableFocusTest,
    ::testing::Values(
        KeyCase{"TabEntersAtFirstEnabled", "tab0", 0, Qt::Key_Tab, {}, 0, "task0.1"},
        KeyCase{"UpEntersAtFirstEnabled", "tab0", 0, Qt::Key_Up, {}, 0, "task0.1"},
        KeyCase{"BacktabEntersAtLastVisible", "tab0", 0, Qt::Key_Backtab, {}, 0, "task0.2"},
        KeyCase{"RightToNextTask", "task0.1", 0, Qt::Key_Right, {}, 0, "task0.2"},
        KeyCase{"RightFromLastVisibleToTab", "task0.2", 0, Qt::Key_Right, {}, 0, "tab0"},
        KeyCase{"DownFromLastVisibleToTab", "task0.2", 0, Qt::Key_Down, {}, 0, "tab0"},
        KeyCase{"TabFromLastVisibleToTab", "task0.2", 0, Qt::Key_Tab, {}, 0, "tab0"},
        KeyCase{"LeftToPreviousTask", "task0.2", 0, Qt::Key_Left, {}, 0, "task0.1"},
        KeyCase{"LeftFromFirstEnabledToTab", "task0.1", 0, Qt::Key_Left, {}, 0, "tab0"},
        KeyCase{"BacktabFromFirstEnabledToTab", "task0.1", 0, Qt::Key_Backtab, {}, 0, "tab0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonsTest, FocusedAndDisabledButtonsLookSo) {
    const QString icon = WritePicture("icon.png", {32, 24}, Qt::blue);
    Open(QStringLiteral("<Tab1><Label>T</Label>"
                        "<Task1><Label>On</Label><Icon>%1</Icon></Task1>"
                        "<Task2><Label>Off</Label><Icon>%1</Icon><Disabled>true</Disabled></Task2>"
                        "<Task3><Label>No icon</Label></Task3></Tab1>")
             .arg(icon));
    TaskButton* on = Task(0, 0);
    // Focus is parked on the third task first. The icon task then starts unfocused, so its grab
    // can equal its plain picture.
    Task(0, 2)->setFocus();
    const QImage plain = on->StatePicture(TaskButton::Plain);
    EXPECT_EQ(Painted(on), plain);
    on->setFocus();
    // Focus draws something beyond the state picture; clearing the focus restores the plain
    // picture exactly.
    EXPECT_NE(Painted(on), plain);
    on->clearFocus();
    EXPECT_EQ(Painted(on), plain);

    // The disabled task is drawn apart from how it would look enabled.
    TaskButton* off = Task(0, 1);
    EXPECT_NE(Painted(off), off->StatePicture(TaskButton::Plain));

    // A task without a picture still shows that it has the focus.
    QImage unfocused = Painted(Task(0, 2));
    Task(0, 2)->setFocus();
    EXPECT_NE(Painted(Task(0, 2)), unfocused);

    Tab(0)->setFocus();
    // A focused tab also paints apart from its Selected picture.
    EXPECT_NE(Painted(Tab(0)), Tab(0)->StatePicture(CTabButton::Selected));
}

TEST_F(ButtonsTest, ToolTipsShowWhileAnotherWindowIsActive) {
    OpenThreeTabs();
    m_window->TabControl().SelectTab(2);
    // A second top-level window takes activation. The asserts make sure the launcher is inactive,
    // so a tip that shows proves it does not depend on the launcher being active.
    QWidget other;
    other.setWindowTitle("other");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, kWaitMs));
    ASSERT_FALSE(m_window->isActiveWindow());

    TaskButton* task = Task(2, 0);
    // QTest::mouseMove moves the real cursor, so Qt's own tool tip delay runs, and WaitFor polls
    // until the tip is up.
    QTest::mouseMove(task, task->rect().center());
    EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), ToolTipText(kLongDescription));
    // Hiding the tip keeps it from lingering into the next test.
    QToolTip::hideText();
}

TEST(DescriptionLinesTest, TheLastVisibleLineEndsWithAnEllipsisWhenTextIsLeft) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString ellipsis(QChar(0x2026));
    QString longText;
    // Repeats a 23-character phrase until it reaches at least 255 characters, then cuts it to
    // exactly 255.
    while (longText.size() < 255) {
        longText += QStringLiteral("words of a description ");
    }
    longText = longText.left(255);
    const struct {
        const char* name;
        QString text;
        int lines;  // room for this many lines
        bool cut;
    } cases[] = {
        {"short", "Backs up the photos", 3, false},
        {"255 characters in three lines", longText, 3, true},
        {"255 characters in one line", longText, 1, true},
        {"no room", longText, 0, true},
        {"one long word", QString(200, 'x'), 2, true},
    };
    // For every case: no more lines than there is room for, and every line within 150 pixels.
    // Uncut text, joined again with spaces, must equal the input. Cut text's last line must end
    // with an ellipsis. With room for no lines the list may be empty, and then no ellipsis is
    // checked. The single 200-character word has no space to break at, yet must still be cut.
    for (const auto& c : cases) {
        const int width = 150;
        const QStringList lines =
            DescriptionLines(font, c.text, width, c.lines * metrics.lineSpacing());
        EXPECT_LE(lines.size(), c.lines) << c.name;
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), width)
                << c.name << ": " << line.toStdString();
        }
        if (!c.cut) {
            EXPECT_EQ(lines.join(' '), c.text) << c.name;
        } else if (!lines.isEmpty()) {
            EXPECT_TRUE(lines.back().endsWith(ellipsis)) << c.name;
        }
    }
}

// The part of a picture that is not fully transparent.
QRect DrawnBox(const QImage& picture) {
    // Unites a one-pixel rectangle for every pixel with alpha above zero. A fully transparent
    // picture gives an empty QRect.
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) > 0) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

TEST_F(ButtonsTest, TheSampleSelectedTabShowsItsOverlayWholeAndCentred) {
    // HEARTHDESK_DATA names the sample data folder. The loop opens one window for each sample tab
    // picture pair.
    const QString images = QStringLiteral(HEARTHDESK_DATA "/Images/");
    for (const char* name : {"files", "media", "system"}) {
        Open(QStringLiteral("<TabSelected>%1tab_selected.png</TabSelected>"
                            "<Tab1><Label>Files</Label><IconUp>%1tab_%2_up.png</IconUp>"
                            "<IconDown>%1tab_%2_down.png</IconDown><Task1/></Tab1>")
                 .arg(images, QString::fromLatin1(name)));
        const QImage overlay = LoadPicture(images + "tab_selected.png");
        const QRect own = DrawnBox(overlay);
        const QImage selected = Tab(0)->StatePicture(CTabButton::Selected);
        const QRect drawn = DrawnBox(selected);
        // The drawn part of the selected picture is as wide as the overlay's own drawn part, so
        // none of the overlay was clipped.
        EXPECT_EQ(drawn.width(), own.width()) << name;  // nothing cut off
        // Compares the left margin with the right. For example, in a 100-wide picture drawn from
        // 10 to 88, the margins are 10 and 100-1-88 = 11, which differ by 1 and pass.
        EXPECT_LE(std::abs(drawn.left() - (selected.width() - 1 - drawn.right())), 1) << name;
    }
}

TEST(ToolTipTextTest, LongDescriptionsAreCutAtAWord) {
    struct Case {
        QString description, tip;
    };
    const QString ellipsis(QChar(0x2026));
    // 70 a's, a space and 8 b's.
    const QString words79 = QString(70, 'a') + " bbbbbbbb";  // exactly 79
    // 79 characters fit whole. One more character makes 80, and the text is then cut at the last
    // space, after the 70 a's, with an ellipsis added. Text with no space at all is cut at 78
    // characters plus the ellipsis, 79 in all.
    const Case cases[] = {
        {"", ""},
        {"Short words", "Short words"},
        {words79, words79},
        {words79 + "c", QString(70, 'a') + ellipsis},
        {QString(75, 'a') + " end of it", QString(75, 'a') + ellipsis},
        {QString(120, 'x'), QString(78, 'x') + ellipsis},
    };
    for (const Case& c : cases) {
        const QString tip = ToolTipText(c.description);
        EXPECT_EQ(tip, c.tip) << c.description.toStdString();
        EXPECT_LE(tip.size(), kToolTipMaxLength);
    }
}

TEST(FooterTest, SmallPictureIsStretchedLargeOneIsCut) {
    QTemporaryDir dir;
    const QString small = dir.filePath("small.png");
    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(small));
    const QString large = dir.filePath("large.png");
    // 400x60, blue on the left half and green on the right half from x = 200.
    QImage halves(400, 60, QImage::Format_ARGB32);
    halves.fill(Qt::blue);
    for (int y = 0; y < 60; ++y) {
        for (int x = 200; x < 400; ++x) {
            halves.setPixel(x, y, qRgb(0, 255, 0));
        }
    }
    ASSERT_TRUE(halves.save(large));

    CMyStatic footer(nullptr, 1, 32, 16);
    footer.SetBackground(small);
    QImage picture = footer.Render({200, 30});
    // A 10x10 red picture rendered at 200x30 is still red in the bottom-right pixel, so the small
    // picture was stretched to fill.
    EXPECT_EQ(picture.pixel(199, 29), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(100, 0), qRgb(155, 155, 155));  // the line along the top

    footer.SetBackground(large);
    picture = footer.Render({200, 30});
    // At x = 150 the large picture's own pixel is blue. Squeezed from 400 to 200 wide, x = 150
    // would sample source x = 300, which is green.
    EXPECT_EQ(picture.pixel(150, 20), qRgb(0, 0, 255));  // stretched, it would be green
}

}  // namespace
}  // namespace hearthdesk::test
