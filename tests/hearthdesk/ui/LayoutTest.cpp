// The window's metrics and the places of its buttons, with every text
// measured as 6 pixels per character and 14 pixels high, so that each number
// can be worked out by hand.
#include <gtest/gtest.h>

#include "hearthdesk/ui/Layout.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {
namespace {

QSize FixedMeasure(const QFont&, const QString& text) {
    return {6 * static_cast<int>(text.size()), 14};
}

struct TabSpec {
    QString label;
    bool useToolTip;
    QStringList tasks;
    QSize icon;  // of every task; empty: none
};

struct LayoutCase {
    const char* name;
    std::vector<TabSpec> tabs;
    QSize tabSelected;
    LayoutMetrics expected;
    int tab;  // whose task places are checked
    std::vector<QRect> places;
};

// Edges are given as the exclusive rectangles the layout speaks of.
QRect Edges(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, MetricsAndTaskPlaces) {
    const LayoutCase& c = GetParam();
    std::vector<TAB_INFO> tabs;
    std::vector<std::vector<QSize>> icons;
    for (const TabSpec& spec : c.tabs) {
        TAB_INFO tab;
        tab.label = spec.label;
        tab.useToolTip = spec.useToolTip;
        icons.emplace_back();
        for (const QString& label : spec.tasks) {
            TaskButtonData task;
            task.label = label;
            tab.tasks.push_back(task);
            icons.back().push_back(spec.icon);
        }
        tabs.push_back(tab);
    }
    const LayoutMetrics m =
        ComputeLayoutMetrics(tabs, LauncherFonts(), c.tabSelected, icons, FixedMeasure);
    EXPECT_EQ(m.tabWidth, c.expected.tabWidth);
    EXPECT_EQ(m.tabHeight, c.expected.tabHeight);
    EXPECT_EQ(m.taskWidth, c.expected.taskWidth);
    EXPECT_EQ(m.taskHeight, c.expected.taskHeight);
    EXPECT_EQ(m.pageHeight, c.expected.pageHeight);
    EXPECT_EQ(m.footerHeight, 30);
    EXPECT_EQ(m.columns, c.expected.columns);
    EXPECT_EQ(m.width, c.expected.width);
    const int n = static_cast<int>(c.tabs[c.tab].tasks.size());
    ASSERT_EQ(static_cast<int>(c.places.size()), n);
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(TaskButtonRect(m, k, n), c.places[k]) << "task " << k;
    }
}

