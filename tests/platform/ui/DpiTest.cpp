/*
 * Checks the dpi helpers: rounding in MulDiv, scaling and font sizes at dpi values set with
 * SetScreenDpi, the choice of dpi from two environment variables, dialog unit rectangles, and the
 * font family fallback. DpiGuard puts the dpi back to 96, so one case's value does not leak into
 * the next.
 */
#include <gtest/gtest.h>

#include "platform/ui/Dpi.h"

namespace {

// Puts the dpi back to 96 when a test is done with it.
struct DpiGuard {
    explicit DpiGuard(int dpi) { ui::SetScreenDpi(dpi); }
    ~DpiGuard() { ui::SetScreenDpi(96); }
};

TEST(Dpi, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int n, num, den, expected;
    };
    // 15*120/96 is 18.75 and rounds to 19. 10*1/4 is 2.5 and rounds away from zero to 3, and -2.5
    // rounds to -3. A zero divisor gives -1.
    const Case cases[] = {
        {15, 96, 96, 15}, {15, 120, 96, 19}, {15, 144, 96, 23}, {-15, 144, 96, -23},
        {10, 1, 4, 3},    {-10, 1, 4, -3},   {7, 1, 2, 4},      {5, 3, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
    }
}

TEST(Dpi, ScaleAndFontSizeFollowTheDpi) {
    struct Case {
        int dpi, scale2, scale120, font14, font11;
    };
    // Font sizes grow more slowly than pixels. At 120 dpi, 2 scales to 2.5 and rounds to 3, yet a
    // size of 14 only becomes 15. The 144 and 192 dpi rows give the same font sizes.
    const Case cases[] = {
        {96, 2, 120, 14, 11},
        {120, 3, 150, 15, 12},
        {144, 3, 180, 16, 13},
        {192, 4, 240, 16, 13},
    };
    for (const Case& c : cases) {
        DpiGuard dpi(c.dpi);
        EXPECT_EQ(ui::ScaleX(2), c.scale2) << c.dpi;
        EXPECT_EQ(ui::ScaleX(120), c.scale120) << c.dpi;
        EXPECT_EQ(ui::SkinFontSize(14), c.font14) << c.dpi;
        EXPECT_EQ(ui::SkinFontSize(11), c.font11) << c.dpi;
    }
}

TEST(Dpi, EnvironmentOverridesTheScreen) {
    struct Case {
        const char* lumetta;
        const char* hearthdesk;
        int expected;
    };
    // The offscreen screen reports 96 dpi.
    const Case cases[] = {
        {"120", nullptr, 120}, {nullptr, "144", 144}, {"130", "144", 130},
        {"abc", "110", 110},   {"-5", nullptr, 96},   {nullptr, nullptr, 96},
    };
    for (const Case& c : cases) {
        c.lumetta ? qputenv("LUMETTA_DPI", c.lumetta) : qunsetenv("LUMETTA_DPI");
        c.hearthdesk ? qputenv("HEARTHDESK_DPI", c.hearthdesk) : qunsetenv("HEARTHDESK_DPI");
        // Setting 0 clears the stored dpi, so the next ScreenDpi call reads the environment again.
        ui::SetScreenDpi(0);
        EXPECT_EQ(ui::ScreenDpi(), c.expected)
            << (c.lumetta ? c.lumetta : "-") << " " << (c.hearthdesk ? c.hearthdesk : "-");
        // Read once: a later change of the environment is not seen.
        qputenv("LUMETTA_DPI", "200");
        EXPECT_EQ(ui::ScreenDpi(), c.expected);
    }
    qunsetenv("LUMETTA_DPI");
    qunsetenv("HEARTHDESK_DPI");
    // The variables are cleared and 96 is set so that later tests see the default.
    ui::SetScreenDpi(96);
}

TEST(Dpi, DialogUnitsBecomePixels) {
    struct Case {
        int dpi;
        QRect dlu;
        QRect px;
    };
    // Take the first row: 371*1.5 is 556.5 and rounds to 557, and the right edge 421*1.5 is 631.5
    // and rounds to 632, giving a width of 75. Down, 252*1.625 is 409.5 and rounds to 410, and the
    // bottom 266*1.625 is 432.25 and rounds to 432, giving a height of 22.
    const Case cases[] = {
        // 1.5 px across and 1.625 px down per unit at 96 dpi; edges rounded one by one.
        {96, QRect(371, 252, 50, 14), QRect(557, 410, 75, 22)},
        {96, QRect(0, 0, 436, 273), QRect(0, 0, 654, 444)},
        {96, QRect(26, 47, 228, 12), QRect(39, 76, 342, 20)},
        {144, QRect(0, 0, 436, 273), QRect(0, 0, 981, 665)},
        {120, QRect(10, 10, 10, 10), QRect(19, 20, 19, 21)},
    };
    for (const Case& c : cases) {
        DpiGuard dpi(c.dpi);
        EXPECT_EQ(ui::DluRect(c.dlu.x(), c.dlu.y(), c.dlu.width(), c.dlu.height()), c.px)
            << c.dpi << " dpi, " << c.dlu.x() << "," << c.dlu.y();
    }
}

TEST(Dpi, FontFamilyFallsBackToSansSerif) {
    // A family that is not installed yields a non-empty family that differs from the one asked
    // for.
    const QString generic = ui::FontFamilyOr(QStringLiteral("No Such Family 0x1F"));
    EXPECT_FALSE(generic.isEmpty());
    EXPECT_NE(generic, QStringLiteral("No Such Family 0x1F"));
    // An installed family is used as it is.
    EXPECT_EQ(ui::FontFamilyOr(generic), generic);
}

}  // namespace
