/*
 * Reads the configured colours into the theme's slot array and converts between the configured
 * hexadecimal form, the stored layout with red in the low byte, and Qt colours. Every slot starts
 * unset and is filled only when its element under Colors exists.
 */
#include "hearthdesk/config/LauncherTheme.h"

#include <QGuiApplication>
#include <QPalette>

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/config/ConfigValues.h"

namespace hearthdesk {

// The order must match ColorSlot, since ReadColors indexes this array by slot number.
const std::array<const char*, kColorSlotCount> kColorNames = {
    "Background",          "SelectedTab",        "NotSelectedTab", "TaskDescription",
    "SelectedTabText",     "NotSelectedTabText", "TaskLabelText",  "TaskLabelHighlightText",
    "TaskDescriptionText", "TabBorder",          "TitleBar",       "WindowBorder",
    "WindowTitleText"};

namespace {

// Room for six hexadecimal digits behind "0x".
constexpr int kColorTextLength = 8;

}  // namespace

LauncherTheme::LauncherTheme() {
    m_colors.fill(kColorUnset);
}

void LauncherTheme::ReadColors(const ConfigDocument& config) {
    for (int slot = 0; slot < kColorSlotCount; ++slot) {
        const QString path = QStringLiteral("HearthdeskConfiguration/Main/Colors/") +
                             QLatin1String(kColorNames[slot]);
        QString text;
        int length = kColorTextLength;
        if (config.ReadConfigValue(path, text, length)) {
            m_colors[slot] = FromHex(HexToUInt(text));
        }
    }
}

COLORREF LauncherTheme::FromHex(quint32 value) {
    const quint32 red = (value >> 16) & 0xFF;
    const quint32 green = (value >> 8) & 0xFF;
    const quint32 blue = value & 0xFF;
    // Reverses the byte order and drops bits above 23, so 0x112233 becomes 0x332211. Bit 31
    // therefore stays clear, which keeps kColorUnset distinct from any configured colour.
    return red | (green << 8) | (blue << 16);
}

QRgb LauncherTheme::ToArgb(COLORREF color) {
    // Undoes FromHex: 0x332211 gives red 0x11, green 0x22 and blue 0x33.
    return qRgb(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QColor LauncherTheme::TextColor(int slot) const {
    if (IsSet(slot)) {
        return QColor::fromRgb(ToArgb(m_colors[slot]));
    }
    switch (slot) {
        case ColorSelectedTabText:
        case ColorNotSelectedTabText:
        case ColorTaskLabelText:
        case ColorTaskLabelHighlightText:
            return QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
        case ColorWindowTitleText:
            return QColor(Qt::white);
        default:
            // Any other unset slot gives an invalid QColor, which callers can test with isValid.
            return {};
    }
}

}  // namespace hearthdesk
