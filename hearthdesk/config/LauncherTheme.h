#pragma once
// The launcher's skin as configured: 13 text colours and the paths of the
// theme pictures. The window makes the fonts and reads the pictures
// (hearthdesk/ui/ThemeResources.h).

#include <QColor>
#include <QString>
#include <array>

namespace hearthdesk {

class ConfigDocument;

// A colour as configured: red in bits 0-7, green 8-15, blue 16-23.
using COLORREF = quint32;
// No configured colour can have bit 31 set, so this marks a slot as unset.
constexpr COLORREF kColorUnset = 0x80000000u;

enum ColorSlot {
    ColorBackground,
    ColorSelectedTab,
    ColorNotSelectedTab,
    ColorTaskDescription,
    ColorSelectedTabText,
    ColorNotSelectedTabText,
    ColorTaskLabelText,
    ColorTaskLabelHighlightText,
    ColorTaskDescriptionText,
    ColorTabBorder,
    ColorTitleBar,
    ColorWindowBorder,
    ColorWindowTitleText,
    kColorSlotCount
};

// The element names under "Colors", in slot order.
extern const std::array<const char*, kColorSlotCount> kColorNames;

// Resolved, unquoted picture paths of the window (empty: no picture).
struct ThemePictures {
    QString background;
    QString tabBackground;
    QString tabSelected;
    QString tabMouseOver;
    QString taskMouseOver;
    QString caption;
    QString closeButton;
    QString minimizeButton;
    QString orlaIcon;
    QString footerBackground;
};

class LauncherTheme {
public:
    LauncherTheme();

    // Reads the 13 colours under "HearthdeskConfiguration/Main/Colors".
    void ReadColors(const ConfigDocument& config);

    bool IsSet(int slot) const { return m_colors[slot] != kColorUnset; }
    COLORREF Color(int slot) const { return m_colors[slot]; }
    void SetColor(int slot, COLORREF color) { m_colors[slot] = color; }

    // The colour a slot draws with: the configured one, else the default of a
    // slot that is drawn (the system's button-text colour for tab and task
    // labels, white for the window title); invalid for slots without use.
    QColor TextColor(int slot) const;

    // A configured colour as opaque ARGB.
    static QRgb ToArgb(COLORREF color);
    // The colour of text v written as six hexadecimal digits (red, green, blue).
    static COLORREF FromHex(quint32 value);

    ThemePictures pictures;

private:
    std::array<COLORREF, kColorSlotCount> m_colors;
};

}  // namespace hearthdesk
