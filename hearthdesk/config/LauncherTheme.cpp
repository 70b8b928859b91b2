#include "hearthdesk/config/LauncherTheme.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/config/ConfigValues.h"

namespace hearthdesk {

const std::array<const char*, kColorSlotCount> kColorNames = {
    "Background",          "SelectedTab",        "NotSelectedTab", "TaskDescription",
    "SelectedTabText",     "NotSelectedTabText", "TaskLabelText",  "TaskLabelHighlightText",
    "TaskDescriptionText", "TabBorder",          "TitleBar",       "WindowBorder",
    "WindowTitleText"};

namespace {

// Room for six hexadecimal digits behind "0x".
constexpr int kColorTextLength = 8;

QFont MakeFont(const QString& face, qreal points, QFont::Weight weight, bool underline) {
    QFont font;
    if (QFontDatabase::families().contains(face, Qt::CaseInsensitive)) {
        font.setFamily(face);
    } else {
        font.setFamily(QStringLiteral("sans-serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPointSizeF(points);
    font.setWeight(weight);
    font.setUnderline(underline);
    return font;
}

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
    return red | (green << 8) | (blue << 16);
}

QRgb LauncherTheme::ToArgb(COLORREF color) {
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
            return {};
    }
}

QImage LauncherTheme::LoadPicture(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    QImage picture(path);
    return picture.isNull() ? QImage()
                            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

LauncherFonts CreateLauncherFonts() {
    const QString futura = QStringLiteral("Futura Lt BT");
    LauncherFonts fonts;
    fonts.tab = MakeFont(futura, 10.0, QFont::Normal, false);
    fonts.footer = MakeFont(futura, 10.0, QFont::Normal, false);
    fonts.taskLabel = MakeFont(futura, 8.5, QFont::Normal, true);
    fonts.taskLabel2 = MakeFont(futura, 8.5, QFont::Normal, true);
    fonts.taskDescription = MakeFont(futura, 8.5, QFont::Normal, false);
    fonts.title = MakeFont(QStringLiteral("FuturaOrtoLt_Bold"), 12.0, QFont::Bold, false);
    return fonts;
}

}  // namespace hearthdesk
