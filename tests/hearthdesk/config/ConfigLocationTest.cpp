/*
 * Checks LocateConfigFile against a made-up installed tree in a temporary folder. A regular file
 * in the user folder beats the data folder. Otherwise the bare name is returned for a later
 * lookup, absolute names pass through, and without an installed data folder the user folder is
 * ignored. The second test runs from the build tree, where ConfigBaseFolder is the program's
 * folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "hearthdesk/config/ConfigLocation.h"
#include "platform/sys/System.h"

namespace hearthdesk {
namespace {

TEST(ConfigLocation, InstalledLauncherPrefersTheUsersOwnConfiguration) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.path() + "/usr/share/hearthdesk/";
    const QString user = root.path() + "/home/.config/hearthdesk";
    ASSERT_TRUE(QDir().mkpath(data));
    // A folder named like a configuration, so the search must pass over entries that are not
    // files.
    ASSERT_TRUE(QDir().mkpath(user + "/Folder.xml"));
    for (const QString& file : {data + "Hearthdesk.xml", data + "Other.xml", user + "/Own.xml",
                                user + "/Hearthdesk.xml"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* why;
        QString name;
        QString installedData;
        QString expected;
    };
    const Case cases[] = {
        {"the user's copy of the sample wins", "Hearthdesk.xml", data, user + "/Hearthdesk.xml"},
        {"a name only the user has", "Own.xml", data, user + "/Own.xml"},
        {"without a user's copy the name is left for the data folder", "Other.xml", data,
         "Other.xml"},
        {"a folder of that name is no configuration", "Folder.xml", data, "Folder.xml"},
        {"an absolute name is used as written", "/etc/hearthdesk/Hearthdesk.xml", data,
         "/etc/hearthdesk/Hearthdesk.xml"},
        {"run from the build tree, the user's folder is not looked at", "Hearthdesk.xml", QString(),
         "Hearthdesk.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LocateConfigFile(c.name, c.installedData, user), c.expected) << c.why;
    }
}

TEST(ConfigLocation, FromTheBuildTreeEverythingIsBesideTheProgram) {
    // The test program runs where it was built, as the launcher does from
    // scripts/run: no user folder is consulted, and pictures are found beside
    // the program.
    EXPECT_EQ(ConfigBaseFolder(), sys::GetModuleFolder());
    // With the default arguments nothing is found to prefer, so the bare name comes back
    // unchanged.
    EXPECT_EQ(LocateConfigFile("Hearthdesk.xml"), "Hearthdesk.xml");
}

}  // namespace
}  // namespace hearthdesk
