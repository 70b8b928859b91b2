/*
 * Tests how the capture engine lists, names and binds cameras and microphones, and how the
 * property sheet and camera controls behave while a preview runs. Each fixture test adds virtual
 * devices and calls GetVideoCaptureDevices before any binding, because binding looks names up in
 * the tables that listing fills (m_devices and m_devicePaths). Results are checked through return
 * values, those tables, the engine's log records since the test began, and dialog requests caught
 * by a responder that each test removes again. The first test checks MakeUniqueDeviceName on its
 * own, without the fixture.
 */
#include "CaptureFixture.h"
#include "platform/dshow/DeviceControls.h"
#include "platform/dshow/widgets/PropertyFrame.h"
#include "platform/ui/Dialogs.h"

using namespace dshow;
using testing_support::Camera;
using testing_support::Microphone;
using testing_support::WaitFor;

namespace {

// Each case gives the names listed so far and a new name, and expects the returned suffix. The
// suffix is empty when no entry holds the name. Otherwise it is one more than the number in
// brackets in the last entry holding it: "Cam (3x)" yields 3 + 1 = 4. An entry with no bracketed
// number, such as "Camera" for "Cam", yields 1.
TEST(MakeUniqueDeviceName, SuffixFollowsTheLastEntryHoldingTheName) {
    struct Case {
        QStringList list;
        const char* name;
        const char* suffix;
    };
    const Case cases[] = {
        {{}, "Cam", ""},
        {{"Other"}, "Cam", ""},
        {{"USB Camera"}, "USB Camera", "1"},
        {{"USB Camera", "USB Camera (1)"}, "USB Camera", "2"},
        {{"Camera"}, "Cam", "1"},
        {{"Cam (USB)"}, "Cam (USB)", "1"},
        {{"Cam (7"}, "Cam", "1"},             // no closing bracket: nothing between
        {{"Cam (3x)"}, "Cam", "4"},           // leading digits count
        {{"Cam (2)", "Webcam"}, "cam", "1"},  // case-sensitive: only Webcam holds "cam"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoCapture::MakeUniqueDeviceName(c.list, QString::fromUtf8(c.name)),
                  QString::fromUtf8(c.suffix));
    }
}

class DeviceListTest : public CaptureTest {};

// The list starts as {"stale"} and comes back empty, so the call replaces its output rather than
// appending to it. Having no camera still counts as success.
TEST_F(DeviceListTest, NoCameraGivesAnEmptyListAndTrue) {
    QStringList devices{"stale"};
    EXPECT_TRUE(capture.GetVideoCaptureDevices(devices));
    EXPECT_TRUE(devices.isEmpty());
    EXPECT_TRUE(Logged("GetVideoCaptureDevices", "GetVideoCaptureDevices entered"));
    EXPECT_TRUE(Logged("GetVideoCaptureDevices", "GetVideoCaptureDevices closed"));
}

