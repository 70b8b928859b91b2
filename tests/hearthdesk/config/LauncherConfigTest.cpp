/*
 * Tests how a Main section of the launcher configuration is read into a LauncherConfiguration
 * through the fixture's ReadMain, which takes a fragment of XML. The cases cover length limits and
 * the placeholder texts that replace over-long or missing values, and gaps in Tab, Task and
 * SystemMenu numbering. They also cover task fields and their defaults, white space around values,
 * how words and numbers are parsed, picture paths, registry redirection and the warnings logged on
 * failure. Most tests are tables: each row builds XML, reads it and compares fields, and streams
 * the row into the failure message so the failing case can be found.
 */
#include "ConfigFixture.h"
#include "hearthdesk/config/Log.h"
#include "platform/registry/TemporaryRegistry.h"
#include "platform/sys/System.h"
#include "support/Warnings.h"

namespace hearthdesk::test {
namespace {

using LauncherConfigTest = ConfigFixture;

// The limits are 24 characters for a tab label, 80 for task and menu labels and 255 for
// descriptions. One character over replaces the whole text with kLabelTooLong or
// kDescriptionTooLong instead of cutting it, so 25 'w's in a tab label read back as kLabelTooLong.
// The last row checks that an empty tab label comes back empty.
TEST_F(LauncherConfigTest, LabelsAndDescriptionsAtAndOverTheirLimits) {
    // Each case puts a text of some length in one place and says what is read.
    const struct {
        // This one name picks both the XML to build and the field to read back, so the two
        // if-chains below must spell the five places the same way; any other string falls to the
        // menu branch.
        const char* where;
        int length;
        // True for the row one past the limit, where the placeholder is expected in place of the
        // text.
        bool tooLong;
    } cases[] = {
        {"tab label", 24, false},         {"tab label", 25, true},
        {"task label", 80, false},        {"task label", 81, true},
        {"menu label", 80, false},        {"menu label", 81, true},
        {"task description", 255, false}, {"task description", 256, true},
        {"tab description", 255, false},  {"tab description", 256, true},
        {"tab label", 0, false},
    };
    for (const auto& c : cases) {
        const QString text = Repeat('w', c.length);
        const QString where = QString::fromUtf8(c.where);
        QString main;
        if (where == "tab label") {
            // TabWithTask(1) alone reads as a sound configuration, as the last warning test shows,
            // so the added element is the only thing that varies.
            main = TabWithTask(1, "<Label>" + text + "</Label>");
        } else if (where == "tab description") {
            main = TabWithTask(1, "<Description>" + text + "</Description>");
        } else if (where == "task label") {
            // Task rows write Task1 themselves because the text has to go inside the task, not
            // inside the tab.
            main = "<Tab1><Task1><Label>" + text + "</Label></Task1></Tab1>";
        } else if (where == "task description") {
            main = "<Tab1><Task1><Description>" + text + "</Description></Task1></Tab1>";
        } else {
            // The tab is added so the layout is not misconfigured and only the menu label is under
            // test.
            main = TabWithTask(1) + "<SystemMenu1><Label>" + text + "</Label></SystemMenu1>";
        }
        const LauncherConfiguration launcher = ReadMain(main);
        // Every row yields one tab, and the reads below go straight to tab 0, task 0 and menu
        // entry 0.
        ASSERT_EQ(launcher.tabs.size(), 1u);
        const TAB_INFO& tab = launcher.tabs[0];
        QString read;
        if (where == "tab label") {
            read = tab.label;
        } else if (where == "tab description") {
            read = tab.description;
        } else if (where == "task label") {
            read = tab.tasks.at(0).label;
        } else if (where == "task description") {
            read = tab.tasks.at(0).description;
        } else {
            read = launcher.systemMenu.at(0).label;
        }
        // Within the limit the text comes back unchanged. Over it, the place name decides the
        // placeholder: "task description" at 256 expects kDescriptionTooLong, and "menu label" at
        // 81 expects kLabelTooLong.
        const QString expected = !c.tooLong                ? text
                                 : where.endsWith("label") ? kLabelTooLong
                                                           : kDescriptionTooLong;
        EXPECT_EQ(read, expected) << c.where << " " << c.length;
    }
}

// Unlike other labels, the window title gets no placeholder: 100 't's are cut to the first 60, and
// a short title comes back as written.
TEST_F(LauncherConfigTest, WindowTitleIsCutSilently) {
    EXPECT_EQ(ReadMain("<Label>" + Repeat('t', 100) + "</Label>").windowTitle, Repeat('t', 60));
    EXPECT_EQ(ReadMain("<Label>Home server</Label>").windowTitle, "Home server");
}

// Tabs and tasks stop at the first missing number, so Tab1 and Tab3 give one tab and Task1 and
// Task3 give one task, and at most six of each are read. A tab lacking Task1 becomes
// kMisconfiguredTab with no tasks, and the tabs after it are still read. With no tabs the result
// is one kMisconfiguredLayout tab with no tasks. Menu entries skip gaps instead and are ordered by
// number rather than by document order; SystemMenu7 is not read, while SystemMenu2 and SystemMenu6
// are.
TEST_F(LauncherConfigTest, TabsTasksAndMenuEntriesWithGaps) {
    const struct {
        const char* name;
        QString main;
        // Runs parallel to taskCounts, with one entry per expected tab, in order.
        std::vector<QString> tabLabels;
        std::vector<size_t> taskCounts;
        std::vector<QString> menuLabels;
    } cases[] = {
        {"no tabs", "<Label>x</Label>", {kMisconfiguredLayout}, {0}, {}},
        {"Tab1 and Tab3 without Tab2",
         TabWithTask(1, "<Label>one</Label>") + TabWithTask(3, "<Label>three</Label>"),
         {"one"},
         {1},
         {}},
        {"Task3 without Task2",
         "<Tab1><Label>t</Label><Task1/><Task3><Label>3</Label></Task3></Tab1>",
         {"t"},
         {1},
         {}},
        {"a tab without Task1",
         "<Tab1><Label>mine</Label><Task2><Label>2</Label></Task2></Tab1>" +
             TabWithTask(2, "<Label>b</Label>"),
         {kMisconfiguredTab, "b"},
         {0, 1},
         {}},
        {"seven of each",
         "<Tab1><Task1/><Task2/><Task3/><Task4/><Task5/><Task6/><Task7/></Tab1>" + TabWithTask(2) +
             TabWithTask(3) + TabWithTask(4) + TabWithTask(5) + TabWithTask(6) + TabWithTask(7),
         {"", "", "", "", "", ""},
         {6, 1, 1, 1, 1, 1},
         {}},
        {"SystemMenu2 without SystemMenu1",
         TabWithTask(1) + "<SystemMenu2><Label>second</Label></SystemMenu2>"
                          "<SystemMenu7><Label>seventh</Label></SystemMenu7>",
         {""},
         {1},
         {"second"}},
        {"menu entries in number order",
         TabWithTask(1) + "<SystemMenu6><Label>six</Label></SystemMenu6>"
                          "<SystemMenu3><Label>three</Label></SystemMenu3><SystemMenu4/>",
         {""},
         {1},
         {"three", "", "six"}},
    };
    for (const auto& c : cases) {
        const LauncherConfiguration launcher = ReadMain(c.main);
        // Asserted first because the loop indexes the expected vectors by the count actually read,
        // which would run past their end if the counts differed.
        ASSERT_EQ(launcher.tabs.size(), c.tabLabels.size()) << c.name;
        for (size_t i = 0; i < launcher.tabs.size(); ++i) {
            EXPECT_EQ(launcher.tabs[i].label, c.tabLabels[i]) << c.name;
            EXPECT_EQ(launcher.tabs[i].tasks.size(), c.taskCounts[i]) << c.name;
        }
        ASSERT_EQ(launcher.systemMenu.size(), c.menuLabels.size()) << c.name;
        for (size_t i = 0; i < launcher.systemMenu.size(); ++i) {
            EXPECT_EQ(launcher.systemMenu[i].label, c.menuLabels[i]) << c.name;
        }
    }
}

// The bare Task1 shows the defaults, and Task2 sets every field. OpenFlags is hexadecimal, so "A"
// gives 10. StartDir loses its surrounding quotes while Parameters keeps its quotes as written. A
// relative Icon is resolved against the program's folder.
TEST_F(LauncherConfigTest, TaskValuesAndTheirDefaults) {
    const LauncherConfiguration launcher = ReadMain(
        "<Tab1><Task1/>"
        "<Task2><Label>Terminal</Label><Description>A shell</Description>"
        "<Command>x-terminal-emulator</Command><Parameters>-e \"htop -d 5\"</Parameters>"
        "<OpenFlags>3</OpenFlags><StartDir>\"/srv/my files\"</StartDir>"
        "<Command2>/bin/true</Command2><Parameters2>done</Parameters2><OpenFlags2>A</OpenFlags2>"
        "<StartDir2>/tmp</StartDir2><Icon>pics/term.png</Icon><Visible>FALSE</Visible>"
        "<Disabled>true</Disabled><Disposition>Restart</Disposition></Task2></Tab1>");
    ASSERT_EQ(launcher.tabs.at(0).tasks.size(), 2u);
    const TaskButtonData& plain = launcher.tabs[0].tasks[0];
    // A task with no Label element reads as kMisconfiguredTask, not as an empty label.
    EXPECT_EQ(plain.label, kMisconfiguredTask);
    EXPECT_EQ(plain.description, "");
    EXPECT_EQ(plain.command.file, "");
    // 5 is what an absent OpenFlags gives; an empty OpenFlags gives 0 instead, as the word table
    // shows.
    EXPECT_EQ(plain.command.showMode, 5u);
    EXPECT_EQ(plain.command2.showMode, 5u);
    EXPECT_EQ(plain.iconPath, "");
    EXPECT_TRUE(plain.visible);
    EXPECT_FALSE(plain.disabled);
    // A task's default disposition is Close, whereas a menu entry's is Keep.
    EXPECT_EQ(plain.disposition, Close);

    const TaskButtonData& task = launcher.tabs[0].tasks[1];
    EXPECT_EQ(task.label, "Terminal");
    EXPECT_EQ(task.description, "A shell");
    EXPECT_EQ(task.command.file, "x-terminal-emulator");
    EXPECT_EQ(task.command.parameters, "-e \"htop -d 5\"");
    EXPECT_EQ(task.command.showMode, 3u);
    EXPECT_EQ(task.command.startFolder, "/srv/my files");
    EXPECT_EQ(task.command2.file, "/bin/true");
    EXPECT_EQ(task.command2.parameters, "done");
    EXPECT_EQ(task.command2.showMode, 10u);
    EXPECT_EQ(task.command2.startFolder, "/tmp");
    EXPECT_EQ(task.iconPath, sys::GetModuleFolder() + "pics/term.png");
    EXPECT_FALSE(task.visible);
    EXPECT_TRUE(task.disabled);
    EXPECT_EQ(task.disposition, Restart);
}

// Leading and trailing white space, including tabs, carriage returns and newlines, is dropped,
// while spaces and line breaks inside a value are kept. Quotes are stripped after trimming, so a
// quoted up.png surrounded by white space still resolves to the folder plus up.png.
TEST_F(LauncherConfigTest, WhiteSpaceAroundValuesIsIgnored) {
    // Every value written on its own indented line, as editors lay XML out.
    const QString folder = sys::GetModuleFolder();
    auto spaced = [](const char* name, const char* text) {
        // %1 appears twice, so one name fills both the opening and the closing tag.
        return QStringLiteral("<%1>\n\t   %2 \r\n  </%1>").arg(name, text);
    };
    const LauncherConfiguration launcher = ReadMain(
        spaced("Label", "Home  server") + spaced("Background", "pics/bg.png") + "<Colors>" +
        spaced("WindowTitleText", "FF8000") + "</Colors>" + "<Tab1>" +
        spaced("Label", Repeat('t', 24).toUtf8().constData()) + spaced("UseToolTip", "true") +
        spaced("IconUp", "\"up.png\"") + "<Task1>" + spaced("Label", "Two  words") +
        spaced("Description", "Line one\n  line two") + spaced("Command", "/bin/echo") +
        spaced("Parameters", "-n 'a b'") + spaced("OpenFlags", "3") +
        spaced("StartDir", "/srv/files") + spaced("Command2", "/bin/true") +
        spaced("Parameters2", "x") + spaced("OpenFlags2", "A") + spaced("StartDir2", "/tmp") +
        spaced("Icon", "pics/icon.png") + spaced("Visible", "false") + spaced("Disabled", "true") +
        spaced("Disposition", "Keep") + "</Task1></Tab1>" + "<SystemMenu1>" +
        spaced("Label", "Entry") + spaced("Command", "/bin/date") + spaced("Checked", "yes") +
        spaced("Disposition", "Restart") + "</SystemMenu1>");
    EXPECT_EQ(launcher.windowTitle, "Home  server");
    EXPECT_EQ(launcher.theme.pictures.background, folder + "pics/bg.png");
    // The six digits FF8000 are compared through FromHex, not as a raw stored value.
    EXPECT_EQ(launcher.theme.Color(ColorWindowTitleText), LauncherTheme::FromHex(0xFF8000));
    const TAB_INFO& tab = launcher.tabs.at(0);
    // Measured without the white space, 24 characters are within the limit.
    EXPECT_EQ(tab.label, Repeat('t', 24));
    EXPECT_TRUE(tab.useToolTip);
    EXPECT_EQ(tab.iconUpPath, folder + "up.png");
    const TaskButtonData& task = tab.tasks.at(0);
    EXPECT_EQ(task.label, "Two  words");
    EXPECT_EQ(task.description, "Line one\n  line two");
    EXPECT_EQ(task.command.file, "/bin/echo");
    EXPECT_EQ(task.command.parameters, "-n 'a b'");
    EXPECT_EQ(task.command.showMode, 3u);
    EXPECT_EQ(task.command.startFolder, "/srv/files");
    EXPECT_EQ(task.command2.file, "/bin/true");
    EXPECT_EQ(task.command2.parameters, "x");
    EXPECT_EQ(task.command2.showMode, 10u);
    EXPECT_EQ(task.command2.startFolder, "/tmp");
    EXPECT_EQ(task.iconPath, folder + "pics/icon.png");
    EXPECT_FALSE(task.visible);
    EXPECT_TRUE(task.disabled);
    EXPECT_EQ(task.disposition, Keep);
    const CSystemMenu& menu = launcher.systemMenu.at(0);
    EXPECT_EQ(menu.label, "Entry");
    EXPECT_EQ(menu.command.file, "/bin/date");
    // Checked accepts the lower-case "yes"; the word table shows that "Yes" is not accepted.
    EXPECT_TRUE(menu.checked);
    EXPECT_EQ(menu.disposition, Restart);
}

// The same element goes into the tab, the task and the menu entry, so each row checks every owner
// at once. Fields a row does not touch expect their defaults: show mode 5, Checked, UseToolTip and
// Disabled false, Visible true, and disposition Close for a task and Keep for a menu entry.
// Visible accepts "tRuE" and UseToolTip "TRUE", while Disabled needs exactly "true" and Checked
// exactly "yes". OpenFlags is hexadecimal with an optional 0x, so "10" gives 16 and text that is
// not hex gives 0.
TEST_F(LauncherConfigTest, WordsAndNumbersAsEachValueReadsThem) {
    // One element of a task, tab or menu entry, and what it gives.
    const struct {
        const char* element;
        // An empty element and an absent one differ: an empty Visible reads false, while an absent
        // one leaves it true.
        const char* text;  // nullptr: element absent
        quint32 openFlags;
        bool checked, useToolTip, disabled, visible;
        Disposition task, menu;
    } cases[] = {
        {"OpenFlags", "3", 3, false, false, false, true, Close, Keep},
        {"OpenFlags", "0x3", 3, false, false, false, true, Close, Keep},
        {"OpenFlags", "ten", 0, false, false, false, true, Close, Keep},
        {"OpenFlags", "A", 10, false, false, false, true, Close, Keep},
        {"OpenFlags", "10", 16, false, false, false, true, Close, Keep},
        {"OpenFlags", "", 0, false, false, false, true, Close, Keep},
        {"Checked", "Yes", 5, false, false, false, true, Close, Keep},
        {"Checked", "yes", 5, true, false, false, true, Close, Keep},
        {"UseToolTip", "TRUE", 5, false, true, false, true, Close, Keep},
        {"Disabled", "True", 5, false, false, false, true, Close, Keep},
        {"Disabled", "true", 5, false, false, true, true, Close, Keep},
        {"Visible", "FALSE", 5, false, false, false, false, Close, Keep},
        {"Visible", "tRuE", 5, false, false, false, true, Close, Keep},
        {"Visible", "", 5, false, false, false, false, Close, Keep},
        {"Visible", nullptr, 5, false, false, false, true, Close, Keep},
        {"Disposition", "close", 5, false, false, false, true, Close, Keep},
        {"Disposition", "keep", 5, false, false, false, true, Close, Keep},
        {"Disposition", "Keep", 5, false, false, false, true, Keep, Keep},
        {"Disposition", "Close", 5, false, false, false, true, Close, Close},
        {"Disposition", "Restart", 5, false, false, false, true, Restart, Restart},
    };
    for (const auto& c : cases) {
        QString element;
        if (c.text != nullptr) {
            // When the text is null the element stays an empty string, so nothing is inserted in
            // any of the three places.
            element = QStringLiteral("<%1>%2</%1>").arg(c.element, QString::fromUtf8(c.text));
        }
        const LauncherConfiguration launcher =
            ReadMain("<Tab1>" + element + "<Task1>" + element + "</Task1></Tab1><SystemMenu1>" +
                     element + "</SystemMenu1>");
        const TAB_INFO& tab = launcher.tabs.at(0);
        const TaskButtonData& task = tab.tasks.at(0);
        const CSystemMenu& menu = launcher.systemMenu.at(0);
        const std::string what = std::string(c.element) + "=" + (c.text ? c.text : "(absent)");
        EXPECT_EQ(task.command.showMode, c.openFlags) << what;
        EXPECT_EQ(menu.command.showMode, c.openFlags) << what;
        EXPECT_EQ(menu.checked, c.checked) << what;
        EXPECT_EQ(tab.useToolTip, c.useToolTip) << what;
        EXPECT_EQ(task.disabled, c.disabled) << what;
        EXPECT_EQ(task.visible, c.visible) << what;
        EXPECT_EQ(task.disposition, c.task) << what;
        EXPECT_EQ(menu.disposition, c.menu) << what;
    }
}

// Relative paths get the program's folder in front, and absolute ones are kept as they are.
// Surrounding quotes are removed first, so a quoted relative path containing a space still
// resolves. A 300-character path reads as empty, a picture never given is empty, and FooterTitle,
// which only starts with a quote, keeps its quotes as written.
TEST_F(LauncherConfigTest, PicturePathsAreResolvedAndUnquoted) {
    const QString folder = sys::GetModuleFolder();
    const LauncherConfiguration launcher = ReadMain(
        "<Background>pics/bg.png</Background><Caption>/srv/pics/caption.png</Caption>"
        "<CloseButton>\"/srv/pics/close.png\"</CloseButton><OrlaIcon>\"pics/my "
        "icon.png\"</OrlaIcon>"
        "<FooterBackground>" +
        Repeat('f', 300) +
        "</FooterBackground>"
        "<FooterTitle>\"quoted\" title</FooterTitle>"
        "<Tab1><IconUp>up.png</IconUp><IconDown>/abs/down.png</IconDown><Task1/></Tab1>");
    const ThemePictures& pictures = launcher.theme.pictures;
    EXPECT_EQ(pictures.background, folder + "pics/bg.png");
    EXPECT_EQ(pictures.caption, "/srv/pics/caption.png");
    EXPECT_EQ(pictures.closeButton, "/srv/pics/close.png");
    EXPECT_EQ(pictures.orlaIcon, folder + "pics/my icon.png");
    EXPECT_EQ(pictures.footerBackground, "");
    EXPECT_EQ(pictures.tabSelected, "");
    EXPECT_EQ(launcher.footerTitle, "\"quoted\" title");
    EXPECT_EQ(launcher.tabs.at(0).iconUpPath, folder + "up.png");
    EXPECT_EQ(launcher.tabs.at(0).iconDownPath, "/abs/down.png");
}

// A RegistryKey attribute, whatever its value, makes the element's text a registry path. Root and
// path match without regard to case, as the lower-case tab label shows. Put takes slash-separated
// paths where the configuration writes backslashes. A value not found reads as empty, and so does
// a path written with leading spaces.
TEST_F(LauncherConfigTest, ValuesRedirectedToTheRegistry) {
    ::test::TemporaryRegistry registry;
    registry.Put("HKLM/Software/Hearthdesk/Command", "/usr/bin/htop");
    registry.Put("HKCU/Software/Hearthdesk/TabLabel", "Media");
    registry.Put("HKCU/Software/Hearthdesk/LongLabel", Repeat('L', 30).toUtf8());
    registry.Put("HKCU/Software/Hearthdesk/Title", Repeat('T', 100).toUtf8());

    const LauncherConfiguration launcher = ReadMain(
        "<Label RegistryKey=\"\">HKCU\\Software\\Hearthdesk\\Title</Label>"
        "<Tab1><Label RegistryKey=\"ignored\">hkcu\\software\\hearthdesk\\tablabel</Label>"
        "<Task1><Label RegistryKey=\"\">HKCU\\Software\\Hearthdesk\\Missing</Label>"
        "<Command RegistryKey=\"\">hklm\\Software\\Hearthdesk\\Command</Command>"
        "<Description RegistryKey=\"\">  HKCU\\Software\\Hearthdesk\\TabLabel</Description>"
        "</Task1></Tab1>"
        "<Tab2><Label "
        "RegistryKey=\"\">HKCU\\Software\\Hearthdesk\\LongLabel</Label><Task1/></Tab2>");

    // Registry strings are taken whole and measured by their own length.
    EXPECT_EQ(launcher.windowTitle, Repeat('T', 100));
    ASSERT_EQ(launcher.tabs.size(), 2u);
    // "Media" came through the lower-case path, even though the attribute's value is "ignored".
    EXPECT_EQ(launcher.tabs[0].label, "Media");
    // The 30-character registry value is over the 24-character tab limit, so the placeholder
    // replaces it, while the 100-character title is kept whole.
    EXPECT_EQ(launcher.tabs[1].label, kLabelTooLong);
    const TaskButtonData& task = launcher.tabs[0].tasks.at(0);
    // A missing registry value gives an empty label rather than kMisconfiguredTask.
    EXPECT_EQ(task.label, "");
    EXPECT_EQ(task.command.file, "/usr/bin/htop");
    EXPECT_EQ(task.description, "");
}

// Loading a missing file fails with a warning naming the path and the system's text for ENOENT.
// Reading a configuration warns with the file name, the quoted element path from the document
// root, and the placeholder or registry path involved. A configuration with no tabs names Tab1 and
// kMisconfiguredLayout, and a sound one logs nothing.
TEST_F(LauncherConfigTest, FailuresWarnNamingTheFileAndElement) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcHearthdeskConfig().isWarningEnabled());
    EXPECT_FALSE(lcHearthdeskConfig().isDebugEnabled());
    // Collects this category's warnings; the final empty check relies on each TakeText leaving
    // nothing from earlier reads behind.
    testing_support::CategoryWarnings warnings("hearthdesk.config");
    // Checks only that each name appears somewhere in the text, not the order or the number of
    // warnings.
    auto expectNamed = [&](const QStringList& names) {
        const QString text = warnings.TakeText();
        for (const QString& name : names) {
            EXPECT_TRUE(text.contains(name)) << name.toStdString() << " in " << text.toStdString();
        }
    };

