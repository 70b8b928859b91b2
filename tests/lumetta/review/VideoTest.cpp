// A recording made by the engine from a virtual camera, played in the review
// window: play, pause, stop, the slider, and what Save, Discard and Return do
// with the file.

#include <gst/gst.h>

#include <QFileInfo>

#include "ReviewFixture.h"
#include "lumetta/capture/VideoCapture.h"
#include "lumetta/skin/SliderControl.h"
#include "platform/dshow/VirtualDeviceFixture.h"

namespace review_test {
namespace {

using testing_support::WaitFor;

// Length of each test clip in seconds of pipeline position. RecordClip waits until the recording
// reaches it, and the playback tests depend on that: they wait for 0.5 s of playback and seek to
// 1.0 s inside the clip.
constexpr double kClipSeconds = 2.5;

// Records a clip from a virtual camera and microphone, as the capture window
// does; the file's name as the engine gives it back, empty on failure.
QString RecordClip(const QString& name, int code) {
    // The virtual camera offers only a 160x120 size, which matches the owner widget's size and the
    // 120 and 160 passed to Initialize; the two id strings are used as they stand.
    dshow::AddVirtualDevice(testing_support::Camera("Clip camera", "clip#cam", {{160, 120}}));
    dshow::AddVirtualDevice(testing_support::Microphone("Clip microphone", "clip#mic"));
    // The same shown widget is handed to Initialize twice. It lives on this function's stack so it
    // outlasts ReleaseInterfaces below.
    QWidget owner;
    owner.resize(160, 120);
    owner.show();
    VideoCapture engine;
    QStringList devices;
    // Devices are enumerated before Initialize picks the camera by name; the filled list itself is
    // never read.
    engine.GetVideoCaptureDevices(devices);
    // A mutable copy because StartCapture receives the name and may hand back a different one, and
    // that name is what the function returns.
    QString file = name;
    // Each step runs only if the one before succeeded. The first failure returns an empty name,
    // and SetUp then stops every test on it.
    if (!engine.Initialize(&owner, QStringLiteral("Clip camera"), &owner, 120, 160) ||
        !engine.StartVideoPreview() ||
        !engine.StartCapture(file, QStringLiteral("Clip microphone"), code)) {
        return {};
    }
    // Progress is read from the engine's GStreamer pipeline position in nanoseconds and divided
    // into seconds, e.g. 2500000000 gives 2.5. A missing graph or a failed query reads as 0.0, so
    // WaitFor keeps polling instead of finishing early.
    const auto seconds = [&] {
        gint64 position = 0;
        GstElement* pipeline = engine.Graph() ? engine.Graph()->Pipeline() : nullptr;
        return pipeline && gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)
                   ? position / 1e9
                   : 0.0;
    };
    // Whether 2.5 s were reached before WaitFor gave up decides whether the name is returned.
    const bool recorded = WaitFor([&] { return seconds() >= kClipSeconds; });
    // Preview stop and release run on both outcomes, before the engine and owner widget leave
    // scope.
    engine.StopVideoPreview();
    engine.ReleaseInterfaces();
    return recorded ? file : QString();
}

// Adds to ReviewTest a playback engine handed to the review window, plus two recordings made once
// for the whole suite. Open, Click, Control, Path, m_files, m_answers and m_asked come from the
// base fixture.
class VideoTest : public ReviewTest {
protected:
    // One recording per format for the whole suite; each test plays a copy,
    // since Return and Discard delete what they review.
    static void SetUpTestSuite() {
        // With the variable removed, real devices disabled and the virtual list reset, only the
        // camera and microphone that RecordClip adds can be chosen.
        qunsetenv("LUMETTA_VIRTUAL_DEVICES");
        dshow::SetRealDevicesEnabled(false);
        dshow::ResetVirtualDevices();
        // Heap-allocated so the folder and both recordings outlive every test; TearDownTestSuite
        // deletes it.
        s_folder = new QTemporaryDir;
        // The integers are the format codes handed to StartCapture with each name. A failure
        // leaves the string empty, and SetUp reports it per test rather than aborting here.
        s_avi = RecordClip(s_folder->filePath("clip.avi"), 0);
        s_wmv = RecordClip(s_folder->filePath("clip.wmv"), 2);
        // Reset again so no virtual device from this suite stays registered afterwards.
        dshow::ResetVirtualDevices();
    }
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    void SetUp() override {
        ReviewTest::SetUp();
        // Asserting here stops each test before it opens a window on a recording that was never
        // made.
        ASSERT_FALSE(s_avi.isEmpty());
        ASSERT_FALSE(s_wmv.isEmpty());
    }

