// Recordings from the capture window: the record and stop button, the file's
// name and container, the microphone, the running time, the automatic stop,
// failures that start nothing, and closing while recording. Every finished
// recording is read back by GStreamer.

#include "RecordingFixture.h"
#include "platform/dshow/SmallDisk.h"

namespace capture_window_test {
namespace {

using dshow::AddVirtualDevice;

// While recording only the stop button and the minimise box react.
const std::vector<int> kWhileRecording = {CLumettaDlg::IDC_RECORD, CLumettaDlg::IDC_MINIMIZE_BOX};

constexpr double kRecordSeconds = 1.5;

TEST_F(RecordingTest, TheButtonRecordsAndStopsThenTheFileIsReviewed) {
    // "avi" in any case records AVI; anything else WMV, which without a
    // microphone the engine turns into AVI with the name to match.
    struct Case {
        const char* format;
        bool microphone;
        const char* name;
        const char* container;
    } cases[] = {
        {"avi", true, "OrlaWebcamVideo_0000.avi", "video/x-msvideo"},
        {"AvI", false, "OrlaWebcamVideo_0000.avi", "video/x-msvideo"},
        {"WMV", true, "OrlaWebcamVideo_0000.wmv", "video/x-ms-asf"},
        {"wmv", true, "OrlaWebcamVideo_0000.wmv", "video/x-ms-asf"},
        {"", true, "OrlaWebcamVideo_0000.wmv", "video/x-ms-asf"},
        {"wmv", false, "OrlaWebcamVideo_0000.avi", "video/x-msvideo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.format << '"' << (c.microphone ? "" : " mute"));
        dshow::ResetVirtualDevices();
        m_window.reset();
        m_modals.clear();
        QDir(VideoFolder()).removeRecursively();
        OpenWithCamera({{kRecordVideoSection, "VideoFormat", c.format}}, c.microphone);

        Click(CLumettaDlg::IDC_RECORD);
        ASSERT_TRUE(m_window->IsRecording());
        EXPECT_EQ(RecordButtonText(), QStringLiteral("Stop"));
        EXPECT_EQ(m_window->RecordButton()->IconFile(),
                  QStringLiteral("Images/Icon_StopRecording.png"));
        EXPECT_EQ(EnabledControls(), kWhileRecording);
        EXPECT_TRUE(m_window->Indicator()->isVisible());
        EXPECT_TRUE(m_window->Indicator()->IsAnimating());
        EXPECT_TRUE(m_window->StatusLine()->isVisible());
        EXPECT_FALSE(m_window->HasTimer(CLumettaDlg::kDurationTimer));
        const QString file = VideoFolder() + '/' + c.name;
        EXPECT_EQ(m_window->RecordFile(), file);
        // The running time is shown and moves on.
        ASSERT_TRUE(WaitFor([&] {
            return m_window->StatusLine()->GetWindowText().startsWith("Recording 00:00:00.");
        }));
        const QString first = m_window->StatusLine()->GetWindowText();
        ASSERT_TRUE(WaitFor([&] { return m_window->StatusLine()->GetWindowText() != first; }));
        const double seconds = RecordFor(kRecordSeconds);

        Click(CLumettaDlg::IDC_RECORD);
        ASSERT_EQ(m_modals.size(), 1u);
        EXPECT_EQ(m_modals[0].kind, QStringLiteral("review"));
        EXPECT_EQ(m_modals[0].files, QStringList{file});
        EXPECT_TRUE(m_modals[0].windowHidden);
        ExpectNotRecording();
        EXPECT_TRUE(WaitForPreview());
        EXPECT_EQ(EnabledControls(), kEveryCommand);
        EXPECT_TRUE(m_window->IsPreviewOn());
        EXPECT_EQ(QDir(VideoFolder()).entryList(QDir::Files), QStringList{c.name});
        EXPECT_EQ(Discover(file).container, QString::fromUtf8(c.container));
        ExpectPlayable(file, seconds, c.microphone);
    }
}

// Which file a recording goes to: the number after the highest in the video
// folder, the format's extension on the file name alone, whatever the
// folders above it are called.
TEST_F(RecordingTest, TheFileTakesTheNextNumberAndTheFormatsExtensionInItsOwnFolder) {
    struct Case {
        const char* target;  // below the home folder
        QStringList present;
        const char* format;
        bool microphone;
        const char* expected;  // below the home folder
    } cases[] = {
        {"Videos",
         {"OrlaWebcamVideo_0004.wmv"},
         "AVI",
         true,
         "Videos/OrlaWebcamVideos/OrlaWebcamVideo_0005.avi"},
        {"Videos",
         {"OrlaWebcamVideo_0002.avi", "OrlaWebcamVideo_0009.avi"},
         "WMV",
         true,
         "Videos/OrlaWebcamVideos/OrlaWebcamVideo_0010.wmv"},
        {"clips.wmv", {}, "avi", true, "clips.wmv/OrlaWebcamVideos/OrlaWebcamVideo_0000.avi"},
        {"clips.avi", {}, "wmv", true, "clips.avi/OrlaWebcamVideos/OrlaWebcamVideo_0000.wmv"},
        // The engine's own switch to AVI for want of a microphone.
        {"clips.wmv", {}, "wmv", false, "clips.wmv/OrlaWebcamVideos/OrlaWebcamVideo_0000.avi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        dshow::ResetVirtualDevices();
        m_window.reset();
        m_modals.clear();
        const QString target = m_home + '/' + c.target;
        QDir(target).removeRecursively();
        QDir().mkpath(target + "/OrlaWebcamVideos");
        for (const QString& name : c.present) {
            testing_support::WriteFile(target + "/OrlaWebcamVideos/" + name, "video");
        }
        OpenWithCamera({{kRecordVideoSection, "VideoFormat", c.format},
                        {kRecordVideoSection, "Video_TargetPath", target}},
                       c.microphone);
        Click(CLumettaDlg::IDC_RECORD);
        ASSERT_TRUE(m_window->IsRecording());
        const double seconds = RecordFor(kRecordSeconds);
        Click(CLumettaDlg::IDC_RECORD);
        const QString file = m_home + '/' + c.expected;
        ASSERT_EQ(m_modals.size(), 1u);
        EXPECT_EQ(m_modals[0].files, QStringList{file});
        ExpectPlayable(file, seconds, c.microphone);
        EXPECT_TRUE(WaitForPreview());
    }
}

TEST_F(RecordingTest, ThePresetDurationStopsTheRecordingByItselfAndOpensTheReview) {
    struct Case {
        const char* duration;  // minutes
        int minuteMs;          // how long a minute lasts here
        double seconds;        // the recording's length
    } cases[] = {
        {"2", 1000, 2.0},  // two minutes of a second each
        {"0", 60000, 0},   // at once
    };
    OpenWithCamera({{kRecordVideoSection, "Video_PreSet", "1"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        SetSetting(kRecordVideoSection, "Video_Duration", c.duration);
        m_window->m_minuteMs = c.minuteMs;
        m_modals.clear();
        Click(CLumettaDlg::IDC_RECORD);
        ASSERT_TRUE(m_window->IsRecording());
        EXPECT_TRUE(m_window->HasTimer(CLumettaDlg::kDurationTimer));
        const QString file = m_window->RecordFile();
        ASSERT_TRUE(WaitFor([&] { return !m_modals.empty(); }));
        EXPECT_EQ(m_modals[0].kind, QStringLiteral("review"));
        EXPECT_EQ(m_modals[0].files, QStringList{file});
        ExpectNotRecording();
        EXPECT_TRUE(WaitForPreview());
        if (c.seconds > 0) {
            ExpectPlayable(file, c.seconds, true);
        } else {
            EXPECT_TRUE(QFileInfo::exists(file));
        }
    }
    // Without the preset nothing stops the recording but the button.
    SetSetting(kRecordVideoSection, "Video_PreSet", "0");
    m_modals.clear();
    Click(CLumettaDlg::IDC_RECORD);
    ASSERT_TRUE(m_window->IsRecording());
    EXPECT_FALSE(m_window->HasTimer(CLumettaDlg::kDurationTimer));
    Click(CLumettaDlg::IDC_RECORD);
    EXPECT_EQ(m_modals.size(), 1u);
}

TEST_F(RecordingTest, TheRunningTimeShowsHoursMinutesSecondsAndTenths) {
    struct Case {
        qint64 elapsedMs;
        const char* shown;
    } cases[] = {
        {3725400, "Recording 01:02:05.4"},    {59900, "Recording 00:00:59.9"},
        {60000, "Recording 00:01:00.0"},      {0, "Recording 00:00:00.0"},
        {360000000, "Recording 100:00:00.0"},
    };
    qint64 now = 5000;
    OpenWithCamera();
    m_window->m_tickCount = [&now] { return now; };
    Click(CLumettaDlg::IDC_RECORD);
    ASSERT_TRUE(m_window->IsRecording());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        now = 5000 + c.elapsedMs;
        EXPECT_TRUE(WaitFor([&] { return m_window->StatusLine()->GetWindowText() == c.shown; }))
            << m_window->StatusLine()->GetWindowText().toStdString();
    }
    const double seconds = RecordFor(kRecordSeconds);
    Click(CLumettaDlg::IDC_RECORD);
    ExpectPlayable(m_modals.at(0).files.value(0), seconds, true);
}

// The user's microphone wins while the camera it was chosen with is in use;
// the maker's two models take their own; any other camera the first.
TEST_F(RecordingTest, TheMicrophoneFollowsTheCamera) {
    struct Case {
        const char* camera;
        const char* storedCamera;
        const char* storedMicrophone;
        const char* picked;
    } cases[] = {
        {"Orla Webcam A100", "", "", "Orla Webcam A100 Microphone"},
        {"Orla Webcam HD A200", "", "", "orla webcam hd a200 mic"},
        {"Desk Cam", "", "", "Built-in Audio"},
        {"Orla Webcam A100", "orla webcam a100", "usb headset", "USB Headset"},
        {"Desk Cam", "Desk Cam", "USB HEADSET", "USB Headset"},
        // Chosen with another camera: the model's own again.
        {"Orla Webcam A100", "Desk Cam", "USB Headset", "Orla Webcam A100 Microphone"},
        {"Orla Webcam A100", "Orla Webcam A100", "Gone Microphone", "Orla Webcam A100 Microphone"},
        {"Desk Cam", "Desk Cam", "Gone Microphone", "Built-in Audio"},
    };
    for (const char* microphone : {"Built-in Audio", "Orla Webcam A100 Microphone",
                                   "orla webcam hd a200 mic", "USB Headset"}) {
        AddVirtualDevice(testing_support::Microphone(microphone, QString("mic#") + microphone));
    }
    for (const char* camera : {"Desk Cam", "Orla Webcam A100", "Orla Webcam HD A200"}) {
        AddVirtualDevice(testing_support::Camera(camera, QString("usb#") + camera, {{320, 240}}));
    }
    InstallData();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.camera << " / " << c.storedCamera << " / " << c.storedMicrophone);
        m_window->DeviceList()->SetCurSel(
            static_cast<int>(m_window->VideoDevices().indexOf(c.camera)));
        SetSetting(kCurrentDeviceSection, "Webcam_Name", c.storedCamera);
        SetSetting(kCurrentDeviceSection, "Audiodevice_Name", c.storedMicrophone);
        const int index = m_window->PickAudioDevice();
        EXPECT_EQ(m_window->AudioDevices().value(index), QString::fromUtf8(c.picked));
    }
    // No microphone at all: the first (and only) choice is none.
    dshow::ResetVirtualDevices();
    EXPECT_EQ(m_window->PickAudioDevice(), 0);
    EXPECT_TRUE(m_window->AudioDevices().isEmpty());
}

// A recording that cannot start leaves the button offering to record, the
// flags clear and the commands back; the user hears why where there is
// something to do about it.
TEST_F(RecordingTest, ARecordingThatCannotStartLeavesTheWindowAsItWas) {
    OpenWithCamera();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* told;  // a part of the message
        const char* logged;
    } cases[] = {
        {"a file where the video folder goes",
         [&] {
             QDir().mkpath(m_home + "/blocked");
             testing_support::WriteFile(m_home + "/blocked/OrlaWebcamVideos", "a file");
             SetSetting(kRecordVideoSection, "Video_TargetPath", m_home + "/blocked");
         },
         "blocked/OrlaWebcamVideos",
         "CLumettaDlg::StartRecording@The video folder cannot be created or written"},
        {"a folder where the file goes",
         [&] {
             SetSetting(kRecordVideoSection, "Video_TargetPath", m_home + "/Videos");
             QDir().mkpath(VideoFolder() + "/OrlaWebcamVideo_0000.avi");
         },
         "OrlaWebcamVideo_0000.avi\" could not be created", ""},
    };
    const auto clickAndExpectNothing = [&] {
        Click(CLumettaDlg::IDC_RECORD);
        ExpectNotRecording();
        EXPECT_TRUE(m_modals.empty());
        EXPECT_TRUE(WaitFor([&] { return EnabledControls() == kEveryCommand; }));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_window->IsPreviewOn());
        m_dialogs.clear();
        c.arrange();
        clickAndExpectNothing();
        ASSERT_EQ(m_dialogs.size(), 1u);
        EXPECT_TRUE(m_dialogs[0].text.contains(c.told)) << m_dialogs[0].text.toStdString();
        EXPECT_EQ(m_dialogs[0].type, ui::MB_OK | ui::MB_ICONERROR);
        if (*c.logged != '\0') {
            EXPECT_TRUE(WindowLog().contains(c.logged));
        }
    }
    // The live picture is back, and the next click records.
    ASSERT_TRUE(WaitForPreview());
    ASSERT_TRUE(m_window->IsPreviewOn());
    QDir(VideoFolder()).removeRecursively();
    Click(CLumettaDlg::IDC_RECORD);
    EXPECT_TRUE(m_window->IsRecording());
    const double seconds = RecordFor(kRecordSeconds);
    Click(CLumettaDlg::IDC_RECORD);
    ExpectPlayable(VideoFolder() + "/OrlaWebcamVideo_0000.avi", seconds, true);
    ASSERT_TRUE(WaitForPreview());

