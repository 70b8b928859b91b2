/*
 * Records clips from virtual cameras and microphones through VideoCapture and inspects the written
 * files with Discover. The checks cover container, video and audio types, length against the
 * pipeline's running time, and frame count against a minimum rate. RunningSeconds reads the
 * pipeline position. RecordFor waits until that position reaches a target, then stops the preview,
 * which ends the recording too, and returns the measured span. Tests follow StartPreview,
 * StartCapture, RecordFor or StopVideoPreview, ReleaseInterfaces, then read the file. Further
 * cases cover unknown format codes, devices pulled out, destroying the engine, unwritable targets
 * and a small disk.
 */
#include <QDir>
#include <QTemporaryDir>

#include "CaptureFixture.h"
#include "platform/dshow/MediaCheck.h"
#include "platform/dshow/SmallDisk.h"
#include "platform/dshow/widgets/VideoWindow.h"
#include "platform/ui/Dialogs.h"
#include "support/Timing.h"

using namespace dshow;
using testing_support::Camera;
using testing_support::Discover;
using testing_support::MediaSummary;
using testing_support::Microphone;
using testing_support::WaitFor;

// Returns 0 when there is no graph, no pipeline, or the position query fails, so a WaitFor on it
// simply keeps polling. The position is in nanoseconds: 1,500,000,000 becomes 1.5.
double CaptureTest::RunningSeconds() const {
    GstElement* pipeline = capture.Graph() ? capture.Graph()->Pipeline() : nullptr;
    gint64 position = 0;
    if (pipeline == nullptr || !gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)) {
        return 0;
    }
    return position / 1e9;
}

// The span is read after the wait, so it can exceed the requested seconds. That measured span is
// what file lengths and frame counts are compared against.
double CaptureTest::RecordFor(double seconds) {
    EXPECT_TRUE(WaitFor([&] { return RunningSeconds() >= seconds; }));
    const double span = RunningSeconds();
    EXPECT_TRUE(capture.StopVideoPreview());
    EXPECT_EQ(capture.Graph()->Pipeline(), nullptr);
    return span;
}

// Returns an empty string if the preview or the capture fails to start. Otherwise it returns the
// file name as StartCapture left it, since StartCapture takes the name by reference and may change
// its extension.
QString CaptureTest::RecordClip(const QString& name, int code, double seconds) {
    AddVirtualDevice(Camera("Clip camera", "clip#cam", {{160, 120}}));
    AddVirtualDevice(Microphone("Clip microphone", "clip#mic"));
    QString file = name;
    if (!StartPreview(QStringLiteral("Clip camera"), 160, 120) ||
        !capture.StartCapture(file, QStringLiteral("Clip microphone"), code)) {
        return {};
    }
    RecordFor(seconds);
    capture.ReleaseInterfaces();
    return file;
}

