#pragma once
// The drawn title band of the main window: its picture (caption, close and
// minimise buttons, the small picture at the left, the title), the hit areas
// of its parts, and the window menu with the configured entries.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

#include "hearthdesk/config/LauncherConfig.h"
#include "hearthdesk/config/LauncherTheme.h"

namespace hearthdesk {

// Sizes the window system gives frames, at the screen's dpi.
struct FrameMetrics {
    int borderX = 1;          // B_x
    int borderY = 1;          // B_y
    int caption = 22;         // C
    int frameY = 4;           // F_y
    int captionButtonX = 36;  // S_x
    int iconX = 32;           // I_x
    int iconY = 32;           // I_y
    int smallIconX = 16;      // i_x
};
FrameMetrics SystemFrameMetrics();

// Height of the band above the client area.
int NonClientHeight(const FrameMetrics& frame);

enum TitlePart {
    PartNone = 0,
    PartClose = 1,
    PartMinimize = 2,
    PartQuiet = 3,
    PartCaption = 4,
    PartMenuButton = 5
};

class CTitleBar {
public:
    // Builds the picture and the hit areas for a window of windowSize.
    // bandColor is what shows behind the band where no caption picture is
    // drawn; the title then takes a colour that can be read on it.
    void Build(const FrameMetrics& frame, const ThemePictures& pictures, const QString& title,
               const QFont& titleFont, const QColor& titleColor, const QColor& bandColor,
               QSize windowSize, bool withMenuButton);

    // Which part a point in window coordinates lies on.
    int HitTest(QPoint point) const;

    const QImage& Picture() const { return m_picture; }
    bool HasMenuButton() const { return m_hasMenuButton; }
    QPoint MenuButtonPos() const { return m_menuButtonPos; }
    // The menu button's two looks: a dark downward triangle, 32 x 37.
    static QImage MenuButtonBitmap(bool pressed);

    QRect closeRect, minimizeRect, quietRect, menuButtonRect;

private:
    QImage m_picture;
    bool m_hasMenuButton = false;
    QPoint m_menuButtonPos;
};

// The window's system commands and the launcher's own menu commands.
constexpr unsigned SC_SIZE = 0xF000;
constexpr unsigned SC_MOVE = 0xF010;
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_MAXIMIZE = 0xF030;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;
constexpr unsigned kAboutCommand = 2;
constexpr unsigned kFirstMenuEntryCommand = 4096;

struct WindowMenuItem {
    unsigned id = 0;  // 0 for a separator
    QString text;
    bool checked = false;
    bool IsSeparator() const { return id == 0; }
};

// The window menu as built once: the system's commands without size and
// maximise, each entry (given its identifier 4096 + index here), a
// separator and the About entry.
std::vector<WindowMenuItem> BuildWindowMenu(std::vector<CSystemMenu>& entries);
// What the menu shows when it pops up: without minimise and move.
std::vector<WindowMenuItem> WindowMenuAsShown(const std::vector<WindowMenuItem>& menu);

}  // namespace hearthdesk
