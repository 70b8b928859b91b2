// The theme's fonts and pictures as the window makes and reads them.
#include <gtest/gtest.h>

#include "hearthdesk/ui/Log.h"
#include "hearthdesk/ui/ThemeResources.h"
#include "support/Warnings.h"
#include "tests/hearthdesk/ui/LauncherWindowFixture.h"

namespace hearthdesk::test {
namespace {

using ThemeResourcesTest = LauncherWindowFixture;

// The expected sizes, weights and underlines are listed in one table and checked in one loop, so a
// new font needs only one more row; tab and footer share 10 points, and only the two task labels
// are underlined.
TEST_F(ThemeResourcesTest, FontsFallBackToSansSerif) {
    const LauncherFonts fonts = CreateLauncherFonts();
    const struct {
        const char* name;
        QFont font;
        qreal points;
        bool bold, underline;
    } cases[] = {
        {"tab", fonts.tab, 10.0, false, false},
        {"footer", fonts.footer, 10.0, false, false},
        {"task label", fonts.taskLabel, 8.5, false, true},
        {"second task", fonts.taskLabel2, 8.5, false, true},
        {"task description", fonts.taskDescription, 8.5, false, false},
        {"title", fonts.title, 12.0, true, false},
    };
    // Point sizes are compared with EXPECT_DOUBLE_EQ because pointSizeF is a qreal and the task
    // fonts use the fractional size 8.5.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.font.pointSizeF(), c.points) << c.name;
        EXPECT_EQ(c.font.bold(), c.bold) << c.name;
        EXPECT_EQ(c.font.underline(), c.underline) << c.name;
        // Neither face is installed on the test machines.
        EXPECT_EQ(c.font.family(), "sans-serif") << c.name;
    }
}

// LoadPicture reports every failure as a null image, whether the bytes are not a picture, the file
// is missing or the path is empty.
TEST_F(ThemeResourcesTest, PicturesLoadOrAreEmpty) {
    QImage image(7, 5, QImage::Format_ARGB32);
    // A half-transparent fill lets the test check that the alpha channel survives saving and
    // loading.
    image.fill(qRgba(10, 20, 30, 128));
    const QString png = Path("p.png");
    ASSERT_TRUE(image.save(png));
    const QString notPicture = WriteFile("n.png", "not a picture");
    EXPECT_EQ(LoadPicture(png).size(), QSize(7, 5));
    EXPECT_TRUE(LoadPicture(png).hasAlphaChannel());
    EXPECT_TRUE(LoadPicture(notPicture).isNull());
    EXPECT_TRUE(LoadPicture(Path("missing.png")).isNull());
    EXPECT_TRUE(LoadPicture("").isNull());
}

TEST_F(ThemeResourcesTest, PicturesThatCannotBeReadWarnNamingTheFile) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcHearthdeskUi().isWarningEnabled());
    EXPECT_FALSE(lcHearthdeskUi().isDebugEnabled());
    testing_support::CategoryWarnings warnings("hearthdesk.ui");
    const QString notPicture = WriteFile("n.png", "not a picture");
    // A file that exists but is not an image and a file that does not exist must each give a
    // warning that quotes its path.
    for (const QString& path : {notPicture, Path("missing.png")}) {
        LoadPicture(path);
        const QString text = warnings.TakeText();
        EXPECT_TRUE(text.contains("\"" + path + "\"")) << text.toStdString();
    }
    // No picture configured is no failure.
    LoadPicture(QString());
    // The earlier warnings were already taken inside the loop, so any text here comes from the
    // empty path alone.
    EXPECT_TRUE(warnings.TakeText().isEmpty());
}

}  // namespace
}  // namespace hearthdesk::test