namespace {

// Three seconds of recording: with a leeway of 1, the length check allows 0.3 s either way.
constexpr double kRecordSeconds = 3.0;
// The engine records at the preview's rate; a frame in ten may be lost on a
// busy machine without failing the check.
constexpr double kMinimumFramesPerSecond =
    VideoCapture::kFrameRate * 0.9 / testing_support::kTimingLeeway;
// How far a file's length may stray from the time it was recorded for.
constexpr double kLengthTolerance = 0.1 * testing_support::kTimingLeeway;

// Each test gets its own temporary folder for output. SetUp stops the test if the folder could not
// be made.
class RecordTest : public CaptureTest {
protected:
    void SetUp() override {
        CaptureTest::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    QString Path(const QString& relative) const { return folder.filePath(relative); }

    QTemporaryDir folder;
};

// Codes 0 and 1 write AVI and codes 2 and 3 write WMV. Code 1 with "mic" still records sound, so
// the microphone name matches regardless of case. An empty or unknown microphone turns a WMV
// request into AVI.
TEST_F(RecordTest, FormatCodesWriteTheirContainersWithSound) {
    AddVirtualDevice(Camera("Cam", "a", {{320, 240}}));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    struct Case {
        int code;
        const char* microphone;
        const char* name;  // relative to the test folder
        const char* expectedName;
        const char* container;
        const char* video;
        const char* audio;  // empty: no sound track
    };
    const Case cases[] = {
        {0, "Mic", "clip0.avi", "clip0.avi", "video/x-msvideo", "image/jpeg", "audio/x-raw"},
        {1, "mic", "clip1.avi", "clip1.avi", "video/x-msvideo", "image/jpeg", "audio/x-raw"},
        {2, "Mic", "clip2.wmv", "clip2.wmv", "video/x-ms-asf", "video/x-wmv", "audio/x-wma"},
        {3, "Mic", "clip3.wmv", "clip3.wmv", "video/x-ms-asf", "video/x-wmv", "audio/x-wma"},
        // Without a microphone a WMV request records AVI; only the file
        // name's extension changes, the folders keep their names.
        {2, "", "clips.wmv/clip.wmv", "clips.wmv/clip.avi", "video/x-msvideo", "image/jpeg", ""},
        {3, "Nobody", "x.wmv.d/c.wmv", "x.wmv.d/c.avi", "video/x-msvideo", "image/jpeg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Creates the expected file's parent folder first, because the writer fails on a missing
        // folder. For "clips.wmv/clip.avi" this creates the folder "clips.wmv".
        QDir().mkpath(QFileInfo(Path(QString::fromUtf8(c.expectedName))).absolutePath());
        ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 320, 240));
        QString name = Path(QString::fromUtf8(c.name));
        // StartCapture may rewrite name, and the next line checks the rewritten form.
        ASSERT_TRUE(capture.StartCapture(name, QString::fromUtf8(c.microphone), c.code));
        EXPECT_EQ(name, Path(QString::fromUtf8(c.expectedName)));
        EXPECT_EQ(capture.CaptureFile(), name);
        EXPECT_TRUE(capture.IsCaptureBuilt());
        EXPECT_TRUE(Logged("StartCapture", "End of the Start Capture"));
        // The live picture goes on while recording.
        ASSERT_TRUE(WaitFor([&] { return Renderer() && Renderer()->FramesReceived() >= 3; }));
        AM_MEDIA_TYPE sound;
        // The microphone's format is read while its source is still built. The value is used only
        // when the file turns out to hold raw audio.
        if (capture.m_pAudioSource) {
            capture.m_pAudioSource->EnumPins().front()->CurrentMediaType(sound);
        }
        const double span = RecordFor(kRecordSeconds);
        capture.ReleaseInterfaces();

        const MediaSummary file = Discover(name);
        ASSERT_TRUE(file.readable);
        EXPECT_EQ(file.container, QString::fromUtf8(c.container));
        EXPECT_EQ(file.video, QString::fromUtf8(c.video));
        EXPECT_EQ(file.audio, QString::fromUtf8(c.audio));
        if (file.audio == QStringLiteral("audio/x-raw")) {
            // Plain PCM in AVI is read as 8 or 16 bits: the microphone's
            // 16-bit samples at its own rate and channels.
            EXPECT_EQ(file.audioDepth, 16);
            EXPECT_EQ(file.audioRate, static_cast<int>(sound.audio.nSamplesPerSec));
            EXPECT_EQ(file.audioChannels, sound.audio.nChannels);
        }
        // With a 3.0 s span and a leeway of 1, the file may run from 2.7 to 3.3 s.
        EXPECT_NEAR(file.seconds, span, span * kLengthTolerance);
        EXPECT_GE(file.videoFrames, span * kMinimumFramesPerSecond);
    }
}

// The test expects master stream index 1 and the compatibility index enabled on the AVI writer's
// config. The expected log shows that StartCapture first stops the running preview and then builds
// the capture graph.
TEST_F(RecordTest, AviWithSoundHasTheSoundAsMasterStream) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    QString name = Path(QStringLiteral("clip.avi"));
    ASSERT_TRUE(capture.StartCapture(name, QStringLiteral("Mic"), 0));
    // g_pAviConfig is set while an AVI capture graph exists and is null again after
    // ReleaseInterfaces.
    ASSERT_NE(g_pAviConfig, nullptr);
    LONG master = -1;
    bool compatible = false;
    g_pAviConfig->GetMasterStream(master);
    g_pAviConfig->GetOutputCompatibilityIndex(compatible);
    EXPECT_EQ(master, 1);
    EXPECT_TRUE(compatible);
    const QStringList expected = {
        "VideoCapture::StartCapture@Enter the Start Capture",
        "VideoCapture::StopVideoPreview@Stop the Video Preview entered",
        "VideoCapture::StopVideoPreview@if(NULL == m_pMC) condition false",
        "VideoCapture::StopVideoPreview@Stop the Video Preview closed",
        "VideoCapture::BuildCaptureGraph@Enter the Build Capture Graph",
        "VideoCapture::StartCapture@End of the Start Capture",
    };
    QStringList records = LogRecords();
    records.erase(records.begin(), std::find(records.begin(), records.end(), expected.front()));
    EXPECT_EQ(records, expected);
    // The watch is attached to the recording pipeline, not the preview's, before stopping.
    testing_support::FinalizeWatch watch(capture.Graph()->Pipeline());
    RecordFor(1.0);
    EXPECT_TRUE(watch.Finalized());  // nothing of the recording pipeline is left
    capture.ReleaseInterfaces();
    EXPECT_EQ(g_pAviConfig, nullptr);
}