    const QString missing = m_dir.filePath("absent.xml");
    ConfigDocument absent;
    EXPECT_FALSE(absent.LoadConfiguration(missing));
    expectNamed({missing, sys::SystemErrorText(ENOENT)});

    ::test::TemporaryRegistry registry;
    // Three failures in one read: an over-long tab label, a registry value that was never put, and
    // a Tab2 with no Task1.
    ReadMain("<Tab1><Label>" + Repeat('L', 30) +
             "</Label><Task1><Label RegistryKey=\"\">HKCU\\Software\\Gone</Label>"
             "</Task1></Tab1><Tab2/>");
    // The configuration file that each reading warning is expected to name.
    const QString file = m_dir.filePath("Hearthdesk.xml");
    expectNamed({file, "\"HearthdeskConfiguration/Main/Tab1/Label\"", kLabelTooLong,
                 "\"HearthdeskConfiguration/Main/Tab1/Task1/Label\"", "HKCU\\Software\\Gone",
                 "\"HearthdeskConfiguration/Main/Tab2/Task1\"", kMisconfiguredTab});

    ReadMain("<Label>Fine</Label>");
    expectNamed({"\"HearthdeskConfiguration/Main/Tab1\"", kMisconfiguredLayout});

    ReadMain(TabWithTask(1));
    EXPECT_TRUE(warnings.TakeText().isEmpty());  // a sound configuration says nothing
}

}  // namespace
}  // namespace hearthdesk::test
