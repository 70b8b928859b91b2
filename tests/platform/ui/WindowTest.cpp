/*
 * Tests a Qt-based window layer that behaves like message-driven windows: posted and sent
 * messages, timers, modal runs, dragging of frameless windows, window regions, control ids and
 * commands, and the warnings that failures write. Most tests use RecordingWindow, which stores
 * each message its WindowProc gets along with the thread it ran on, and answers with twice the
 * wParam. A test can therefore check order, thread and return value together. Modal tests install
 * a hook with ui::SetModalHook that acts on the shown window while it runs modal. Each such test
 * clears the hook with an empty function so later tests see none. Worker threads post or send from
 * outside the window's thread, and WaitFor polls until the expected results arrive.
 */
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Log.h"
#include "platform/ui/Window.h"
#include "support/Warnings.h"
#include "support/qt/Wait.h"

namespace {

using testing_support::kWaitMs;
using testing_support::WaitFor;

// A window that records the messages and timer ticks it gets.
class RecordingWindow : public ui::Window {
public:
    using ui::Window::Window;

    // One entry per WindowProc call. The thread field lets tests check that a message from a
    // worker ran on the window's thread rather than the sender's.
    struct Received {
        ui::UINT message;
        ui::WPARAM wParam;
        ui::LPARAM lParam;
        QThread* thread;
    };
    std::vector<Received> received;
    std::vector<ui::UINT> ticks;

protected:
    // Tests rely on the doubled wParam to check sent messages: 21 comes back as 42, and the i-th
    // message of a worker comes back as 2*i.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        received.push_back({message, wParam, lParam, QThread::currentThread()});
        return static_cast<ui::LRESULT>(wParam * 2);
    }
    // Ids are appended in tick order, so tests count occurrences per id to see that each timer
    // fires.
    void OnTimer(ui::UINT id) override { ticks.push_back(id); }
};

// A single worker posts 500 numbered messages and then one WM_APP + 1 marker. The window must
// receive kCount + 1 messages with the marker last, and the numbered ones in posting order.
TEST(Messages, PostedFromAWorkerArriveOnTheWindowThreadInOrder) {
    RecordingWindow window;
    constexpr int kCount = 500;
    std::thread worker([&window] {
        for (int i = 0; i < kCount; ++i) {
            ui::PostMessage(&window, ui::WM_USER + 5, static_cast<ui::WPARAM>(i), 1);
        }
        ui::PostMessage(&window, ui::WM_APP + 1, 0, 0);
    });
    // Joining first means every post is queued before the wait starts, so WaitFor only has to let
    // the window's thread deliver them.
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return window.received.size() == kCount + 1; }));
    // The wParam equals the loop index, so any reordering of the posts shows up as a mismatch at
    // that index.
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(window.received[i].message, ui::WM_USER + 5);
        EXPECT_EQ(window.received[i].wParam, static_cast<ui::WPARAM>(i));
        EXPECT_EQ(window.received[i].thread, window.thread());
    }
    EXPECT_EQ(window.received.back().message, ui::WM_APP + 1);
}

// A send to a window on the current thread is delivered at once: the answer is already 42 and
// exactly one entry is recorded when SendMessage returns. A null target gives 0.
TEST(Messages, SendDeliversAtOnceAndReturnsTheResult) {
    RecordingWindow window;
    EXPECT_EQ(ui::SendMessage(&window, ui::WM_USER + 3, 21, 0), 42);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(ui::SendMessage(nullptr, ui::WM_USER), 0);
}

// A worker thread that sends `count` messages to a window, keeps the answers
// and then calls `finished`.
class SendingWorker {
public:
    // The worker thread starts in the constructor and runs the whole loop there. The answers are
    // pushed before finished() is called, so a caller that has seen finished may read them.
    SendingWorker(QObject* target, int count, std::function<void()> finished)
        : m_thread([this, target, count, finished] {
              // Numbering starts at 1, so the expected answers are 2, 4, … 2*count, as checked in
              // the test below.
              for (int i = 1; i <= count; ++i) {
                  answers.push_back(
                      ui::SendMessage(target, ui::WM_USER + 7, static_cast<ui::WPARAM>(i), 0));
              }
              finished();
          }) {}
    // Joining here makes the destruction of the workers vector wait for every thread to end.
    ~SendingWorker() { m_thread.join(); }

