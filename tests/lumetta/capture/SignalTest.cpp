/*
 * Starts the record child program with virtual devices set through LUMETTA_VIRTUAL_DEVICES and an
 * offscreen Qt platform. The test waits for it to print "recording" and for data to reach the
 * file, then sends SIGTERM or SIGINT. The process must still die by the signal, while its handlers
 * leave a readable file with video, sound and some length.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <QTemporaryDir>

#include "platform/dshow/MediaCheck.h"
#include "platform/dshow/VirtualDeviceFixture.h"

using testing_support::Discover;
using testing_support::MediaSummary;
using testing_support::WaitFor;

namespace {

TEST(SignalTest, TerminationSignalsFinishTheRecording) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        int signal;
        int code;
        const char* name;
        const char* video;
    };
    const Case cases[] = {
        {SIGTERM, 0, "term.avi", "image/jpeg"},
        {SIGINT, 2, "int.wmv", "video/x-wmv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromUtf8(c.name));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LUMETTA_VIRTUAL_DEVICES"),
                           QStringLiteral("video|Cam|cam#1|160x120;audio|Mic|pulse#mic"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        // RECORD_CHILD is a macro holding the child program's path. The file and the format code
        // are passed as its two arguments.
        child.start(QStringLiteral(RECORD_CHILD), {file, QString::number(c.code)});
        ASSERT_TRUE(child.waitForStarted(testing_support::kWaitMs));
        // The wait also ends if the child exits early, so the next assertion reports the exit
        // instead of a timeout.
        ASSERT_TRUE(WaitFor([&] {
            return child.state() != QProcess::Running ||
                   child.readAllStandardOutput().contains("recording");
        }));
        ASSERT_EQ(child.state(), QProcess::Running);
        // Some data on disk before the signal (a killed writer would leave a
        // file with no readable frame, or none at all).
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(file).size() > 100000; }));
        ::kill(static_cast<pid_t>(child.processId()), c.signal);
        ASSERT_TRUE(child.waitForFinished(testing_support::kWaitMs));
        // The process still ends by the signal, as without the handler.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        const MediaSummary summary = Discover(file);
        ASSERT_TRUE(summary.readable);
        EXPECT_EQ(summary.video, QString::fromUtf8(c.video));
        EXPECT_FALSE(summary.audio.isEmpty());
        EXPECT_GT(summary.seconds, 0.3);
        EXPECT_GT(summary.videoFrames, 0);
    }
}

}  // namespace