// tabWidth, tabHeight, taskWidth, taskHeight, pageHeight, footer, columns, width
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    ::testing::Values(
        // Narrow texts: the window keeps its 200-pixel minimum; thirds of it,
        // centred on the page.
        LayoutCase{"OneTabThreeTasks",
                   {{"Tab", false, {"One", "Two", "Six"}, {}}},
                   {},
                   {28, 24, 48, 150, 230, 30, 3, 200},
                   0,
                   {Edges(0, 40, 66, 190), Edges(66, 40, 132, 190), Edges(132, 40, 198, 190)}},
        // Four tasks on one tab make four columns for the whole window; the
        // tab with two tasks still shares the width in halves.
        LayoutCase{"FourTasksMakeFourColumns",
                   {{"Alpha", true, {"aaaaaaaaaa", "bbbbbbbbbb"}, {}},
                    {"Beta", true, {"cccccccccc", "d", "e", "f"}, {}}},
                   {},
                   {40, 24, 100, 24, 104, 30, 4, 460},
                   0,
                   {Edges(0, 40, 230, 64), Edges(230, 40, 460, 64)}},
        // Six tasks with icons: two rows of three, the first 10 pixels lower.
        LayoutCase{"SixTasksInTwoRows",
                   {{"Six", false, {"T1", "T2", "T3", "T4", "T5", "T6"}, {48, 40}}},
                   {},
                   {28, 24, 108, 190, 450, 30, 3, 374},
                   0,
                   {Edges(0, 10, 124, 220), Edges(124, 10, 248, 220), Edges(248, 10, 372, 220),
                    Edges(0, 225, 124, 440), Edges(124, 225, 248, 440), Edges(248, 225, 372, 440)}},
        // Five tasks: the second row holds two buttons in the first two columns.
        LayoutCase{"FiveTasksInTwoRows",
                   {{"Six", false, {"T1", "T2", "T3", "T4", "T5"}, {48, 40}}},
                   {},
                   {28, 24, 98, 190, 450, 30, 3, 344},
                   0,
                   {Edges(0, 10, 114, 220), Edges(114, 10, 228, 220), Edges(228, 10, 342, 220),
                    Edges(0, 225, 114, 440), Edges(114, 225, 228, 440)}},
        // The selected-tab picture widens and heightens the tabs; many wide
        // tabs set the window's width.
        LayoutCase{"TabsSetTheWidth",
                   {{"Tab number one", true, {"a"}, {}},
                    {"Tab number two", true, {"b"}, {}},
                    {"Tab number three", true, {}, {}}},
                   {50, 30},
                   {106, 40, 16, 24, 104, 30, 3, 328},
                   0,
                   {Edges(0, 40, 328, 64)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutFitTest, AWindowLargerThanTheScreenIsMadeToFit) {
    const QSize screen(800, 600);
    auto tabsOf = [](int tabCount, const QString& tabLabel, const QStringList& taskLabels) {
        std::vector<TAB_INFO> tabs(tabCount);
        for (TAB_INFO& tab : tabs) {
            tab.label = tabLabel;
            for (const QString& label : taskLabels) {
                TaskButtonData task;
                task.label = label;
                tab.tasks.push_back(task);
            }
        }
        return tabs;
    };
    const struct {
        const char* name;
        std::vector<TAB_INFO> tabs;
        QSize icon;
        int width;  // without a screen to fit
    } cases[] = {
        // Three labels of 80 characters: 480 pixels each.
        {"long task labels", tabsOf(1, "Tab", {QString(80, 'w'), "b", "c"}), {}, 1580},
        // Six tabs of 24 characters: 144 pixels each.
        {"many wide tabs", tabsOf(6, QString(24, 't'), {"a"}), {}, 949},
        {"tall pictures", tabsOf(1, "Tab", {"a", "b", "c", "d", "e", "f"}), {40, 400}, 350},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<QSize>> icons;
        for (const TAB_INFO& tab : c.tabs) {
            icons.emplace_back(tab.tasks.size(), c.icon);
        }
        const LayoutMetrics loose =
            ComputeLayoutMetrics(c.tabs, LauncherFonts(), {}, icons, FixedMeasure);
        EXPECT_EQ(loose.width, c.width) << c.name;
        const LayoutMetrics m =
            ComputeLayoutMetrics(c.tabs, LauncherFonts(), {}, icons, FixedMeasure, screen);
        EXPECT_LE(ClientSize(m).width(), screen.width()) << c.name;
        EXPECT_LE(ClientSize(m).height(), screen.height()) << c.name;
        const int n = static_cast<int>(c.tabs[0].tasks.size());
        for (int k = 0; k < n; ++k) {
            EXPECT_LE(TaskButtonRect(m, k, n).right(), m.width) << c.name << " task " << k;
            EXPECT_LE(TaskButtonRect(m, k, n).bottom(), m.pageHeight) << c.name << " task " << k;
        }
        const int tabCount = static_cast<int>(c.tabs.size());
        EXPECT_LT(TabButtonRect(m, tabCount - 1).right(), screen.width()) << c.name;
        // What fits already is left as it is.
        const LayoutMetrics roomy = ComputeLayoutMetrics(c.tabs, LauncherFonts(), {}, icons,
                                                         FixedMeasure, QSize(4000, 4000));
        EXPECT_EQ(roomy.width, loose.width) << c.name;
        EXPECT_EQ(roomy.pageHeight, loose.pageHeight) << c.name;
    }
}

TEST(LayoutPlacesTest, TabButtonsAndFooter) {
    LayoutMetrics m;
    m.tabWidth = 40;
    m.tabHeight = 24;
    m.pageHeight = 104;
    m.footerHeight = 30;
    m.width = 460;
    EXPECT_EQ(TabButtonRect(m, 0), QRect(2, 106, 40, 24));
    EXPECT_EQ(TabButtonRect(m, 2), QRect(92, 106, 40, 24));
    EXPECT_EQ(FooterRect(m), QRect(0, 128, 460, 30));
    EXPECT_EQ(ClientSize(m), QSize(460, 158));
}

}  // namespace
}  // namespace hearthdesk::test