    std::vector<ui::LRESULT> answers;  // read once finished

private:
    std::thread m_thread;
};

// Two workers each send 50 messages to one window. Each send must run on the window's thread and
// return its own doubled wParam, both from the window's main loop and from inside a nested modal
// loop.
TEST(Messages, SentFromWorkersRunOnTheWindowThreadAndAnswer) {
    constexpr int kCount = 50;
    constexpr int kWorkers = 2;
    // Where the window's thread is while the workers send: in its main loop,
    // or in the nested loop of a modal window it shows meanwhile.
    for (const bool modal : {false, true}) {
        RecordingWindow window;
        RecordingWindow dialog;
        // Atomic because each worker calls its finished callback on its own thread.
        std::atomic<int> finished = 0;
        std::vector<std::unique_ptr<SendingWorker>> workers;
        auto start = [&] {
            for (int w = 0; w < kWorkers; ++w) {
                workers.push_back(std::make_unique<SendingWorker>(&window, kCount, [&] {
                    // Only the last worker to finish ends the dialog, and only in the modal case.
                    // The call is queued to the dialog's thread because this callback runs on a
                    // worker thread. By then all 100 sends have been answered.
                    if (++finished == kWorkers && modal) {
                        QMetaObject::invokeMethod(
                            &dialog, [&dialog] { dialog.EndDialog(ui::IDOK); },
                            Qt::QueuedConnection);
                    }
                }));
            }
        };
        // In the modal case the workers start from the hook, so every send arrives while the
        // nested loop runs. If that loop did not serve the sends, the workers would block,
        // finished would never reach kWorkers, and the dialog would never end.
        if (modal) {
            ui::SetModalHook([&](ui::Window&) { start(); });
            EXPECT_EQ(dialog.RunModal(), ui::IDOK);
            // The empty hook is restored so later tests run modal windows without it.
            ui::SetModalHook({});
        } else {
            start();
            EXPECT_TRUE(WaitFor([&] { return finished == kWorkers; }));
        }
        ASSERT_EQ(finished, kWorkers) << "modal " << modal;
        // 2 workers × 50 messages, so 100 entries.
        ASSERT_EQ(window.received.size(), static_cast<size_t>(kWorkers * kCount));
        for (const auto& received : window.received) {
            EXPECT_EQ(received.thread, window.thread());
        }
        for (const auto& worker : workers) {
            ASSERT_EQ(worker->answers.size(), static_cast<size_t>(kCount));
            for (int i = 0; i < kCount; ++i) {
                EXPECT_EQ(worker->answers[i], 2 * (i + 1)) << "modal " << modal;
            }
        }
    }
}

// The event dispatcher of a thread that runs no event loop: it only tells
// when something has been posted to one of the thread's objects.
class PostedNotice : public QAbstractEventDispatcher {
public:
    // Waits up to the given time for wakeUp to set the flag, and returns whether it was set. The
    // flag is never cleared, so once a post has arrived every later call returns true at once.
    bool WaitForPost(int milliseconds) {
        std::unique_lock lock(m_lock);
        return m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                               [this] { return m_bPosted; });
    }

    // Qt calls wakeUp when an event is posted to an object of the thread. Setting the flag under
    // the lock before notifying means a waiter that has just checked the flag cannot miss the
    // wake.
    void wakeUp() override {
        {
            std::lock_guard lock(m_lock);
            m_bPosted = true;
        }
        m_wake.notify_all();
    }
    // The remaining overrides do nothing because the thread never runs an event loop. Events
    // posted to its objects are never processed, so a sent message stays pending until its
    // receiver is deleted.
    bool processEvents(QEventLoop::ProcessEventsFlags) override { return false; }
    void registerSocketNotifier(QSocketNotifier*) override {}
    void unregisterSocketNotifier(QSocketNotifier*) override {}
    void registerTimer(int, qint64, Qt::TimerType, QObject*) override {}
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject*) override { return false; }
    QList<TimerInfo> registeredTimers(QObject*) const override { return {}; }
    int remainingTime(int) override { return -1; }
    void interrupt() override {}

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bPosted = false;
};

