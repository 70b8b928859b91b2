// Kills a process in the middle of repeated saves, many times over, and checks
// that the document on disk always parses and holds one of the written values.

#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <pugixml.hpp>
#include <random>
#include <set>
#include <string>

#include "StoreFixture.h"

namespace {

using SaveCrashTest = StoreFixture;

std::string ValueNumber(int i) {
    // Long values make every save take a while, so the kill lands inside one.
    return std::string(200000, static_cast<char>('a' + i % 26));
}

[[noreturn]] void SaveForever(const QString& path, int pipeOut) {
    CXmlStore store;
    if (!store.Load(path)) {
        _exit(2);
    }
    for (int i = 0;; ++i) {
        store.SetValue("VideoCapture\\Settings\\General", "Logo",
                       QString::fromStdString(ValueNumber(i)));
        const char saved = 1;
        if (write(pipeOut, &saved, 1) != 1) {
            _exit(3);
        }
    }
}

TEST_F(SaveCrashTest, DocumentIsOldOrNewAfterKillDuringSave) {
    const QString path = Write(
        "<VideoCapture><Settings><General><Logo>start</Logo></General></Settings>"
        "</VideoCapture>");
    std::set<std::string> written{"start"};
    for (int i = 0; i < 26; ++i) {
        written.insert(ValueNumber(i));
    }

    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(path, fds[1]);
        }
        close(fds[1]);
        // Let the child finish a few saves, then kill it while it is in the next.
        const int saves = 1 + static_cast<int>(random() % 4);
        char buffer;
        for (int i = 0; i < saves; ++i) {
            ASSERT_EQ(read(fds[0], &buffer, 1), 1);
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);

        pugi::xml_document document;
        const pugi::xml_parse_result parsed = document.load_file(path.toUtf8().constData());
        ASSERT_TRUE(parsed) << "round " << round << ": " << parsed.description();
        const std::string logo =
            document.child("VideoCapture").child("Settings").child("General").child_value("Logo");
        EXPECT_TRUE(written.count(logo)) << "round " << round;
    }
}

// Gives a file the modification time of an hour ago.
void AgeByAnHour(const QString& path) {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    const struct timeval times[2] = {{now.tv_sec - 3600, 0}, {now.tv_sec - 3600, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

TEST_F(SaveCrashTest, LoadingRemovesWhatKilledSavesLeftBehind) {
    const QString path = Write("<VideoCapture/>");
    struct Sibling {
        const char* name;
        bool old;
        bool removed;  // the rule each row pins
    } siblings[] = {
        {"store.xml.a1B2c3", true, true},  // a temporary file of ours, left long ago
        {"store.xml.ZZZZZZ", true, true},
        {"store.xml.q9w8e7", false, false},  // a save may be writing it right now
        {"store.xml.bak", true, false},      // not the temporary pattern
        {"store.xml.a1B2c3d", true, false},  // one letter too many
        {"store.xml.a1-2c3", true, false},   // not letters and digits only
        {"other.xml.a1B2c3", true, false},   // another document's
        {"store.xmlXa1B2c3", true, false},   // no dot
    };
    for (const Sibling& s : siblings) {
        Write("leftover", s.name);
        if (s.old) {
            AgeByAnHour(PathOf(s.name));
        }
    }
    // A folder of that name is not a file the store wrote.
    ASSERT_TRUE(QDir(dir.path()).mkdir("store.xml.Dir123"));
    AgeByAnHour(PathOf("store.xml.Dir123"));

    ASSERT_TRUE(store.Load(path));
    for (const Sibling& s : siblings) {
        EXPECT_EQ(!QFile::exists(PathOf(s.name)), s.removed) << s.name;
    }
    EXPECT_TRUE(QFileInfo(PathOf("store.xml.Dir123")).isDir());
    EXPECT_EQ(Read(), QByteArray("<VideoCapture/>"));  // the document itself stays
}

}  // namespace