    void TearDown() override {
        // The window is destroyed before the engine's playback is closed, since Open handed it
        // m_engine; the base teardown runs last.
        m_window.reset();
        m_engine.ClosePlayback();
        ReviewTest::TearDown();
    }

    CPostCaptureDlg& OpenClip(const QString& recording) {
        // The copy goes into the captures folder under the recording's own file name. Any copy
        // left by an earlier test or loop pass is removed first, because QFile::copy does not
        // overwrite an existing file.
        const QString copy = Path("captures/" + QFileInfo(recording).fileName());
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(recording, copy));
        // The copy becomes the only reviewed file. Return and Discard delete this copy, never the
        // suite's recording.
        m_files = {copy};
        return Open(CAPTURE_VIDEO, &m_engine);
    }

    skin::CSliderControl* Slider() const {
        // Unchecked cast: the control registered under IDC_SLIDER is taken to be a CSliderControl.
        return static_cast<skin::CSliderControl*>(Control(CPostCaptureDlg::IDC_SLIDER));
    }

    double Position() {
        // Starts at -1, so a query that leaves it untouched reads below every position the tests
        // wait for or compare with.
        double seconds = -1;
        m_engine.PlayPosition()->get_CurrentPosition(seconds);
        return seconds;
    }

    dshow::FILTER_STATE State() const { return m_engine.PlayControl()->GetState(); }

    // Owns the folder that holds both suite recordings; it is null outside the suite.
    static QTemporaryDir* s_folder;
    // Paths of the suite's recordings. Each test copies one of them instead of playing it in
    // place.
    static QString s_avi;
    static QString s_wmv;
    // A fresh engine per test, handed to the review window by OpenClip.
    VideoCapture m_engine;
};

QTemporaryDir* VideoTest::s_folder = nullptr;
QString VideoTest::s_avi;
QString VideoTest::s_wmv;

