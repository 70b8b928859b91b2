// One launcher per user and configuration file, with real launcher processes.

#include <sys/stat.h>

#include <QLocalSocket>

#include "LauncherFixture.h"

namespace hearthdesk::test {
namespace {

using SingleInstance = LauncherFixture;

TEST_F(SingleInstance, ASecondStartForTheSameFileEnds) {
    QProcess* first = Start({});
    ASSERT_TRUE(WaitAnswering("Hearthdesk.xml", first));

    // Each of these names the default file, so it finds the running launcher
    // and ends without a window of its own.
    const QStringList seconds[] = {
        {},
        {"/c=Hearthdesk.xml"},
        {"-C=Hearthdesk.xml"},
        {"/config=x.xml"},
        {"c=x.xml"},
        {"/c=A.xml", "-c=Hearthdesk.xml"},
    };
    for (const QStringList& arguments : seconds) {
        EXPECT_EQ(WaitEnded(Start(arguments)), 0) << arguments.join(' ').toStdString();
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(Answers("Hearthdesk.xml"));
}

TEST_F(SingleInstance, ASecondStartWhileTheFirstStillLoadsEnds) {
    // The first launcher's configuration is a pipe, so it holds the name but
    // cannot finish starting until the test writes into the pipe.
    const QString slow = m_programFolder + "/Slow.xml";
    ASSERT_EQ(::mkfifo(QFile::encodeName(slow).constData(), 0600), 0);
    QProcess* first = Start({"/c=Slow.xml"});
    const QString name = InstanceMutexName("Slow.xml", sys::GetUserName());
    WaitFor([&] {
        return sys::NamedMutex(name).AlreadyExisted() || first->state() != QProcess::Running;
    });
    ASSERT_EQ(first->state(), QProcess::Running);
    // It listens already, so a second start can reach it while it loads.
    bool listening = false;
    WaitFor([&] {
        if (first->state() != QProcess::Running) {
            return true;
        }
        QLocalSocket socket;
        socket.connectToServer(ChannelOf("Slow.xml"));
        listening = socket.waitForConnected(kWaitMs);
        return listening;
    });
    ASSERT_TRUE(listening);

    QProcess* second = Start({"/c=Slow.xml"});
    QFile pipe(slow);
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
    pipe.write(
        "<HearthdeskConfiguration><Main><Label>Slow</Label></Main>"
        "</HearthdeskConfiguration>");
    pipe.close();
    EXPECT_EQ(WaitEnded(second), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(Answers("Slow.xml"));
}

TEST_F(SingleInstance, DifferentNamesRunSideBySide) {
    const struct {
        QStringList arguments;
        QString configFile;
    } launchers[] = {
        {{}, "Hearthdesk.xml"},
        {{"/c=A.xml"}, "A.xml"},
        {{"-c=B.xml"}, "B.xml"},
        {{"/c=hearthdesk.xml"}, "hearthdesk.xml"},  // another letter case, another name
    };
    std::vector<QProcess*> processes;
    for (const auto& launcher : launchers) {
        processes.push_back(Start(launcher.arguments));
        EXPECT_TRUE(WaitAnswering(launcher.configFile, processes.back()))
            << launcher.configFile.toStdString();
    }
    for (size_t i = 0; i < processes.size(); ++i) {
        EXPECT_EQ(processes[i]->state(), QProcess::Running)
            << launchers[i].configFile.toStdString();
        EXPECT_TRUE(Answers(launchers[i].configFile)) << launchers[i].configFile.toStdString();
    }
}

TEST_F(SingleInstance, AKilledLauncherDoesNotStopTheNextStart) {
    QProcess* killed = Start({"/c=A.xml"});
    ASSERT_TRUE(WaitAnswering("A.xml", killed));
    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    EXPECT_EQ(WaitEnded(killed), -1);
    // Its socket is still in the runtime folder, answering nobody.
    EXPECT_FALSE(Answers("A.xml", 300));

    QProcess* next = Start({"/c=A.xml"});
    EXPECT_TRUE(WaitAnswering("A.xml", next));
}

TEST_F(SingleInstance, AHolderThatDoesNotAnswerIsStartedBeside) {
    // This test holds the name itself but has no window to answer with.
    sys::NamedMutex silent(InstanceMutexName("B.xml", sys::GetUserName()));
    ASSERT_TRUE(silent.IsValid());
    // The start waits for an answer as long as it may, then starts beside.
    QProcess* launcher = Start({"/c=B.xml"}, 500);
    EXPECT_TRUE(WaitAnswering("B.xml", launcher));
}

}  // namespace
}  // namespace hearthdesk::test
