/*
 * Drives StartBurstWorker with jobs built as the capture window builds them, against a virtual
 * 640x480 camera. BurstReceiver plays the window: it takes the worker's posted messages on the UI
 * thread and looks up progress texts and picture paths in the shared BurstResults by the index in
 * lParam. The job's wait hook records delays instead of sleeping, so the timings can be compared
 * exactly. Run starts the thread, waits for the done message, joins, and flushes pending events to
 * confirm that done came last. SetUp silences sound output through an environment variable, and
 * TearDown restores it.
 */
#include "lumetta/capture_window/BurstWorker.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <mutex>
#include <vector>

#include "lumetta/capture/CaptureFixture.h"
#include "lumetta/capture_window/CaptureFiles.h"
#include "lumetta/capture_window/CaptureModes.h"
#include "platform/dshow/Sound.h"
#include "support/qt/Files.h"

using testing_support::Camera;
using testing_support::WaitFor;

namespace {

// The shutter sound comes from the data folder; SetUp sends output to "none", so playing it makes
// no noise.
const QString kShutter = QStringLiteral(LUMETTA_DATA_DIR "/Images/camera-click-1.wav");

// Stands for the capture window: takes the burst's messages on the UI thread
// and reads what they point at.
class BurstReceiver : public QObject {
public:
    // Shared with each job, so the worker's stored texts and paths stay readable here after the
    // thread ends.
    std::shared_ptr<BurstResults> results = std::make_shared<BurstResults>();
    QStringList progress;
    QStringList pictures;
    int done = -1;  // lParam of UWM_BURST_DONE
    bool afterDone = false;

protected:
    bool event(QEvent* e) override {
        if (e->type() != ui::MessageEvent::EventType()) {
            return QObject::event(e);
        }
        const auto* m = static_cast<ui::MessageEvent*>(e);
        // Evaluated before this message is handled, so the done message itself does not set
        // afterDone; only a message arriving after done does.
        afterDone = afterDone || done != -1;
        if (m->message == UWM_BURST_PROGRESS) {
            progress << results->Progress(static_cast<int>(m->lParam));
        } else if (m->message == UWM_BURST_PICTURE) {
            pictures << results->Picture(static_cast<int>(m->lParam));
        } else if (m->message == UWM_BURST_DONE && m->wParam == 0) {
            done = static_cast<int>(m->lParam);
        }
        // Every message event is consumed, including ones the receiver does not handle.
        return true;
    }
};

class BurstWorkerTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        // The old value is kept so TearDown can restore it. isNull tells an unset variable apart
        // from an empty one.
        m_savedOutput = qgetenv("LUMETTA_SOUND_OUTPUT");
        qputenv("LUMETTA_SOUND_OUTPUT", "none");
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override {
        // Stops and releases the engine before the fixture's own teardown, so no preview outlives
        // the test.
        capture.StopVideoPreview();
        capture.ReleaseInterfaces();
        m_savedOutput.isNull() ? qunsetenv("LUMETTA_SOUND_OUTPUT")
                               : qputenv("LUMETTA_SOUND_OUTPUT", m_savedOutput);
        CaptureTest::TearDown();
    }

    void StartCamera() {
        AddVirtualDevice(Camera("Cam", "cam0", {{640, 480}}));
        ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 640, 480));
        // Waits for a first frame so the burst has a picture available to take.
        ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 1; }));
    }

    // A job as the window makes it, with the waits recorded instead of slept.
    BurstJob Job(int count, int delayMs) {
        BurstJob job;
        job.window = &receiver;
        job.engine = &capture;
        job.count = count;
        job.delayMs = delayMs;
        // The first name is the next free burst name in the folder, so a folder that ends at 0041
        // starts the burst at 0042.
        job.firstName = NextFreeCaptureName(CAPTURE_BURST, folder);
        job.burstText = QStringLiteral("Burst");
        job.shutterSound = kShutter;
        job.burstRunning = &burstRunning;
        job.previewOn = &previewOn;
        job.results = receiver.results;
        job.wait = [this](int ms) {
            // The lock is needed because the hook runs on the burst thread while the vector
            // belongs to the test.
            std::lock_guard lock(m_lock);
            waits.push_back(ms);
        };
        return job;
    }

    // Runs the burst on its own thread and waits for its end on this one.
    void Run(BurstJob job) {
        std::thread thread;
        ASSERT_TRUE(StartBurstWorker(std::move(job), thread));
        // The thread is joined only after done arrives, and processEvents then delivers anything
        // posted after it.
        ASSERT_TRUE(WaitFor([&] { return receiver.done != -1; }));
        thread.join();
        QCoreApplication::processEvents();
        EXPECT_FALSE(receiver.afterDone);  // the end is the last message
        EXPECT_FALSE(burstRunning.load());
    }

    QStringList Names(const QStringList& paths) const {
        QStringList names;
        for (const QString& path : paths) {
            names << QFileInfo(path).fileName();
        }
        return names;
    }
    QStringList FilesInFolder() const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir root;
    // Declared after root, so root is constructed first and its path exists when the folder name
    // is derived from it.
    QString folder = PictureFolder(root.path());
    BurstReceiver receiver;
    std::atomic<bool> burstRunning{false};
    std::atomic<bool> previewOn{true};
    std::mutex m_lock;
    std::vector<int> waits;
    QByteArray m_savedOutput;
};