// One AVI copy taken through opening, play, pause, a slider seek and stop, checking the window,
// its controls and the engine's state at each step.
TEST_F(VideoTest, PlaysPausesSeeksAndStopsARecording) {
    CPostCaptureDlg& window = OpenClip(s_avi);
    ASSERT_NE(m_engine.PlayControl(), nullptr);
    double duration = 0;
    // Duration is in seconds, and the slider's maximum is its integer truncation; e.g. 2.7 s gives
    // a range of 0 to 2.
    ASSERT_EQ(m_engine.PlayPosition()->get_Duration(duration), dshow::S_OK);
    EXPECT_EQ(Slider()->GetRangeMax(), static_cast<int>(duration));
    EXPECT_EQ(Slider()->GetRangeMin(), 0);
    const QWidget* video = Control(CPostCaptureDlg::IDC_VIDEO);
    EXPECT_TRUE(video->isVisible());
    // The video area is 18 of the fixture's width units wide and 18 height units high.
    EXPECT_EQ(video->size(), QSize(kWidthUnit * 18, kHeightUnit * 18));
    // geometry().bottom() is the video's last row, so +1 is the first row below it and the slider
    // sits 3 pixels under that.
    EXPECT_EQ(Slider()->y(), video->geometry().bottom() + 1 + 3);
    EXPECT_EQ(Control(CPostCaptureDlg::IDC_PLAY)->y(), Slider()->y());
    EXPECT_FALSE(Control(CPostCaptureDlg::IDC_FRAME)->isVisible());
    // Before playback starts, the frame, the slider and the stop button are all hidden.
    EXPECT_FALSE(Slider()->isVisible());
    EXPECT_FALSE(Control(CPostCaptureDlg::IDC_STOP)->isVisible());
    // Opening the window already writes result.png.
    EXPECT_TRUE(QFileInfo::exists(Path("result.png")));

    Click(CPostCaptureDlg::IDC_PLAY);
    EXPECT_TRUE(window.IsPlaying());
    EXPECT_EQ(State(), dshow::State_Running);
    EXPECT_TRUE(window.HasTimer(CPostCaptureDlg::TIMER_PLAYBACK));
    EXPECT_TRUE(Slider()->isVisible());
    EXPECT_TRUE(Control(CPostCaptureDlg::IDC_STOP)->isVisible());
    // Waiting for half a second of playback makes the pause land inside the clip rather than at
    // its start.
    ASSERT_TRUE(WaitFor([&] { return Position() >= 0.5; }));

    // Removing the picture first lets the check after the pause prove that pausing wrote it again.
    QFile::remove(Path("result.png"));
    Click(CPostCaptureDlg::IDC_PLAY);  // pause
    EXPECT_FALSE(window.IsPlaying());
    EXPECT_EQ(State(), dshow::State_Paused);
    EXPECT_FALSE(window.HasTimer(CPostCaptureDlg::TIMER_PLAYBACK));
    EXPECT_TRUE(QFileInfo::exists(Path("result.png")));

    // Letting go of the slider moves the recording there.
    Slider()->SetPos(1);
    // TB_ENDTRACK with position 1 stands for letting go of the slider at 1. The engine must then
    // be within 0.1 s of 1.0.
    ui::SendScroll(Slider(), ui::WM_HSCROLL, ui::TB_ENDTRACK, 1);
    EXPECT_NEAR(Position(), 1.0, 0.1);

    // Play resumes from the seek, then Stop must return both the position and the slider to 0 and
    // hide the playing controls.
    Click(CPostCaptureDlg::IDC_PLAY);
    Click(CPostCaptureDlg::IDC_STOP);
    EXPECT_FALSE(window.IsPlaying());
    // Only "not running" is required; the state after Stop is not pinned to stopped or paused.
    EXPECT_NE(State(), dshow::State_Running);
    EXPECT_NEAR(Position(), 0.0, 0.1);
    EXPECT_EQ(Slider()->GetPos(), 0);
    EXPECT_FALSE(Slider()->isVisible());
    EXPECT_FALSE(Control(CPostCaptureDlg::IDC_STOP)->isVisible());
    EXPECT_FALSE(window.HasTimer(CPostCaptureDlg::TIMER_PLAYBACK));
}

// A WMV copy played without further clicks until the window ends playback by itself.
TEST_F(VideoTest, TheSliderStopsThePlaybackAtTheEnd) {
    CPostCaptureDlg& window = OpenClip(s_wmv);
    // A maximum above 0 means the truncated duration is at least one second, so the slider has a
    // step to move.
    ASSERT_GT(Slider()->GetRangeMax(), 0);
    Click(CPostCaptureDlg::IDC_PLAY);
    // No Stop is clicked; IsPlaying turning false comes from the window's own end handling.
    ASSERT_TRUE(WaitFor([&] { return !window.IsPlaying(); }));
    // Stopped at the start; a repaint may already show that picture paused.
    EXPECT_NE(State(), dshow::State_Running);
    EXPECT_NEAR(Position(), 0.0, 0.1);
    // Stopped at the end, the slider rests one step past its start.
    EXPECT_EQ(Slider()->GetPos(), Slider()->GetRangeMin() + 1);
    EXPECT_FALSE(Slider()->isVisible());
    EXPECT_FALSE(window.HasTimer(CPostCaptureDlg::TIMER_PLAYBACK));
}

