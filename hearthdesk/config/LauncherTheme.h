#pragma once
// The launcher's skin: 13 text colours, six fonts and the theme pictures.

#include <QColor>
#include <QFont>
#include <QImage>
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

// The six fonts of the window, made for the screen when the window starts.
struct LauncherFonts {
    QFont tab;              // tab labels, and measuring them
    QFont footer;           // footer text
    QFont taskLabel;        // task labels, and measuring them
    QFont taskLabel2;       // handed to every task button
    QFont taskDescription;  // task descriptions
    QFont title;            // window title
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

    // The picture at path as the drawing library reads it; a null image for an
    // empty path or a file that cannot be read.
    static QImage LoadPicture(const QString& path);
    // A configured colour as opaque ARGB.
    static QRgb ToArgb(COLORREF color);
    // The colour of text v written as six hexadecimal digits (red, green, blue).
    static COLORREF FromHex(quint32 value);

    ThemePictures pictures;

private:
    std::array<COLORREF, kColorSlotCount> m_colors;
};

// The fonts in their configured faces when installed, else in the generic
// sans-serif family.
LauncherFonts CreateLauncherFonts();

}  // namespace hearthdesk