// The expected list shows how repeated generic names gain suffixes and how some generic names
// become model names. Those model names come from the engine's table of path fragments, and only
// when the friendly name is the generic one.
TEST_F(DeviceListTest, NamesModelsAndSuffixes) {
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, const char*>> cameras;  // friendly name, path
        QStringList expected;
    };
    const Case cases[] = {
        {"generic twice",
         {{"USB video device", "usb#vid_046d&pid_0825#1"},
          {"USB video device", "usb#vid_046d&pid_0825#2"}},
         {"USB video device", "USB video device (1)"}},
        {"shorter name after a longer one", {{"Camera", "a"}, {"Cam", "b"}}, {"Camera", "Cam (1)"}},
        {"bracketed name repeated",
         {{"Cam (USB)", "a"}, {"Cam (USB)", "b"}},
         {"Cam (USB)", "Cam (USB) (1)"}},
        {"three repeats stay apart",
         {{"Cam (USB)", "a"}, {"Cam (USB)", "b"}, {"Cam (USB)", "c"}},
         {"Cam (USB)", "Cam (USB) (1)", "Cam (USB) (2)"}},
        {"models by hardware id",
         {{"usb video device", "\\\\?\\usb#vid_5c1f&pid_a100&mi_00#6"},
          {"USB Video Device", "usb#vid_5c1f&pid_a200#7"}},
         {"Orla Webcam A100", "Orla Webcam HD A200"}},
        {"fragment search is case-sensitive",
         {{"USB video device", "usb#VID_5C1F&PID_A100#1"}},
         {"USB video device"}},
        {"model table only for the generic name",
         {{"Other cam", "usb#vid_5c1f&pid_a100#1"}},
         {"Other cam"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from no devices, so cameras from the previous case are not listed
        // again.
        dshow::ResetVirtualDevices();
        for (const auto& [name, path] : c.cameras) {
            AddVirtualDevice(
                Camera(QString::fromUtf8(name), QString::fromUtf8(path), {{160, 120}}));
        }
        QStringList devices;
        ASSERT_TRUE(capture.GetVideoCaptureDevices(devices));
        EXPECT_EQ(devices, c.expected);
        // m_devices holds one entry per listed name, and m_devicePaths is keyed by the shown,
        // possibly suffixed name. The last listed name therefore maps to the last camera's path.
        EXPECT_EQ(capture.m_devices.size(), static_cast<size_t>(c.expected.size()));
        EXPECT_EQ(capture.m_devicePaths.at(c.expected.last()),
                  QString::fromUtf8(c.cameras.back().second));
    }
}

// A camera that reports no video sizes is probed but never listed.
TEST_F(DeviceListTest, CamerasWithoutVideoSizesAreLeftOut) {
    AddVirtualDevice(Camera("Sizeless", "a", {}));
    AddVirtualDevice(Camera("Good", "b", {{160, 120}}));
    QStringList devices;
    ASSERT_TRUE(capture.GetVideoCaptureDevices(devices));
    EXPECT_EQ(devices, QStringList{"Good"});
    // Every probe moves the bound moniker; the last probe was Good.
    ASSERT_NE(capture.m_pVideoMoniker, nullptr);
    EXPECT_EQ(capture.m_pVideoMoniker->Device().friendlyName, QStringLiteral("Good"));
}

// The listed sizes are 640, 320, 320, 640, 320. Listing ends before the second 640 because it
// repeats the first size, so the repeated 320 before it stays in. A name that was never listed
// returns false and leaves the list empty.
TEST_F(DeviceListTest, SizeListStopsAtTheFirstSizeComingRound) {
    AddVirtualDevice(
        Camera("Cam", "a", {{640, 480}, {320, 240}, {320, 240}, {640, 480}, {320, 240}}));
    QStringList devices;
    capture.GetVideoCaptureDevices(devices);
    QStringList sizes{"stale"};
    ASSERT_TRUE(capture.GetVideoResolutions(sizes, QStringLiteral("Cam")));
    EXPECT_EQ(sizes, QStringList({"640 X 480", "320 X 240", "320 X 240"}));
    EXPECT_FALSE(capture.GetVideoResolutions(sizes, QStringLiteral("Nobody")));
    EXPECT_TRUE(sizes.isEmpty());
}

// The lookup uses the name exactly as listed. A miss returns a failure code and leaves the filter
// null, and a hit returns S_OK with a filter.
TEST_F(DeviceListTest, BindingAnUnlistedNameFailsWithoutFilter) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    QStringList devices;
    capture.GetVideoCaptureDevices(devices);
    FilterRef filter;
    EXPECT_TRUE(FAILED(
        capture.BindVideoDevice(filter, {}, QStringLiteral("cam"))));  // keys are case-sensitive
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(capture.BindVideoDevice(filter, {}, QStringLiteral("Cam")), S_OK);
    EXPECT_NE(filter, nullptr);
}

// Two microphones with the same friendly name both appear unchanged, unlike cameras, which gain a
// suffix.
TEST_F(DeviceListTest, MicrophonesAreListedByFriendlyName) {
    AddVirtualDevice(Microphone("Mic B", "pulse#b"));
    AddVirtualDevice(Microphone("Mic B", "pulse#c"));  // no suffixes for microphones
    QStringList devices;
    ASSERT_TRUE(capture.GetAudioCaptureDevices(devices));
    EXPECT_EQ(devices, QStringList({"Mic B", "Mic B"}));
}