// Builds the expected progress texts. For example, Progress(5, 2) gives "Burst ...  [ 1/5 ]" and
// "Burst ...  [ 2/5 ]".
QStringList Progress(int count, int upTo) {
    QStringList texts;
    for (int n = 1; n <= upTo; ++n) {
        texts << QStringLiteral("Burst ...  [ %1/%2 ]").arg(n).arg(count);
    }
    return texts;
}

// Builds the expected file names with four zero-padded digits. For example, Pictures(41, 1) ends
// in _0041.jpg.
QStringList Pictures(int first, int count) {
    QStringList names;
    for (int n = first; n < first + count; ++n) {
        names << QStringLiteral("OrlaWebcamPicture_%1.jpg").arg(n, 4, 10, QChar(u'0'));
    }
    return names;
}

// One wait follows each picture except the last, so five pictures give four waits. A zero delay
// still calls wait(0). A count below one takes a single picture out of 1. A negative delay is
// waited as 0.
TEST_F(BurstWorkerTest, TakesTheCountWithTheDelayBetweenPicturesAndNoneAfterTheLast) {
    struct Case {
        const char* rule;
        int count, delaySeconds;
        int lastPresent;  // number of a picture already in the folder, -1 for none
        int taken;        // pictures expected
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"five pictures two seconds apart", 5, 2, -1, 5, {2000, 2000, 2000, 2000}},
        {"a folder that ends at 0041 goes on at 0042", 3, 1, 41, 3, {1000, 1000}},
        {"no delay still goes through the wait", 2, 0, -1, 2, {0}},
        {"a count below one takes one picture", 0, 1, -1, 1, {}},
        {"a negative delay waits nothing", 2, -3, -1, 2, {0}},
    };
    StartCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.lastPresent >= 0) {
            testing_support::WriteFile(folder + u'/' + Pictures(c.lastPresent, 1)[0], "old");
        }
        receiver.results = std::make_shared<BurstResults>();
        receiver.progress.clear();
        receiver.pictures.clear();
        receiver.done = -1;
        waits.clear();

        // Seconds become milliseconds here. A -3 second delay is passed as -3000 and is expected
        // to show up as a wait of 0.
        Run(Job(c.count, c.delaySeconds * 1000));
        const int first = c.lastPresent + 1;
        EXPECT_EQ(receiver.done, 1);
        EXPECT_EQ(receiver.progress, Progress(std::max(c.count, 1), c.taken));
        EXPECT_EQ(Names(receiver.pictures), Pictures(first, c.taken));
        EXPECT_EQ(receiver.results->Pictures(), receiver.pictures);
        EXPECT_EQ(waits, c.waits);
        for (const QString& path : receiver.pictures) {
            QImageReader reader(path);
            EXPECT_EQ(reader.format(), "jpeg") << path.toStdString();
            // Saved pictures are expected at 1280x960, twice the camera's 640x480.
            EXPECT_EQ(reader.size(), QSize(1280, 960)) << path.toStdString();
        }
    }
}

