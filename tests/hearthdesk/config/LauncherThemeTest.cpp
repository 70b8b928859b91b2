/*
 * Tests how the Colors section becomes a LauncherTheme. Text of hex digits is read as red, green
 * and blue, and each slot is found by its name in kColorNames. A slot never set reports
 * kColorUnset from Color, while TextColor gives a default for the slots drawn as text.
 */
#include <QGuiApplication>
#include <QPalette>

#include "ConfigFixture.h"

namespace hearthdesk::test {
namespace {

using LauncherThemeTest = ConfigFixture;

// Digits are read as red, green and blue and always come out opaque, so "FF" alone is blue.
// "12345678" and "123456789" both give 345678, and a leading # gives black. A 0x prefix is
// accepted, and an empty element still counts as set, as black. Only an absent element leaves the
// slot unset.
TEST_F(LauncherThemeTest, ColoursAreRedGreenBlueDigits) {
    const struct {
        const char* text;  // nullptr: no element
        bool set;
        QRgb argb;
    } cases[] = {
        {"0000FF", true, 0xFF0000FF},   {"FF0000", true, 0xFFFF0000},
        {"FF8000", true, 0xFFFF8000},   {"FF", true, 0xFF0000FF},
        {"#FF0000", true, 0xFF000000},  {"12345678", true, 0xFF345678},
        {"0x00FF00", true, 0xFF00FF00}, {"123456789", true, 0xFF345678},
        {"", true, 0xFF000000},         {nullptr, false, 0},
    };
    for (const auto& c : cases) {
        const QString element =
            c.text ? QStringLiteral("<TaskLabelText>%1</TaskLabelText>").arg(c.text) : QString();
        const LauncherConfiguration launcher = ReadMain("<Colors>" + element + "</Colors>");
        const LauncherTheme& theme = launcher.theme;
        ASSERT_EQ(theme.IsSet(ColorTaskLabelText), c.set) << (c.text ? c.text : "(absent)");
        if (c.set) {
            EXPECT_EQ(LauncherTheme::ToArgb(theme.Color(ColorTaskLabelText)), c.argb) << c.text;
            EXPECT_EQ(theme.TextColor(ColorTaskLabelText).rgba(), c.argb) << c.text;
        } else {
            EXPECT_EQ(theme.Color(ColorTaskLabelText), kColorUnset);
        }
    }
}

TEST_F(LauncherThemeTest, EverySlotIsReadByItsName) {
    QString colors;
    for (int slot = 0; slot < kColorSlotCount; ++slot) {
        // Width 6, base 16, zero padded: slot 0 writes "000001" and slot 10 writes "00000b".
        colors += QStringLiteral("<%1>%2</%1>")
                      .arg(kColorNames[slot])
                      .arg(slot + 1, 6, 16, QLatin1Char('0'));
    }
    const LauncherTheme theme = ReadMain("<Colors>" + colors + "</Colors>").theme;
    for (int slot = 0; slot < kColorSlotCount; ++slot) {
        // The number slot + 1 is blue only: bits 16-23 of the stored colour.
        EXPECT_EQ(theme.Color(slot), static_cast<COLORREF>(slot + 1) << 16) << kColorNames[slot];
    }
}

TEST_F(LauncherThemeTest, UnsetSlotsThatAreDrawnHaveDefaults) {
    const LauncherTheme theme = ReadMain("<Colors/>").theme;
    // Taken from the running application's palette, so this expectation follows the platform style
    // rather than a fixed colour.
    const QColor buttonText =
        QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    // With nothing set, window title text is white, the tab and task texts take the palette's
    // button text, and the three slots below give an invalid QColor.
    EXPECT_EQ(theme.TextColor(ColorWindowTitleText), QColor(Qt::white));
    for (int slot : {ColorSelectedTabText, ColorNotSelectedTabText, ColorTaskLabelText,
                     ColorTaskLabelHighlightText}) {
        EXPECT_EQ(theme.TextColor(slot), buttonText) << kColorNames[slot];
    }
    for (int slot : {ColorBackground, ColorTabBorder, ColorTitleBar}) {
        EXPECT_FALSE(theme.TextColor(slot).isValid()) << kColorNames[slot];
    }
}

}  // namespace
}  // namespace hearthdesk::test
