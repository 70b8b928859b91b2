// Kills a process in the middle of repeated saves, many times over, and checks
// that the document on disk always parses and holds one of the written values.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