// Code 4 is outside the accepted codes. StartCapture fails, leaves the name untouched, writes no
// file, and leaves no pipeline running.
TEST_F(RecordTest, UnknownCodeBuildsNothing) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    QString name = Path(QStringLiteral("clip.wmv"));
    EXPECT_FALSE(capture.StartCapture(name, QString(), 4));
    EXPECT_EQ(name, Path(QStringLiteral("clip.wmv")));
    EXPECT_FALSE(capture.IsCaptureBuilt());
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_EQ(capture.Graph()->Pipeline(), nullptr);
    capture.ReleaseInterfaces();
}

// The faked preview from the single capture pin serves the window and the WMV recording at the
// same time.
TEST_F(RecordTest, CameraWithoutPreviewPinRecordsAndPreviews) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}, false));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    QString name = Path(QStringLiteral("clip.wmv"));
    ASSERT_TRUE(capture.StartCapture(name, QStringLiteral("Mic"), 2));
    EXPECT_TRUE(capture.IsPreviewFaked());
    ASSERT_TRUE(WaitFor([&] { return Renderer() && Renderer()->FramesReceived() >= 3; }));
    const double span = RecordFor(2.0);
    capture.ReleaseInterfaces();
    const MediaSummary file = Discover(name);
    EXPECT_EQ(file.video, QStringLiteral("video/x-wmv"));
    EXPECT_EQ(file.audio, QStringLiteral("audio/x-wma"));
    EXPECT_NEAR(file.seconds, span, span * kLengthTolerance);
    EXPECT_GE(file.videoFrames, span * kMinimumFramesPerSecond);
}

TEST_F(RecordTest, PullingADeviceOutLeavesAPlayableFile) {
    struct Case {
        const char* label;
        const char* device;  // the path pulled out after a second
        int code;
    };
    const Case cases[] = {
        {"camera, AVI", "a", 0},
        {"camera, WMV", "a", 2},
        {"microphone, AVI", "pulse#mic", 0},
        {"microphone, WMV", "pulse#mic", 2},
    };
    // n numbers the files so that each case writes a new one, for example pulled0.avi and then
    // pulled1.wmv.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
        AddVirtualDevice(Microphone("Mic", "pulse#mic"));
        testing_support::GraphEventWindow notify;
        QStringList devices;
        capture.GetVideoCaptureDevices(devices);
        ASSERT_TRUE(capture.Initialize(&notify, QStringLiteral("Cam"), &owner, 120, 160));
        ASSERT_TRUE(capture.StartVideoPreview());
        QString name = Path(QStringLiteral("pulled%1.%2").arg(n++).arg(c.code ? "wmv" : "avi"));
        ASSERT_TRUE(capture.StartCapture(name, QStringLiteral("Mic"), c.code));
        // The device is pulled only after a second of running time, so the file has that much
        // content to check.
        ASSERT_TRUE(WaitFor([&] { return RunningSeconds() >= 1.0; }));
        RemoveVirtualDevice(QString::fromUtf8(c.device));
        ASSERT_TRUE(WaitFor([&] { return notify.graphEvents >= 1; }));
        // Pulling the camera ends the recording at about the one second already recorded. Pulling
        // the microphone lets it run, so RecordFor measures the full span.
        const bool cameraPulled = QByteArray(c.device) == "a";
        // Without its microphone the recording goes on until it is stopped;
        // the window stops it when the camera goes.
        const double span = cameraPulled ? 1.0 : RecordFor(2.0);
        EXPECT_TRUE(capture.StopVideoPreview());
        capture.ReleaseInterfaces();
        const MediaSummary file = Discover(name);
        ASSERT_TRUE(file.readable);
        EXPECT_FALSE(file.video.isEmpty());
        EXPECT_FALSE(file.audio.isEmpty());
        // Only a lower bound is checked, since a pulled recording may run past the span before it
        // stops.
        EXPECT_GE(file.seconds, span * (1 - kLengthTolerance));
        EXPECT_GE(file.videoFrames, span * kMinimumFramesPerSecond);
    }
}

