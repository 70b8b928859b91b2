// The sample configuration shipped with the launcher loads completely and
// every picture it names is there and readable.

#include <QImage>

#include "ConfigFixture.h"
#include "platform/sys/System.h"

namespace hearthdesk::test {
namespace {

TEST(SampleConfiguration, LoadsWithEveryPicture) {
    const QString data = QStringLiteral(HEARTHDESK_DATA);
    ConfigDocument config;
    ASSERT_TRUE(config.LoadConfiguration(data + "/Hearthdesk.xml"))
        << config.LastErrorText().toStdString();
    const LauncherConfiguration launcher = ReadLauncherConfiguration(config);
    EXPECT_EQ(launcher.windowTitle, "Home Server");
    ASSERT_EQ(launcher.tabs.size(), 3u);
    EXPECT_EQ(launcher.tabs[0].tasks.size(), 3u);
    EXPECT_EQ(launcher.tabs[1].tasks.size(), 4u);
    EXPECT_EQ(launcher.tabs[2].tasks.size(), 6u);
    EXPECT_EQ(launcher.systemMenu.size(), 3u);
    for (int slot : {ColorSelectedTabText, ColorNotSelectedTabText, ColorTaskLabelText,
                     ColorTaskLabelHighlightText, ColorWindowTitleText}) {
        EXPECT_TRUE(launcher.theme.IsSet(slot)) << kColorNames[slot];
    }

    // Relative picture paths resolve into the program's folder, where
    // scripts/run copies the data folder; look for them in the data folder.
    const QString programFolder = sys::GetModuleFolder();
    const ThemePictures& p = launcher.theme.pictures;
    QStringList pictures = {p.background,    p.tabBackground,   p.tabSelected, p.tabMouseOver,
                            p.taskMouseOver, p.caption,         p.closeButton, p.minimizeButton,
                            p.orlaIcon,      p.footerBackground};
    for (const TAB_INFO& tab : launcher.tabs) {
        pictures << tab.iconUpPath << tab.iconDownPath;
        for (const TaskButtonData& task : tab.tasks) {
            EXPECT_NE(task.label, kMisconfiguredTask);
            EXPECT_FALSE(task.command.file.isEmpty()) << task.label.toStdString();
            pictures << task.iconPath;
        }
    }
    for (const QString& path : pictures) {
        ASSERT_TRUE(path.startsWith(programFolder)) << path.toStdString();
        const QString file = data + "/" + path.mid(programFolder.size());
        EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
    }
}

}  // namespace
}  // namespace hearthdesk::test
