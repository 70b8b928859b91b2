#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "platform/sys/InstanceChannel.h"
#include "support/qt/Wait.h"

namespace sys {
namespace {

const QString kProbe = QStringLiteral("UWM_TEST_PROBE-{1}");

using testing_support::kWaitMs;

// Runs work on a thread of its own, the way another program would talk to
// the listener, while this thread's event loop serves the listener.
template <typename Result>
Result FromOtherThread(std::function<Result()> work) {
    Result result{};
    std::atomic<bool> finished = false;
    std::thread thread([&] {
        result = work();
        finished = true;
    });
    // The work's own waits are bounded, so the thread ends even when this
    // gives up first.
    testing_support::WaitFor([&] { return finished.load(); });
    thread.join();
    return result;
}

class InstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("channel.sock");
        // As the program that listens does before it listens.
        ui::RegisterWindowMessage(kProbe);
    }

    QTemporaryDir m_dir;
    QString m_path;
    int m_probes = 0;
    int m_activations = 0;
};

TEST_F(InstanceChannelTest, AnsweredProbeThenActivation) {
    const struct {
        const char* name;
        bool answersWithId;
        bool found;
    } cases[] = {{"answers", true, true}, {"answers something else", false, false}};
    for (const auto& c : cases) {
        m_activations = 0;
        InstanceListener listener(
            [&](ui::UINT message) -> ui::LRESULT {
                ++m_probes;
                return c.answersWithId && message == ui::RegisterWindowMessage(kProbe) ? message
                                                                                       : 1;
            },
            [&] { ++m_activations; });
        ASSERT_TRUE(listener.Listen(m_path));
        const auto [found, activated] = FromOtherThread<std::pair<bool, bool>>([&] {
            RunningInstance running;
            const bool probe = running.Probe(m_path, kProbe, kWaitMs);
            return std::pair{probe, probe && running.Activate(kWaitMs)};
        });
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(activated, c.found) << c.name;
        EXPECT_EQ(m_activations, c.found ? 1 : 0) << c.name;
    }
    EXPECT_EQ(m_probes, 2);
}

TEST_F(InstanceChannelTest, NamesFromCallersAreNeitherAnsweredNorKept) {
    // A caller sending thousands of different names must not grow the
    // listener's table of names, and a name the program never registered is
    // not its own, whatever its handler would say.
    int handled = 0;
    InstanceListener listener(
        [&](ui::UINT message) {
            ++handled;
            return ui::LRESULT(message);
        },
        [] {});
    ASSERT_TRUE(listener.Listen(m_path));
    const QByteArray answers = FromOtherThread<QByteArray>([&] {
        QLocalSocket socket;
        socket.connectToServer(m_path);
        if (!socket.waitForConnected(kWaitMs)) {
            return QByteArray();
        }
        QByteArray lines;
        for (int i = 0; i < 2000; ++i) {
            lines += "UWM_CALLER_" + QByteArray::number(i) + '\n';
        }
        socket.write(lines);
        QByteArray received;
        while (received.count('\n') < 2000 && socket.waitForReadyRead(kWaitMs)) {
            received += socket.readAll();
        }
        return received;
    });
    EXPECT_EQ(answers, QByteArray("0\n").repeated(2000));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(ui::FindWindowMessage("UWM_CALLER_0"), 0u);
    EXPECT_EQ(ui::FindWindowMessage("UWM_CALLER_1999"), 0u);
    EXPECT_NE(ui::FindWindowMessage(kProbe), 0u);
}

TEST_F(InstanceChannelTest, NobodyListening) {
    // Neither a missing socket nor a file left behind answers, however often
    // the probe tries within its wait.
    EXPECT_FALSE(RunningInstance().Probe(m_path, kProbe, 300));
    QFile stale(m_path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_FALSE(RunningInstance().Probe(m_path, kProbe, 300));
    // A new listener takes the place of what was left behind.
    InstanceListener listener([](ui::UINT message) { return ui::LRESULT(message); }, [] {});
    EXPECT_TRUE(listener.Listen(m_path));
}

TEST_F(InstanceChannelTest, AProbeWaitsForAListenerThatComesLate) {
    // A program that has just taken the name may not listen yet when a second
    // start probes; the probe keeps trying for its whole wait.
    InstanceListener listener([](ui::UINT message) { return ui::LRESULT(message); }, [] {});
    QTimer::singleShot(200, [&] { listener.Listen(m_path); });
    EXPECT_TRUE(
        FromOtherThread<bool>([&] { return RunningInstance().Probe(m_path, kProbe, kWaitMs); }));
}

TEST_F(InstanceChannelTest, ALongLineIsDroppedAndTheNextCallerServed) {
    InstanceListener listener([](ui::UINT message) { return ui::LRESULT(message); }, [] {});
    ASSERT_TRUE(listener.Listen(m_path));
    const bool dropped = FromOtherThread<bool>([&] {
        QLocalSocket socket;
        socket.connectToServer(m_path);
        if (!socket.waitForConnected(kWaitMs)) {
            return false;
        }
        socket.write(QByteArray(100000, 'x'));
        socket.flush();
        while (socket.state() == QLocalSocket::ConnectedState) {
            socket.waitForDisconnected(kWaitMs);
        }
        return true;
    });
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(
        FromOtherThread<bool>([&] { return RunningInstance().Probe(m_path, kProbe, kWaitMs); }));
}

}  // namespace
}  // namespace sys