// Both buttons are run through the same steps, each on a fresh copy that is playing when the
// button is pressed.
TEST_F(VideoTest, ReturnAndDiscardCloseThePlaybackAndDeleteTheRecording) {
    struct Case {
        int id;
        const char* question;
    };
    for (const Case c : {Case{CPostCaptureDlg::IDC_RETURN, "WC_Return_msg_video"},
                         Case{CPostCaptureDlg::IDC_DISCARD, "WC_DiscardMsg_Video"}}) {
        SCOPED_TRACE(c.question);
        // Clears what the previous case's window recorded.
        m_asked.clear();
        OpenClip(s_avi);
        Click(CPostCaptureDlg::IDC_PLAY);
        // One IDYES is queued to answer the single confirmation question the button asks.
        m_answers = {ui::IDYES};
        Click(c.id);
        // Exactly one message is expected: the text looked up under the case's key.
        EXPECT_EQ(Messages(), QStringList({Text(c.question)}));
        EXPECT_TRUE(Ended());
        // The engine's play graph is gone even though playback was running when the button was
        // pressed.
        EXPECT_EQ(m_engine.PlayGraph(), nullptr);
        EXPECT_FALSE(QFileInfo::exists(m_files[0]));
        EXPECT_FALSE(QFileInfo::exists(Path("result.png")));
    }
}

// For each format, Save must offer a filter and default extension taken from the reviewed file,
// write a byte-identical copy, and leave that copy in place after Return.
TEST_F(VideoTest, SaveOffersTheRecordingsOwnTypeAndKeepsTheCopy) {
    struct Case {
        QString recording;
        const char* filter;
        const char* extension;
    };
    // The filter string follows the "Description (*.ext)|*.ext|" form, with the recording's own
    // extension in both places.
    const Case cases[] = {
        {s_avi, "Video Files (*.avi)|*.avi|", "avi"},
        {s_wmv, "Video Files (*.wmv)|*.wmv|", "wmv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        m_asked.clear();
        CPostCaptureDlg& window = OpenClip(c.recording);
        // The answer carries no extension, so the expected saved file is "saved/holiday." followed
        // by the case's extension.
        m_saveAnswer = Path(QStringLiteral("saved/holiday"));  // the dialog adds the extension
        Click(CPostCaptureDlg::IDC_SAVE);
        ASSERT_FALSE(m_asked.empty());
        EXPECT_EQ(m_asked[0].filter, QString::fromLatin1(c.filter));
        EXPECT_EQ(m_asked[0].defaultExtension, QString::fromLatin1(c.extension));
        const QString copy = Path(QStringLiteral("saved/holiday.") + c.extension);
        EXPECT_EQ(Bytes(copy), Bytes(m_files[0]));
        EXPECT_TRUE(window.IsSaved());
        // Returning after a save still deletes the reviewed copy from the captures folder, but not
        // the saved one.
        Click(CPostCaptureDlg::IDC_RETURN);
        EXPECT_TRUE(Ended());
        EXPECT_FALSE(QFileInfo::exists(m_files[0]));
        EXPECT_TRUE(QFileInfo::exists(copy));
    }
}

TEST_F(VideoTest, ARecordingThatDoesNotPlayLeavesTheWindowUsable) {
    // 4096 'x' bytes under an .avi name: a file the review window must open but cannot play.
    const QString broken =
        testing_support::WriteFile(Path("captures/broken.avi"), QByteArray(4096, 'x'));
    m_files = {broken};
    // Opened directly instead of through OpenClip, since there is no suite recording to copy.
    CPostCaptureDlg& window = Open(CAPTURE_VIDEO, &m_engine);
    // Repeated Play clicks and a Stop on the unplayable file must leave the window not playing.
    Click(CPostCaptureDlg::IDC_PLAY);
    Click(CPostCaptureDlg::IDC_PLAY);
    Click(CPostCaptureDlg::IDC_PLAY);
    Click(CPostCaptureDlg::IDC_STOP);
    EXPECT_FALSE(window.IsPlaying());
    // Answering IDNO keeps the window open and the file on disk. The following IDYES ends the
    // window and deletes the file.
    m_answers = {ui::IDNO};
    Click(CPostCaptureDlg::IDC_RETURN);
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(QFileInfo::exists(broken));
    m_answers = {ui::IDYES};
    Click(CPostCaptureDlg::IDC_RETURN);
    EXPECT_TRUE(Ended());
    EXPECT_FALSE(QFileInfo::exists(broken));
}

}  // namespace
}  // namespace review_test
