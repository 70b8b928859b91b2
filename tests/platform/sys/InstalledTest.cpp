/*
 * Checks how the install helpers find folders. A temporary tree of bin and share folders drives
 * InstalledDataFolder, and XDG variables set through ScopedEnv drive the user folder lookups.
 * MakeUserFolder is tried on new, existing and blocked paths. Each test builds its own state and
 * puts the environment back, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "platform/sys/Installed.h"

namespace sys {
namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is read before anything is changed. qgetenv gives a null array for an unset
    // variable, and the destructor relies on that to tell unset apart from empty.
    ScopedEnv(const char* name, const char* value) : m_name(name), m_saved(qgetenv(name)) {
        // A null value unsets the variable, which is how a case tests the unset path. An empty
        // string sets the variable to empty, which is a separate case.
        if (value == nullptr) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnv() {
        // A null saved value means the variable did not exist before, so it is removed again
        // rather than left set to empty.
        if (m_saved.isNull()) {
            qunsetenv(m_name);
        } else {
            qputenv(m_name, m_saved);
        }
    }
    // Copying is deleted because each copy would restore the same variable on its own destruction.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // The name is kept as a pointer and is not copied, so the string must outlive this object. The
    // literals and the const case table used here do.
    const char* m_name;
    QByteArray m_saved;
};

TEST(Installed, OnlyAProgramInPrefixBinWithItsSharedFolderIsInstalled) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString r = root.path();
    ASSERT_TRUE(QDir().mkpath(r + "/usr/bin"));
    ASSERT_TRUE(QDir().mkpath(r + "/usr/share/lumetta"));
    ASSERT_TRUE(QDir().mkpath(r + "/opt/bin"));
    ASSERT_TRUE(QDir().mkpath(r + "/opt/share"));
    QFile plainFile(r + "/opt/share/lumetta");  // a file where the folder should be
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // A build tree: the program in a folder of its own with share/ beside it.
    ASSERT_TRUE(QDir().mkpath(r + "/build/lumetta/app"));
    // This share folder sits beside app, not beside a bin folder, so the case for a program in app
    // expects an empty result.
    ASSERT_TRUE(QDir().mkpath(r + "/build/lumetta/share/lumetta"));

    struct Case {
        const char* why;
        QString module;
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {"installed, folder given with its slash", r + "/usr/bin/", "lumetta",
         r + "/usr/share/lumetta/"},
        {"installed, folder given without a slash", r + "/usr/bin", "lumetta",
         r + "/usr/share/lumetta/"},
        {"another program's data is not ours", r + "/usr/bin/", "hearthdesk", QString()},
        {"a file is not a data folder", r + "/opt/bin/", "lumetta", QString()},
        {"a program outside a bin folder runs from where it was built", r + "/build/lumetta/app/",
         "lumetta", QString()},
        {"no name, no folder", r + "/usr/bin/", QString(), QString()},
    };
    // The name comes first and the module folder second. An empty QString is expected whenever no
    // data folder applies: another program's name, a plain file where the folder should be, no bin
    // parent, or no name at all.
    for (const Case& c : cases) {
        EXPECT_EQ(InstalledDataFolder(c.name, c.module), c.expected) << c.why;
    }
    // This test runs from the build tree.
    EXPECT_EQ(InstalledDataFolder("platform_sys_test"), QString());
}

// HOME is fixed for the whole test so the fallback paths are known. The cases expect a trailing
// slash to be dropped ("/srv/conf/" gives "/srv/conf"). Unset, empty and relative values all fall
// back to HOME plus the default subfolder.
TEST(Installed, UserFoldersFollowTheXdgRules) {
    ScopedEnv home("HOME", "/home/anna");
    struct Case {
        const char* why;
        const char* variable;
        const char* value;
        std::function<QString()> folder;
        QString expected;
    };
    const Case cases[] = {
        {"set", "XDG_CONFIG_HOME", "/srv/conf/", UserConfigHome, "/srv/conf"},
        {"unset", "XDG_CONFIG_HOME", nullptr, UserConfigHome, "/home/anna/.config"},
        {"relative values are ignored", "XDG_CONFIG_HOME", "conf", UserConfigHome,
         "/home/anna/.config"},
        {"empty", "XDG_STATE_HOME", "", UserStateHome, "/home/anna/.local/state"},
        {"set", "XDG_STATE_HOME", "/var/state", UserStateHome, "/var/state"},
        {"unset", "XDG_CACHE_HOME", nullptr, UserCacheHome, "/home/anna/.cache"},
        {"set", "XDG_CACHE_HOME", "/tmp/c", UserCacheHome, "/tmp/c"},
    };
    for (const Case& c : cases) {
        // The guard is declared inside the loop, so each pass restores its variable before the
        // next case sets one.
        ScopedEnv variable(c.variable, c.value);
        EXPECT_EQ(c.folder(), c.expected) << c.variable << " " << c.why;
    }
}

// MakeUserFolder must create missing parents too. Both the parent it makes and the leaf must have
// the group and other read bits cleared. The root itself comes from QTemporaryDir and is not
// checked.
TEST(Installed, UserFoldersAreMadeWithTheirParentsPrivate) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/home/.config/lumetta";
    EXPECT_TRUE(MakeUserFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    for (const QString& made : {root.path() + "/home", folder}) {
        EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                  QFile::Permissions())
            << made.toStdString();
    }
    EXPECT_TRUE(MakeUserFolder(folder)) << "an existing folder is fine";

    // A plain file blocks MakeUserFolder both at its own path and at any path below it.
    QFile inTheWay(root.path() + "/file");
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    EXPECT_FALSE(MakeUserFolder(root.path() + "/file"));
    EXPECT_FALSE(MakeUserFolder(root.path() + "/file/below"));
}

}  // namespace
}  // namespace sys
