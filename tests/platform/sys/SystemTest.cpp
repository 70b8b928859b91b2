/*
 * Checks the system helpers against what the process, the password database and the C library
 * report: the program folder, the user name, error texts, the error code mapping and the runtime
 * folder.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "platform/sys/System.h"

namespace sys {
namespace {

TEST(System, ProgramFolderUserAndErrorTexts) {
    const QString folder = GetModuleFolder();
    // The folder ends with '/', so a file name such as the test binary's own can be appended
    // directly.
    EXPECT_TRUE(folder.endsWith('/'));
    EXPECT_TRUE(QFileInfo::exists(folder + "platform_sys_test")) << folder.toStdString();

    EXPECT_EQ(GetUserName(), QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));

    EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
    // ERROR_FILE_NOT_FOUND and ERROR_PATH_NOT_FOUND both map to ENOENT.
    EXPECT_EQ(SystemErrorText(ErrnoFromWindowsError(ERROR_FILE_NOT_FOUND)),
              "No such file or directory");
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_PATH_NOT_FOUND), ENOENT);
    EXPECT_EQ(ErrnoFromWindowsError(ERROR_FILE_EXISTS), EEXIST);
}

TEST(System, RuntimeFolderFromTheEnvironment) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(RuntimeFolder(), "/run/user/4242");
    qunsetenv("XDG_RUNTIME_DIR");
    // With the variable unset, the runtime folder falls back to /tmp. The old value is restored
    // only if there was one.
    EXPECT_EQ(RuntimeFolder(), "/tmp");
    if (!saved.isNull()) {
        qputenv("XDG_RUNTIME_DIR", saved);
    }
}

}  // namespace
}  // namespace sys