// Stands for a window: answers every message with 7.
class Receiver : public QObject {
protected:
    // If the message were ever delivered, the sender would get 7. The test expects 0, which shows
    // the worker was released without the message being handled.
    bool event(QEvent* e) override {
        if (e->type() == ui::MessageEvent::EventType()) {
            static_cast<ui::MessageEvent*>(e)->result = 7;
            return true;
        }
        return QObject::event(e);
    }
};

TEST(Messages, AWindowDestroyedWhileAWorkerWaitsReleasesTheWorker) {
    // The window's thread is busy elsewhere when the message is sent; it
    // destroys the window as soon as the message is waiting for it.
    auto* notice = new PostedNotice;  // owned by the thread
    // The receiver is moved to the owner thread before that thread starts. A SendMessage from
    // another thread must then cross threads and wait.
    auto* receiver = new Receiver;
    bool posted = false;
    // The owner thread waits for the post to land and then deletes the receiver while the message
    // is still queued for it.
    std::unique_ptr<QThread> owner(QThread::create([&] {
        posted = notice->WaitForPost(kWaitMs);
        delete receiver;
    }));
    // Installed before start so that the thread uses PostedNotice as its dispatcher.
    owner->setEventDispatcher(notice);
    receiver->moveToThread(owner.get());
    owner->start();

    // The promise is shared with the worker so it stays alive even if the worker is detached below
    // and outlives the test.
    auto answer = std::make_shared<std::promise<ui::LRESULT>>();
    std::future<ui::LRESULT> answered = answer->get_future();
    std::thread worker([answer, receiver] {
        answer->set_value(ui::SendMessage(receiver, ui::WM_USER + 9, 1, 2));
    });
    // The window's thread gives up waiting after kWaitMs, so this returns.
    ASSERT_TRUE(owner->wait(QDeadlineTimer(2 * kWaitMs)));
    EXPECT_TRUE(posted);
    // A worker still blocked after kWaitMs is detached so the test can report a failure instead of
    // hanging in join.
    if (answered.wait_for(std::chrono::milliseconds(kWaitMs)) != std::future_status::ready) {
        worker.detach();
        FAIL() << "the worker still waits for a destroyed window";
    }
    worker.join();
    // 0 rather than the Receiver's 7: the send returned without the message having been handled.
    EXPECT_EQ(answered.get(), 0);
}

// Two 5 ms timers are told apart by id, and each must tick at least twice. Killing 200 succeeds
// once and then returns false because the timer is gone. Timer 111 keeps running.
TEST(Timers, TickByIdUntilKilled) {
    RecordingWindow window;
    window.SetTimer(200, 5);
    window.SetTimer(111, 5);
    ASSERT_TRUE(WaitFor([&] {
        return std::count(window.ticks.begin(), window.ticks.end(), 200u) >= 2 &&
               std::count(window.ticks.begin(), window.ticks.end(), 111u) >= 2;
    }));
    EXPECT_TRUE(window.KillTimer(200));
    EXPECT_FALSE(window.KillTimer(200));
    EXPECT_FALSE(window.HasTimer(200));
    EXPECT_TRUE(window.HasTimer(111));
}

// The code given to EndDialog comes back unchanged from RunModal, as with 1 and 1201. Closing the
// window without EndDialog gives IDCANCEL.
TEST(Modal, RunsUntilEndDialogOrClose) {
    struct Case {
        bool close;
        int code;
        int expected;
    };
    const Case cases[] = {{false, 1, 1}, {false, 1201, 1201}, {true, 0, ui::IDCANCEL}};
    for (const Case& c : cases) {
        RecordingWindow window;
        bool wasModal = false;
        ui::SetModalHook([&](ui::Window& shown) {
            // Checked inside the hook because by the time RunModal returns, the window is hidden
            // and no longer running modal.
            wasModal = shown.isModal() && shown.isVisible() && shown.IsRunningModal();
            if (c.close) {
                shown.close();
            } else {
                shown.EndDialog(c.code);
            }
        });
        EXPECT_EQ(window.RunModal(), c.expected);
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.IsRunningModal());
    }
    ui::SetModalHook({});
}