// The engine is destroyed in its scope while still recording. The file must still be complete
// enough to read, with both tracks.
TEST_F(RecordTest, DroppingTheEngineFinishesTheFile) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    const QString name = Path(QStringLiteral("dropped.avi"));
    {
        auto engine = std::make_unique<VideoCapture>();
        QStringList devices;
        engine->GetVideoCaptureDevices(devices);
        ASSERT_TRUE(engine->Initialize(&owner, QStringLiteral("Cam"), &owner, 120, 160));
        ASSERT_TRUE(engine->StartVideoPreview());
        QString file = name;
        ASSERT_TRUE(engine->StartCapture(file, QStringLiteral("Mic"), 0));
        // Waits until the file holds more than 20000 bytes, so there is recorded data before the
        // engine is dropped.
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(name).size() > 20000; }));
    }
    const MediaSummary file = Discover(name);
    ASSERT_TRUE(file.readable);
    EXPECT_EQ(file.video, QStringLiteral("image/jpeg"));
    EXPECT_EQ(file.audio, QStringLiteral("audio/x-raw"));
    EXPECT_GT(file.seconds, 0.0);
    EXPECT_GT(file.videoFrames, 0);
}

TEST_F(RecordTest, UnwritableTargetsFailWithALogRecord) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    // A plain file under this name makes any path through it as a folder impossible to create.
    QFile plainFile(Path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    struct Case {
        const char* label;
        QString name;
        int code;
        const char* function;
        const char* message;
    };
    const Case cases[] = {
        {"missing folder", Path(QStringLiteral("missing/clip.avi")), 0, "BuildCaptureGraph",
         "Could not create/hookup mux and writer"},
        {"file in the way of the folder", Path(QStringLiteral("not-a-folder/clip.wmv")), 2,
         "BuildCaptureGraphForWMV", "Could not create/hookup ASF writer"},
        // Every write to /dev/full fails as on a full disk.
        {"full disk", QStringLiteral("/dev/full"), 0, "BuildCaptureGraph",
         "Could not create/hookup mux and writer"},
    };
    // Each case must fail inside the build function named in the table, log its message, leave
    // nothing built, and leave no pipeline.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
        QString name = c.name;
        EXPECT_FALSE(capture.StartCapture(name, QStringLiteral("Mic"), c.code));
        EXPECT_TRUE(Logged(c.function, c.message));
        EXPECT_FALSE(capture.IsCaptureBuilt());
        EXPECT_EQ(capture.Graph()->Pipeline(), nullptr);
        capture.ReleaseInterfaces();
    }
}

// Room for the first moments of a recording with sound.
constexpr qint64 kSmallDiskBytes = 128 * 1024;

// SmallDisk gives a folder with little room. Each format records into it until writing fails. The
// failure must arrive as an EC_ERRORABORT event carrying the HRESULT, make the first stop report
// failure with a log record, and leave the second stop clean.
TEST_F(RecordTest, AFullDiskFailsTheRecordingWithAnEventAndALogRecord) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));
    testing_support::SmallDisk disk(Path(QStringLiteral("small")), kSmallDiskBytes);
    ASSERT_TRUE(disk.IsValid());
    // Which error a failed write gives depends on whether the small disk is really mounted:
    // medium-full if so, write-fault if not.
    const HRESULT expected = disk.Mounted() ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
    for (const int code : {0, 2}) {
        SCOPED_TRACE(code);
        testing_support::GraphEventWindow notify;
        QStringList devices;
        capture.GetVideoCaptureDevices(devices);
        ASSERT_TRUE(capture.Initialize(&notify, QStringLiteral("Cam"), &owner, 120, 160));
        ASSERT_TRUE(capture.StartVideoPreview());
        QString name =
            disk.FilePath(code == 0 ? QStringLiteral("full.avi") : QStringLiteral("full.wmv"));
        ASSERT_TRUE(capture.StartCapture(name, QStringLiteral("Mic"), code));
        // The window hears of it while recording, with the cause.
        ASSERT_TRUE(WaitFor([&] { return notify.graphEvents >= 1; }));
        LONG event = 0;
        ui::LPARAM param1 = 0;
        ui::LPARAM param2 = 0;
        // A zero timeout is enough because the notify window has already seen the event queued.
        ASSERT_EQ(capture.Graph()->GetEvent(event, param1, param2, 0), S_OK);
        EXPECT_EQ(event, EC_ERRORABORT);
        EXPECT_EQ(param1, static_cast<ui::LPARAM>(expected));
        // Stopping says the recording failed, and the log says why.
        EXPECT_FALSE(capture.StopVideoPreview());
        EXPECT_EQ(capture.Graph()->Pipeline(), nullptr);
        EXPECT_TRUE(Logged("StopVideoPreview",
                           QStringLiteral("Couldn't write the capture file %1 to its end "
                                          "(error 0x%2)")
                               .arg(name)
                               .arg(static_cast<quint32>(expected), 8, 16, QLatin1Char('0'))
                               .toUtf8()
                               .constData()));
        // Once stopped, the graph has nothing more to report.
        EXPECT_TRUE(capture.StopVideoPreview());
        capture.ReleaseInterfaces();
        // Removing the file frees the small disk for the next format code.
        QFile::remove(name);
    }
}

}  // namespace
