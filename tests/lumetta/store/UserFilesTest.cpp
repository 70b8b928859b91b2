/*
 * Tests how LocateUserFiles chooses the places of the settings, strings and scratch picture, and
 * what PrepareUserFiles does with them before a CXmlStore loads the settings. The fixture builds
 * an installed program under a temporary root: a data folder holding a shipped settings document,
 * a strings document and one picture, with HOME and XDG_RUNTIME_DIR pointed inside the root and
 * the other XDG variables cleared. Each test locates, prepares and then loads, and compares the
 * data folder's whole content before and after to show that only the user's copy is written. An
 * empty data folder stands for a run from the build tree, where every name stays relative to the
 * current folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "lumetta/store/UserFiles.h"
#include "lumetta/store/XmlStore.h"

namespace lumetta {
namespace {

// An installed program's data folder in a temporary prefix, a fresh home
// with its XDG folders, and the current folder and variables put back after.
class UserFilesTest : public ::testing::Test {
protected:
    // m_data ends with a slash, so the tests can join file names straight onto it and compare it
    // with the current path plus "/".
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_data = m_root.path() + "/usr/share/lumetta/";
        ASSERT_TRUE(QDir().mkpath(m_data + "Images"));
        Write(m_data + "LumettaSettings.xml", kShipped);
        Write(m_data + "LumettaStrings.xml", "<Strings/>");
        Write(m_data + "Images/Logo.png", "png");
        ASSERT_TRUE(QDir().mkpath(m_root.path() + "/run"));
        // The variables are saved before any change; qgetenv gives a null array for an unset
        // variable, which TearDown uses to unset it again rather than set it to empty.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            m_saved.append({name, qgetenv(name)});
        }
        qputenv("HOME", (m_root.path() + "/home").toUtf8());
        // With both unset, the defaults under HOME (".config" and ".cache") are what
        // LocateUserFiles must pick, as the tests expect.
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_CACHE_HOME");
        // Points at the "run" folder made above, so the runtime folder exists and is chosen for
        // the scratch picture.
        qputenv("XDG_RUNTIME_DIR", (m_root.path() + "/run").toUtf8());
        // Saved because PrepareUserFiles changes the current folder to the data folder for an
        // installed program.
        m_current = QDir::currentPath();
    }

    void TearDown() override {
        QDir::setCurrent(m_current);
        for (const auto& [name, value] : m_saved) {
            // A null value means the variable was unset before SetUp; an empty but non-null value
            // is set back as empty.
            if (value.isNull()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

    // ASSERT_TRUE in a void helper returns only from the helper: the failure is recorded and the
    // test goes on.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file below the data folder with its content.
    QStringList DataFolderContent() const {
        QStringList content;
        // Hidden files and subfolders are included, so a file written anywhere below the data
        // folder changes the list.
        QDirIterator it(m_data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Contents go in as base64 so binary files compare exactly, and the list is sorted so
            // iteration order does not matter.
            content << path + "=" + QString::fromUtf8(Read(path).toBase64());
        }
        content.sort();
        return content;
    }

    QString Home() const { return m_root.path() + "/home"; }

    static constexpr const char* kShipped =
        "<VideoCapture><Settings><General><Logo>Images\\Logo.png</Logo></General>"
        "<Record_Video><Video_TargetPath></Video_TargetPath></Record_Video></Settings>"
        "</VideoCapture>";

    QTemporaryDir m_root;
    QString m_data;
    QString m_current;
    // The names are string literals, so the stored pointers stay valid until TearDown.
    QList<std::pair<const char*, QByteArray>> m_saved;
};

// With an empty data folder the files are bare names resolved against the current folder, and
// preparing succeeds without moving the current folder or creating the home folder.
TEST_F(UserFilesTest, FromTheBuildTreeEverythingStaysInTheCurrentFolder) {
    UserFiles files = LocateUserFiles(QString());
    EXPECT_EQ(files.dataFolder, QString());
    EXPECT_EQ(files.settingsFile, "LumettaSettings.xml");
    EXPECT_EQ(files.stringsFile, "LumettaStrings.xml");
    EXPECT_EQ(files.resultPicture, "result.png");
    EXPECT_TRUE(PrepareUserFiles(files));
    EXPECT_EQ(QDir::currentPath(), m_current);
    EXPECT_FALSE(QFileInfo::exists(Home())) << "nothing is made for the user";
}

TEST_F(UserFilesTest, InstalledProgramKeepsTheUsersFilesInItsXdgFolders) {
    const UserFiles files = LocateUserFiles(m_data);
    EXPECT_EQ(files.dataFolder, m_data);
    EXPECT_EQ(files.settingsFile, Home() + "/.config/lumetta/LumettaSettings.xml");
    EXPECT_EQ(files.stringsFile, m_data + "LumettaStrings.xml");
    EXPECT_EQ(files.resultPicture, m_root.path() + "/run/lumetta/result.png");

    // A set XDG_CONFIG_HOME replaces HOME/.config as the parent of the "lumetta" folder.
    qputenv("XDG_CONFIG_HOME", (m_root.path() + "/conf").toUtf8());
    EXPECT_EQ(LocateUserFiles(m_data).settingsFile,
              m_root.path() + "/conf/lumetta/LumettaSettings.xml");
    // Without a runtime folder the scratch picture goes to the cache.
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(LocateUserFiles(m_data).resultPicture, Home() + "/.cache/lumetta/result.png");
    // A runtime folder that does not exist counts as none, so the cache is used here too.
    qputenv("XDG_RUNTIME_DIR", (m_root.path() + "/no-such-folder").toUtf8());
    EXPECT_EQ(LocateUserFiles(m_data).resultPicture, Home() + "/.cache/lumetta/result.png");
}

// First start copies the shipped settings to the user's place byte for byte; a later start must
// not copy again over what the user changed.
TEST_F(UserFilesTest, FirstStartCopiesTheShippedSettingsAndLaterStartsKeepTheUsers) {
    const QStringList shipped = DataFolderContent();
    const UserFiles files = LocateUserFiles(m_data);
    ASSERT_TRUE(PrepareUserFiles(files));
    EXPECT_EQ(Read(files.settingsFile), QByteArray(kShipped));
    // The pictures are read by their relative names from the data folder.
    EXPECT_EQ(QDir::currentPath() + "/", m_data);
    EXPECT_TRUE(QFileInfo(QStringLiteral("Images/Logo.png")).isFile());
    // The folder of the scratch picture is made, even where it lies in the cache.
    EXPECT_TRUE(QFileInfo(QFileInfo(files.resultPicture).absolutePath()).isDir());
    // A settings file with a password must not be readable by others.
    EXPECT_EQ(QFileInfo(files.settingsFile).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());

    // The store writes to the user's copy only.
    CXmlStore settings;
    // The store loads the user's copy, the same path that PrepareUserFiles filled.
    ASSERT_TRUE(settings.Load(files.settingsFile));
    settings.BuildCache();
    settings.SetValue("VideoCapture\\Settings\\Record_Video", "Video_TargetPath",
                      "/home/me/Videos");
    // SetValue saves at once, so the user's file holds the new path without a Reload.
    EXPECT_TRUE(Read(files.settingsFile).contains("/home/me/Videos"));
    EXPECT_EQ(DataFolderContent(), shipped) << "nothing is written into the data folder";

    // The next start keeps what the user changed.
    ASSERT_TRUE(PrepareUserFiles(LocateUserFiles(m_data)));
    // The second PrepareUserFiles finds the user's file and leaves it, so the change survives.
    EXPECT_TRUE(Read(files.settingsFile).contains("/home/me/Videos"));
}

// A file stands where the config folder must be made, so the user's settings cannot be created:
// preparing fails, the store has no document to load, and nothing falls back to writing inside the
// data folder.
TEST_F(UserFilesTest, SettingsThatCannotBeMadeLeaveTheStoreEmptyAndTheDataFolderAlone) {
    const QStringList shipped = DataFolderContent();
    Write(m_root.path() + "/conf", "a file where the config folder should be");
    qputenv("XDG_CONFIG_HOME", (m_root.path() + "/conf").toUtf8());
    const UserFiles files = LocateUserFiles(m_data);
    EXPECT_FALSE(PrepareUserFiles(files));
    CXmlStore settings;
    EXPECT_FALSE(settings.Load(files.settingsFile));
    EXPECT_EQ(DataFolderContent(), shipped);
}

}  // namespace
}  // namespace lumetta