// A window that ends its run with a code of its own when it is closed.
class ClosingWindow : public ui::Window {
protected:
    // The code is set before the close is accepted. Closing during a run then yields IDOK instead
    // of the IDCANCEL a plain close gives.
    void closeEvent(QCloseEvent* event) override {
        EndDialog(ui::IDOK);
        event->accept();
    }
};

TEST(Modal, AWindowEndingItselfWhenClosedKeepsItsCode) {
    ClosingWindow window;
    ui::SetModalHook([](ui::Window& shown) { shown.close(); });
    EXPECT_EQ(window.RunModal(), ui::IDOK);
    EXPECT_EQ(window.ModalResult(), ui::IDOK);
    ui::SetModalHook({});
    // Closed outside a run, it records the code all the same.
    ClosingWindow shown;
    shown.show();
    // ModalResult is 0 for a window that has only been shown. The close then records IDOK through
    // closeEvent even though no run is active.
    EXPECT_EQ(shown.ModalResult(), 0);
    shown.close();
    EXPECT_EQ(shown.ModalResult(), ui::IDOK);
}

TEST(Modal, AnOwnerHiddenDuringANestedRunKeepsRunning) {
    RecordingWindow owner;
    int nested = 0;
    // The hook runs for both windows. For the owner, it hides the owner and runs a nested review
    // window, which its own pass through the hook ends with 3. It then shows the owner again and
    // ends it with 7. The owner's run must survive being hidden, so it returns 7 and not a cancel.
    ui::SetModalHook([&](ui::Window& shown) {
        if (&shown == &owner) {
            owner.hide();  // the capture window hides while the review window runs
            RecordingWindow review;
            nested = review.RunModal();
            owner.show();
            owner.EndDialog(7);
        } else {
            shown.EndDialog(3);
        }
    });
    EXPECT_EQ(owner.RunModal(), 7);
    EXPECT_EQ(nested, 3);
    ui::SetModalHook({});
}

TEST(Drag, FramelessWindowMovesWhereTheWindowAllowsIt) {
    enum class Mode { Everywhere, Band, HitTest, None };
    struct Case {
        Mode mode;
        QPoint press;
        bool onChild;
        bool moves;
    };
    const Case cases[] = {
        {Mode::Everywhere, QPoint(150, 150), false, true},
        {Mode::Band, QPoint(100, 20), false, true},
        {Mode::Band, QPoint(100, 100), false, false},
        {Mode::None, QPoint(100, 20), false, false},
        {Mode::Everywhere, QPoint(15, 15), true, false},  // a button keeps its press
        // A drawn title band whose right end holds buttons of its own: only
        // the points the window's hit test names drag.
        {Mode::HitTest, QPoint(100, 20), false, true},
        {Mode::HitTest, QPoint(280, 20), false, false},
        {Mode::HitTest, QPoint(100, 100), false, false},
    };
    for (const Case& c : cases) {
        // The window is 300×200 at (100, 100), and the button covers (5, 5)–(35, 35) inside it.
        // The band case uses the top 40 pixels, so (100, 20) drags and (100, 100) does not. The
        // hit-test lambda accepts y < 40 and x < 260, so (280, 20) falls on the right end and does
        // not drag.
        RecordingWindow window(nullptr, Qt::FramelessWindowHint);
        window.setGeometry(100, 100, 300, 200);
        auto* button = new QPushButton(&window);
        button->setGeometry(5, 5, 30, 30);
        if (c.mode == Mode::Everywhere) {
            window.SetDragEverywhere();
        } else if (c.mode == Mode::Band) {
            window.SetDragBand(QRect(0, 0, 300, 40));
        } else if (c.mode == Mode::HitTest) {
            window.SetDragHitTest([](QPoint point) { return point.y() < 40 && point.x() < 260; });
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
        const QPoint start = window.pos();
        QWidget* target = c.onChild ? static_cast<QWidget*>(button) : &window;
        // On the button, the press is at (10, 10) in button coordinates, which is (15, 15) in the
        // window. The button takes the press, so the window stays put.
        const QPoint at = c.onChild ? QPoint(10, 10) : c.press;
        // The cursor moves by (40, 25) from the press, so a window that drags must end up exactly
        // that far from its start.
        const QPoint end = target->mapToGlobal(at + QPoint(40, 25));  // where the cursor goes
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        // The move carries LeftButton in its buttons, so it reads as a motion with the button
        // held. Its global position is the end point computed above.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(40, 25)), QPointF(end),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        // The release point is mapped back from the global end point, which is the spot under the
        // cursor after any move of the window.
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(end));
        EXPECT_EQ(window.pos() != start, c.moves)
            << static_cast<int>(c.mode) << " at " << c.press.x() << "," << c.press.y();
        if (c.moves) {
            EXPECT_EQ(window.pos(), start + QPoint(40, 25));
        }
    }
}

