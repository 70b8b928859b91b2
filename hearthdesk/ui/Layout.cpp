/*
 * Derives the main window's sizes from measured label texts and picture sizes, then places tab
 * buttons, task buttons and the footer from them. ComputeLayoutMetrics runs one uncapped measuring
 * pass. When an available size is given and the result is too wide, it runs a second pass with
 * label width caps found by inverting the width formula. The page height then shrinks so that the
 * tabs and footer fit the available height. The Rect functions only read the finished metrics.
 */
#include "hearthdesk/ui/Layout.h"

#include <QFontMetrics>
#include <algorithm>
#include <limits>

namespace hearthdesk {

QSize MeasureWithFontMetrics(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

namespace {

constexpr int kNoCap = std::numeric_limits<int>::max();

// The metrics with tab labels counted at most tabCap and task labels at most
// taskCap pixels wide.
LayoutMetrics Compute(const std::vector<TAB_INFO>& tabs, const LauncherFonts& fonts,
                      QSize tabSelected, const std::vector<std::vector<QSize>>& iconSizes,
                      const TextMeasure& plainMeasure, int tabCap, int taskCap) {
    // Only the width is capped; a capped label still counts its full line height.
    auto measure = [&](const QFont& font, const QString& text, int cap) {
        const QSize size = plainMeasure(font, text);
        return QSize(std::min(size.width(), cap), size.height());
    };
    LayoutMetrics m;
    int pageHeight = 0;
    int mostTasks = 0;
    for (size_t t = 0; t < tabs.size(); ++t) {
        const TAB_INFO& tab = tabs[t];
        const int n = static_cast<int>(tab.tasks.size());
        mostTasks = std::max(mostTasks, n);
        // Any tab with exactly four tasks switches the grid to four columns; other counts keep the
        // default three.
        if (n == 4) {
            m.columns = 4;
        }
        const QSize label = measure(fonts.tab, tab.label, tabCap);
        if (label.width() > m.tabWidth) {
            m.tabWidth = std::max(label.width(), tabSelected.width());
        }
        if (label.height() > m.tabHeight) {
            m.tabHeight = std::max(label.height(), tabSelected.height());
        }
        // Room under an icon for two text lines with tool tips, ten without, where the description
        // is drawn on the button.
        const int lines = tab.useToolTip ? 2 : 10;
        for (int k = 0; k < n; ++k) {
            const QSize text = measure(fonts.taskLabel, tab.tasks[k].label, taskCap);
            m.taskWidth = std::max(m.taskWidth, text.width());
            if (text.height() > m.taskHeight) {
                m.taskHeight = tab.useToolTip ? text.height() : text.height() * 10;
            }
            const QSize icon = t < iconSizes.size() && static_cast<size_t>(k) < iconSizes[t].size()
                                   ? iconSizes[t][k]
                                   : QSize();
            if (!icon.isEmpty()) {
                m.taskWidth = std::max(m.taskWidth, icon.width());
                m.taskHeight = std::max(m.taskHeight, icon.height() + text.height() * lines);
            }
        }
        // Pages with more than four tasks stack two rows, so they need twice the task height.
        pageHeight = std::max(pageHeight, n > 4 ? m.taskHeight * 2 : m.taskHeight);
        // Labels are measured again in taskLabel2, so the larger of the two fonts decides.
        for (const TaskButtonData& task : tab.tasks) {
            const QSize text = measure(fonts.taskLabel2, task.label, taskCap);
            m.taskWidth = std::max(m.taskWidth, text.width());
            m.taskHeight = std::max(m.taskHeight, text.height());
        }
    }
    // Each task of the fullest tab adds 10 pixels; six tasks add 60.
    m.taskWidth += 10 * mostTasks;
    m.tabWidth += 10;
    m.tabHeight += 10;
    m.taskHeight += 10;
    m.pageHeight = pageHeight + 90;
    m.footerHeight = 30;
    const int tabCount = static_cast<int>(tabs.size());
    // The widest of the task grid, the tab row and 200. For example, taskWidth 100, 3 columns and
    // 4 tabs of width 80 give max(350, 335, 200) = 350.
    m.width = std::max({(m.taskWidth + 10) * m.columns + 20, (m.tabWidth + 5) * tabCount - 5, 200});
    return m;
}

}  // namespace

LayoutMetrics ComputeLayoutMetrics(const std::vector<TAB_INFO>& tabs, const LauncherFonts& fonts,
                                   QSize tabSelected,
                                   const std::vector<std::vector<QSize>>& iconSizes,
                                   const TextMeasure& measure, QSize available) {
    LayoutMetrics m = Compute(tabs, fonts, tabSelected, iconSizes, measure, kNoCap, kNoCap);
    if (!available.isValid()) {
        return m;
    }
    if (m.width > available.width()) {
        // The widths the content formula allows, less the padding it adds.
        int mostTasks = 0;
        for (const TAB_INFO& tab : tabs) {
            mostTasks = std::max(mostTasks, static_cast<int>(tab.tasks.size()));
        }
        const int tabCount = std::max(1, static_cast<int>(tabs.size()));
        // Inverts the grid term: W 800, 3 columns and at most 6 tasks give (800 - 20) / 3 - 10 -
        // 60 = 190. Negative caps are clamped to 0 below.
        const int taskCap = (available.width() - 20) / m.columns - 10 - 10 * mostTasks;
        // The first tab starts 2 pixels in, so the last one ends 2 beyond W.
        const int tabCap = (available.width() + 5 - 2) / tabCount - 5 - 10;
        m = Compute(tabs, fonts, tabSelected, iconSizes, measure, std::max(0, tabCap),
                    std::max(0, taskCap));
        // Pictures wider than their share are cut by their buttons.
        m.width = std::min(m.width, available.width());
    }
    // Only the page gives up height, never going below 0; the tab and footer heights stay.
    const int spare = available.height() - (m.pageHeight + m.tabHeight + m.footerHeight);
    if (spare < 0) {
        m.pageHeight = std::max(0, m.pageHeight + spare);
    }
    return m;
}

QRect TabButtonRect(const LayoutMetrics& m, int index) {
    return {(m.tabWidth + 5) * index + 2, m.pageHeight + 2, m.tabWidth, m.tabHeight};
}

QRect TaskButtonRect(const LayoutMetrics& m, int k, int n) {
    if (n < 5) {
        // Up to four tasks share one row of equal columns, centred vertically on the page; n of 0
        // counts as 1, so there is no division by zero.
        const int column = m.width / std::max(n, 1);
        const int top = m.pageHeight / 2 - m.taskHeight / 2;
        return QRect(QPoint(k * column, top), QPoint((k + 1) * column - 1, top + m.taskHeight - 1));
    }
    const int column = m.width / 3;
    const int left = (k % 3) * column;
    // Five or more tasks use three columns in two rows, and the first row is pushed down 10
    // pixels. With pageHeight 300, row 0 spans y 10 to 144 and row 1 spans 150 to 289.
    const int top = (k / 3) * (m.pageHeight / 2) + (k < 3 ? 10 : 0);
    const int bottom = (k / 3 + 1) * (m.pageHeight / 2 - 5);
    // QRect's right and bottom are inclusive; the edges above are exclusive.
    return QRect(QPoint(left, top), QPoint(left + column - 1, bottom - 1));
}

QRect FooterRect(const LayoutMetrics& m) {
    return {0, m.pageHeight + m.tabHeight, m.width, m.footerHeight};
}

QSize ClientSize(const LayoutMetrics& m) {
    return {m.width, m.pageHeight + m.tabHeight + m.footerHeight};
}

}  // namespace hearthdesk
