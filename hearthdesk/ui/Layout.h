#pragma once
// The main window's size and the places of its controls, computed once from
// the configured texts (measured with the window's fonts) and pictures.

#include <QFont>
#include <QRect>
#include <QSize>
#include <functional>
#include <vector>

#include "hearthdesk/config/LauncherConfig.h"
#include "hearthdesk/config/LauncherTheme.h"
#include "hearthdesk/ui/ThemeResources.h"

namespace hearthdesk {

struct LayoutMetrics {
    int tabWidth = 0;      // W_tab
    int tabHeight = 0;     // H_tab
    int taskWidth = 0;     // W_task
    int taskHeight = 0;    // H_task
    int pageHeight = 0;    // H_page
    int footerHeight = 0;  // F
    int columns = 3;       // C
    int width = 0;         // W, the content width
};

// The size of a text on one line in a font.
using TextMeasure = std::function<QSize(const QFont& font, const QString& text)>;
// QFontMetrics: the text's advance and the font's line height.
QSize MeasureWithFontMetrics(const QFont& font, const QString& text);

// iconSizes[t][k] is the size of task k's icon on tab t (empty when absent);
// tabSelected is the size of the "TabSelected" picture. With an available
// client size (the screen's free area less the title band), a window that
// would not fit is made to: labels count only as wide as fits (the buttons
// draw them cut with an ellipsis), and the page gives up height so that the
// tabs and the footer stay on the screen.
LayoutMetrics ComputeLayoutMetrics(const std::vector<TAB_INFO>& tabs, const LauncherFonts& fonts,
                                   QSize tabSelected,
                                   const std::vector<std::vector<QSize>>& iconSizes,
                                   const TextMeasure& measure, QSize available = {});

// Places in the parent's client coordinates.
QRect TabButtonRect(const LayoutMetrics& metrics, int index);
QRect TaskButtonRect(const LayoutMetrics& metrics, int index, int taskCount);
QRect FooterRect(const LayoutMetrics& metrics);
QSize ClientSize(const LayoutMetrics& metrics);

}  // namespace hearthdesk