TEST(Regions, ShapesTheWindow) {
    RecordingWindow window;
    window.resize(100, 80);
    // The region becomes the window's mask, and an empty region clears the mask.
    window.SetWindowRegion(QRegion(0, 0, 50, 50));
    EXPECT_EQ(window.mask(), QRegion(0, 0, 50, 50));
    window.SetWindowRegion(QRegion());
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST(Controls, IdsPlacesAndCommands) {
    RecordingWindow window;
    auto* button = new QPushButton(&window);
    // The id and the dialog-unit rectangle (300, 68, 123, 18) are given together. The id is then
    // found by ControlId and by GetDlgItem on the parent, and the geometry equals DluRect of the
    // same four numbers. An unknown id gives null.
    ui::PlaceControl(button, 1002, 300, 68, 123, 18);
    EXPECT_EQ(ui::ControlId(button), 1002);
    EXPECT_EQ(ui::GetDlgItem(&window, 1002), button);
    EXPECT_EQ(ui::GetDlgItem(&window, 1003), nullptr);
    EXPECT_EQ(button->geometry(), ui::DluRect(300, 68, 123, 18));

    // The command reaches the parent window synchronously, with one message recorded when the call
    // returns. The wParam packs the id in its low word and the notification in its high word, and
    // the lParam is the control itself.
    ui::SendCommand(button, ui::BN_CLICKED);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].message, ui::WM_COMMAND);
    EXPECT_EQ(ui::LOWORD(window.received[0].wParam), 1002u);
    EXPECT_EQ(ui::HIWORD(window.received[0].wParam), ui::BN_CLICKED);
    EXPECT_EQ(window.received[0].lParam, reinterpret_cast<ui::LPARAM>(button));
}

TEST(Diagnostics, FailuresWarnNamingTheWindowOrMessage) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcUi().isWarningEnabled());
    EXPECT_FALSE(lcUi().isDebugEnabled());

    testing_support::CategoryWarnings warnings("platform.ui");
    // A post to no window fails and warns with the message number in hex: WM_USER + 5 shows as
    // 0x0405.
    EXPECT_FALSE(ui::PostMessage(nullptr, ui::WM_USER + 5));
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains(QStringLiteral("message 0x0405"))) << text.toStdString();

    QPushButton orphan;
    // The button has an id but no parent window, so the command goes nowhere. SendCommand returns
    // 0 and the warning names the control's id.
    ui::SetControlId(&orphan, 1002);
    EXPECT_EQ(ui::SendCommand(&orphan, ui::BN_CLICKED), 0);
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(QStringLiteral("control 1002"))) << text.toStdString();

    // A window asked to run modal while it already does names itself.
    RecordingWindow window;
    window.setWindowTitle(QStringLiteral("Take a Picture"));
    int nested = 0;
    // The hook calls RunModal again on the window that is already running. That nested call
    // returns -1 at once and warns with the window's title, and the outer run still ends with
    // IDOK.
    ui::SetModalHook([&](ui::Window& shown) {
        nested = shown.RunModal();
        shown.EndDialog(ui::IDOK);
    });
    EXPECT_EQ(window.RunModal(), ui::IDOK);
    ui::SetModalHook({});
    EXPECT_EQ(nested, -1);
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(QStringLiteral("window \"Take a Picture\""))) << text.toStdString();

    ui::PostMessage(&window, ui::WM_USER + 5);
    EXPECT_TRUE(warnings.TakeText().isEmpty());  // success says nothing
}

}  // namespace