    // Without a live picture nothing starts, and nothing is said.
    dshow::RemoveVirtualDevice("usb#vid_1234&pid_0001#1");
    m_window->StartStreaming();
    ASSERT_FALSE(m_window->IsPreviewOn());
    m_dialogs.clear();
    m_modals.clear();
    QDir(VideoFolder()).removeRecursively();
    clickAndExpectNothing();
    EXPECT_TRUE(m_dialogs.empty());
    EXPECT_TRUE(
        WindowLog().contains("CLumettaDlg::StartRecording@Preview False in StartRecording.... "));
    EXPECT_FALSE(QFileInfo::exists(VideoFolder()));
}

// A disk that fills up while recording: the stop tells the user that the
// file is cut short, and the review still offers what was written.
TEST_F(RecordingTest, ARecordingCutShortByAFullDiskIsToldAtTheStop) {
    OpenWithCamera();
    testing_support::SmallDisk disk(m_home + "/small", 128 * 1024);
    ASSERT_TRUE(disk.IsValid());
    SetSetting(kRecordVideoSection, "Video_TargetPath", m_home + "/small");
    m_dialogs.clear();
    m_modals.clear();
    Click(CLumettaDlg::IDC_RECORD);
    ASSERT_TRUE(m_window->IsRecording());
    const QString file = m_home + "/small/OrlaWebcamVideos/OrlaWebcamVideo_0000.avi";
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(file).size() >= 96 * 1024; }));
    Click(CLumettaDlg::IDC_RECORD);
    ExpectNotRecording();
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_TRUE(m_dialogs[0].text.contains("could not be written to its end"))
        << m_dialogs[0].text.toStdString();
    EXPECT_TRUE(m_dialogs[0].text.contains("OrlaWebcamVideo_0000.avi"));
    EXPECT_EQ(m_dialogs[0].type, ui::MB_OK | ui::MB_ICONERROR);
    ASSERT_EQ(m_modals.size(), 1u);
    EXPECT_EQ(m_modals[0].files, QStringList{file});
}

// However the window is closed while it records, the file is finished first
// and stays in the video folder without a review.
TEST_F(RecordingTest, ClosingWhileRecordingFinishesTheFile) {
    struct Case {
        const char* name;
        std::function<void(CLumettaDlg&)> close;
    } cases[] = {
        {"window menu", [](CLumettaDlg& w) { ui::SendMessage(&w, WM_SYSCOMMAND, SC_CLOSE); }},
        {"window manager", [](CLumettaDlg& w) { w.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dshow::ResetVirtualDevices();
        m_window.reset();
        m_modals.clear();
        QDir(VideoFolder()).removeRecursively();
        OpenWithCamera();
        Click(CLumettaDlg::IDC_RECORD);
        ASSERT_TRUE(m_window->IsRecording());
        const double seconds = RecordFor(kRecordSeconds);
        c.close(*m_window);
        EXPECT_FALSE(m_window->isVisible());
        EXPECT_EQ(m_window->ModalResult(), ui::IDOK);
        EXPECT_FALSE(m_window->IsRecording());
        EXPECT_TRUE(m_modals.empty());
        ExpectPlayable(VideoFolder() + "/OrlaWebcamVideo_0000.avi", seconds, true);
    }
}

}  // namespace
}  // namespace capture_window_test