// Initialize comes after a listing so that "Cam" can be found in the device tables.
TEST_F(DeviceListTest, AudioDeviceJoinsTheGraphOrReportsWhyNot) {
    AddVirtualDevice(Camera("Cam", "cam", {{160, 120}}));
    AddVirtualDevice(Microphone("Desk Mic", "pulse#desk"));
    QStringList devices;
    capture.GetVideoCaptureDevices(devices);
    ASSERT_TRUE(capture.Initialize(&owner, QStringLiteral("Cam"), &owner, 120, 160));

    // Unlike camera keys, the microphone name is matched without regard to case.
    capture.m_strAudioDeviceName = QStringLiteral("desk mic");  // matched ignoring case
    ASSERT_TRUE(capture.InitializeAudioDevice());
    EXPECT_TRUE(capture.IsAudioInGraph());
    FilterRef inGraph;
    EXPECT_EQ(capture.Graph()->FindFilterByName(QStringLiteral("Audio Capture"), inGraph), S_OK);

    // With no matching microphone, FindAudioCaptureDevice still returns true but leaves the
    // moniker null. Connecting then gives E_FAIL, and InitializeAudioDevice fails and logs why.
    capture.m_strAudioDeviceName = QStringLiteral("Nobody");
    EXPECT_TRUE(capture.FindAudioCaptureDevice());
    EXPECT_EQ(capture.m_pAudioMoniker, nullptr);
    EXPECT_EQ(capture.ConnectToSelectedAudioCaptureDevice(), E_FAIL);
    EXPECT_FALSE(capture.InitializeAudioDevice());
    EXPECT_TRUE(Logged("InitializeAudioDevice", "Failed to connect to the device !"));

    // The microphone vanishing between finding and binding shows the box.
    QStringList boxes;
    // The responder records each message box text and answers IDOK, so no box waits for a user.
    ui::SetDialogResponder([&](const ui::DialogRequest& request) {
        boxes << request.text;
        return QVariant(ui::IDOK);
    });
    capture.m_strAudioDeviceName = QStringLiteral("Desk Mic");
    ASSERT_TRUE(capture.FindAudioCaptureDevice());
    // Removing the microphone after it was found makes binding its moniker fail. Only this path
    // shows a box; the null-moniker path above does not.
    RemoveVirtualDevice(QStringLiteral("pulse#desk"));
    EXPECT_TRUE(FAILED(capture.ConnectToSelectedAudioCaptureDevice()));
    // Clearing the responder keeps later dialogs from reaching this lambda, which refers to the
    // local list.
    ui::SetDialogResponder({});
    EXPECT_EQ(boxes, QStringList{"Failed to connect to the audio capture device ! "});
    EXPECT_TRUE(
        Logged("ConnectToSelectedAudioCaptureDevice", "Couldn't bind moniker to filter object!"));
    capture.ReleaseInterfaces();
}

// With no camera selected, the call returns true without asking for any dialog. Once a preview
// runs, exactly one property-pages request names the camera.
TEST_F(DeviceListTest, PropertySheetOfTheSelectedCamera) {
    AddVirtualDevice(Camera("Cam", "cam", {{160, 120}}));
    QStringList asked;
    ui::SetDialogResponder([&](const ui::DialogRequest& request) {
        asked << request.kind + ":" + request.text;
        return QVariant();
    });
    EXPECT_TRUE(capture.ShowDevicePropertyPages());  // nothing selected: nothing shown
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    EXPECT_TRUE(capture.ShowDevicePropertyPages());
    ui::SetDialogResponder({});
    EXPECT_EQ(asked, QStringList{"propertypages:Cam"});
    // The sheet's filter does not stay behind as a second source.
    FilterRef left;
    EXPECT_TRUE(
        FAILED(capture.Graph()->FindFilterByName(QStringLiteral("Video Resolution"), left)));
    EXPECT_NE(capture.Graph()->Pipeline(), nullptr);  // the preview kept running
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();
}

// The controls are taken once from the preview's "Video Capture" filter. Each step then sets a
// lower brightness and waits for the frame to darken. Darkening shows that neither relisting nor
// the sheet cut these controls off from the running preview.
TEST_F(DeviceListTest, CameraControlsKeepReachingThePreview) {
    AddVirtualDevice(Camera("Cam", "cam", {{160, 120}}, true, false));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    FilterRef source;
    ASSERT_EQ(capture.Graph()->FindFilterByName(QStringLiteral("Video Capture"), source), S_OK);
    std::shared_ptr<DeviceControls> controls = GetPropertyPages(source);
    ASSERT_NE(controls, nullptr);
    constexpr quint32 kBrightness = 1;

    // Brightness of the top left of the newest frame: blue + green + red.
    auto topLeft = [this] {
        // The buffer is null until a frame has arrived, so -1 stands for "no frame yet".
        const unsigned char* frame = capture.Grabber().GetFrameBuffer();
        return frame == nullptr ? -1 : frame[0] + frame[1] + frame[2];
    };
    // A first frame must exist before any step, or the comparison in the loop would start from -1.
    ASSERT_TRUE(WaitFor([&] { return topLeft() >= 0; }));

    struct Step {
        const char* label;
        std::function<void()> before;
        int brightness;  // each step darker than the one before
    };
    const Step steps[] = {
        // The window lists the cameras again on every arrival and every burst.
        {"after a second listing",
         [this] {
             QStringList devices;
             capture.GetVideoCaptureDevices(devices);
         },
         -40},
        {"after the sheet was shown and closed",
         [this] {
             // The responder returns an empty value, so the sheet closes at once.
             ui::SetDialogResponder([](const ui::DialogRequest&) { return QVariant(); });
             capture.ShowDevicePropertyPages();
             ui::SetDialogResponder({});
         },
         -80},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        const int before = topLeft();
        step.before();
        ASSERT_TRUE(controls->Set(kBrightness, step.brightness));
        // The new frame must be more than 60 below the brightness read just before the step. This
        // is waited for, because new frames arrive asynchronously.
        EXPECT_TRUE(WaitFor([&] {
            const int now = topLeft();
            return now >= 0 && now < before - 60;
        })) << "before "
            << before << ", now " << topLeft();
    }
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();
}

}  // namespace