TEST_F(BurstWorkerTest, TheShutterSoundEndsBeforeEachFrameIsSaved) {
    StartCamera();
    BurstJob job = Job(3, 0);
    struct Shutter {
        bool played;
        bool fileBefore, fileAfter;
        QDateTime ended;
    };
    std::vector<Shutter> shutters;
    QString next = job.firstName;
    // Replaces the shutter hook. next tracks which file the current shot should produce, so each
    // call can check that the file does not exist before or just after the sound.
    job.playShutter = [&](const QString& sound) {
        // Runs on the burst thread; the test reads it after the end.
        Shutter s;
        s.fileBefore = QFileInfo::exists(next);
        s.played = dshow::PlaySound(sound, true);
        s.ended = QDateTime::currentDateTimeUtc();
        s.fileAfter = QFileInfo::exists(next);
        shutters.push_back(s);
        next = NextCaptureFileName(next);
    };
    Run(std::move(job));

    ASSERT_EQ(receiver.pictures.size(), 3);
    ASSERT_EQ(shutters.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(shutters[i].played);  // the whole sound, into the silent output
        EXPECT_FALSE(shutters[i].fileBefore);
        EXPECT_FALSE(shutters[i].fileAfter);
        // Each file must be written no earlier than its sound ended, allowing one millisecond
        // because file times drop fractions of a millisecond.
        EXPECT_GE(QFileInfo(receiver.pictures[i]).lastModified().toUTC().toMSecsSinceEpoch(),
                  shutters[i].ended.toMSecsSinceEpoch() - 1);  // file times keep whole ms
    }
}

TEST_F(BurstWorkerTest, ClearingTheBurstFlagEndsItAfterTheCurrentPicture) {
    StartCamera();
    BurstJob job = Job(9, 1);
    // Clearing the flag during the second wait stops the burst after two pictures out of nine. The
    // burst still ends normally, with done set to 1.
    job.wait = [this](int ms) {
        waits.push_back(ms);
        if (waits.size() == 2) {
            burstRunning.store(false);  // as a camera removal does meanwhile
        }
    };
    Run(std::move(job));
    EXPECT_EQ(receiver.done, 1);  // the review opens on what was taken
    EXPECT_EQ(Names(receiver.pictures), Pictures(0, 2));
    EXPECT_EQ(FilesInFolder(), Pictures(0, 2));
}

// A folder blocks the second name, so the first save succeeds and the second fails. Progress for
// shot two was already posted, one wait happened, and done carries 0.
TEST_F(BurstWorkerTest, AFailedSaveAbandonsTheBurst) {
    StartCamera();
    BurstJob job = Job(4, 1000);
    // The second name is taken by a folder, so its save fails.
    ASSERT_TRUE(QDir(folder).mkdir(Pictures(1, 1)[0]));
    Run(std::move(job));
    EXPECT_EQ(receiver.done, 0);
    EXPECT_EQ(receiver.progress, Progress(4, 2));
    EXPECT_EQ(Names(receiver.pictures), Pictures(0, 1));
    EXPECT_EQ(waits, std::vector<int>{1000});
}

// With previewOn false, the burst still posts progress for every shot and ends with done set to 1,
// but it saves no files.
TEST_F(BurstWorkerTest, WithoutLivePictureNothingIsSavedButTheBurstRunsItsCourse) {
    StartCamera();
    previewOn.store(false);
    Run(Job(3, 2));
    EXPECT_EQ(receiver.done, 1);
    EXPECT_EQ(receiver.progress, Progress(3, 3));
    EXPECT_TRUE(receiver.pictures.isEmpty());
    EXPECT_TRUE(FilesInFolder().isEmpty());
}

// No camera was started, so the worker posts done at once: no progress, no shutter sound, no
// waits.
TEST_F(BurstWorkerTest, WithoutCameraItEndsAtOnce) {
    int shutters = 0;
    BurstJob job = Job(5, 1);
    job.playShutter = [&](const QString&) { ++shutters; };
    Run(std::move(job));
    EXPECT_EQ(receiver.done, 1);
    EXPECT_TRUE(receiver.progress.isEmpty());
    EXPECT_TRUE(receiver.pictures.isEmpty());
    EXPECT_EQ(shutters, 0);
    EXPECT_TRUE(waits.empty());
}

TEST_F(BurstWorkerTest, AJobMissingWhatTheThreadNeedsDoesNotStart) {
    // Each fault nulls one pointer the thread needs. StartBurstWorker must refuse the job and
    // leave the thread unjoinable, with no message posted and the running flag still false.
    const std::function<void(BurstJob&)> faults[] = {
        [](BurstJob& job) { job.window = nullptr; },
        [](BurstJob& job) { job.engine = nullptr; },
        [](BurstJob& job) { job.results = nullptr; },
        [](BurstJob& job) { job.burstRunning = nullptr; },
    };
    for (const auto& fault : faults) {
        BurstJob job = Job(2, 0);
        fault(job);
        std::thread thread;
        EXPECT_FALSE(StartBurstWorker(std::move(job), thread));
        EXPECT_FALSE(thread.joinable());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.done, -1);
    EXPECT_FALSE(burstRunning.load());
}

}  // namespace
