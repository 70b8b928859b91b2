/*
 * Tests the preview side of the VideoCapture engine against virtual cameras added through the
 * CaptureTest fixture. Each test starts a preview, then checks the negotiated stream format, the
 * grabber's size, the renderer window placed inside the owner widget, the frames that reach the
 * window and the grabber, and the log records the engine writes. Renderer() finds the renderer
 * filter by name in the live graph, and tests poll it for frame counts. Tests end with
 * StopVideoPreview and then ReleaseInterfaces: stopping drops the pipeline, and releasing drops
 * the graph.
 */
#include "CaptureFixture.h"
#include "platform/dshow/widgets/VideoWindow.h"

using namespace dshow;
using testing_support::Camera;
using testing_support::FinalizeWatch;
using testing_support::WaitFor;

// Returns null in three cases: no graph exists yet, the graph has no filter under that name, or
// the filter found is not a VideoRenderer.
dshow::VideoRenderer* CaptureTest::Renderer() const {
    FilterRef filter;
    if (!capture.Graph() ||
        FAILED(capture.Graph()->FindFilterByName(QStringLiteral("Video Renderer"), filter))) {
        return nullptr;
    }
    return dynamic_cast<VideoRenderer*>(filter.get());
}

namespace {

class PreviewTest : public CaptureTest {};

// Initialize was never called, so the media control is null. StopVideoPreview still reports
// success and logs only its entry and the null-check branch.
TEST_F(PreviewTest, StopBeforeInitializeIsFine) {
    EXPECT_TRUE(capture.StopVideoPreview());
    EXPECT_EQ(LogRecords(),
              QStringList({"VideoCapture::StopVideoPreview@Stop the Video Preview entered",
                           "VideoCapture::StopVideoPreview@if(NULL == m_pMC) "}));
}

TEST_F(PreviewTest, PreviewPaintsTheOwnerAndFeedsTheGrabberAtFourteenFps) {
    // The camera offers 320x240 and 640x480. Asking for the larger size makes the stream config
    // switch away from the first listed format.
    AddVirtualDevice(Camera("Cam", "usb#vid_1234&pid_5678#1", {{320, 240}, {640, 480}}));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 640, 480));
    EXPECT_EQ(capture.DevicePath(), QStringLiteral("usb#vid_1234&pid_5678#1"));
    EXPECT_TRUE(capture.IsPreviewBuilt());
    EXPECT_FALSE(capture.IsPreviewFaked());

    AM_MEDIA_TYPE format;
    ASSERT_EQ(capture.StreamConfig()->GetFormat(format), S_OK);
    EXPECT_EQ(format.video.AvgTimePerFrame, 714285);  // 10,000,000 / 14, truncated
    EXPECT_EQ(format.video.bmiHeader.biWidth, 640);
    EXPECT_EQ(format.video.bmiHeader.biHeight, 480);
    // The grabber follows the negotiated camera size, not the window size, at three bytes per
    // pixel.
    EXPECT_EQ(capture.Grabber().width, 640);
    EXPECT_EQ(capture.Grabber().height, 480);
    EXPECT_EQ(capture.Grabber().bytesPerPixel, 3);

    VideoRenderer* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    // As a clipping child window, the renderer draws only inside the owner widget.
    EXPECT_EQ(renderer->WindowStyle(), WS_CHILD | WS_CLIPCHILDREN);
    // The video window is created after frames start, so the first half of the condition keeps the
    // count from being read through a null window.
    ASSERT_TRUE(WaitFor([&] {
        return VideoWindowOf(*renderer) && VideoWindowOf(*renderer)->FramesPainted() >= 3;
    }));
    EXPECT_EQ(VideoWindowOf(*renderer)->parentWidget(), &owner);
    EXPECT_EQ(VideoWindowOf(*renderer)->geometry(), owner.rect());
    // The window is shown frames of its own size; photos still get the
    // camera's whole picture from the grabber.
    EXPECT_EQ(VideoWindowOf(*renderer)->Frame().size(), QSize(320, 240));
    ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 3; }));

    // The negotiated stream runs at exactly 10,000,000/714,285 frames per second.
    GstElement* pipeline = capture.Graph()->Pipeline();
    ASSERT_NE(pipeline, nullptr);
    // Reads the framerate fraction from the current caps on the sink pad of the last sink the bin
    // iterator yields.
    const std::vector<GstElement*> sinks =
        testing_support::Elements(gst_bin_iterate_sinks(GST_BIN(pipeline)));
    ASSERT_FALSE(sinks.empty());
    const GstRef<GstPad> pad(gst_element_get_static_pad(sinks.back(), "sink"));
    const GstRef<GstCaps> caps(gst_pad_get_current_caps(pad.get()));
    ASSERT_NE(caps, nullptr);
    int numerator = 0;
    int denominator = 0;
    ASSERT_TRUE(gst_structure_get_fraction(gst_caps_get_structure(caps.get(), 0), "framerate",
                                           &numerator, &denominator));
    // Cross-multiplying keeps the check exact, and long long avoids overflow. For example,
    // 10,000,000/714,285 reduces to 2,000,000/142,857, and 2,000,000 × 714,285 = 10,000,000 ×
    // 142,857 = 1,428,570,000,000.
    EXPECT_EQ(static_cast<long long>(numerator) * 714285, 10000000LL * denominator);

    const QStringList expected = {
        "VideoCapture::Initialize@Enter the Initialize() Method",
        "VideoCapture::GetDirectShowInterfaces@End of the GetDirectShowInterfaces()",
        "VideoCapture::BuildPreviewGraph@Enter the Build Preview Graph",
        "VideoCapture::Initialize@End of the Initialize() method",
        "VideoCapture::StartVideoPreview@Enter the Start Video Preview() ",
        "VideoCapture::BuildPreviewGraph@Enter the Build Preview Graph",
        "VideoCapture::StartVideoPreview@End of the Start Video Preview() ",
    };
    QStringList records = LogRecords();
    // Drops the records that come before the Initialize entry. If that entry is missing, find
    // returns end, the whole list is erased, and the comparison fails.
    records.erase(records.begin(), std::find(records.begin(), records.end(), expected.front()));
    EXPECT_EQ(records, expected);

    // Starting again neither rebuilds nor fails.
    EXPECT_TRUE(capture.StartVideoPreview());
    // The test treats a renderer under the suffixed name as the sign of a second build. The lookup
    // must fail for the second start to count as reusing the graph.
    FilterRef second;
    EXPECT_TRUE(
        FAILED(capture.Graph()->FindFilterByName(QStringLiteral("Video Renderer 0001"), second)));

    // The watch is attached before stopping so it can see the stop finalize the pipeline.
    FinalizeWatch watch(pipeline);
    EXPECT_TRUE(capture.StopVideoPreview());
    EXPECT_TRUE(Logged("StopVideoPreview", "Stop the Video Preview closed"));
    // Stopping clears only the pipeline. The graph itself stays until ReleaseInterfaces.
    EXPECT_EQ(capture.Graph()->Pipeline(), nullptr);
    EXPECT_TRUE(watch.Finalized());
    capture.ReleaseInterfaces();
    EXPECT_EQ(capture.Graph(), nullptr);
    // The window leaves the owner asynchronously, so the test polls rather than checking once.
    EXPECT_TRUE(WaitFor([&] { return owner.findChildren<VideoWindowWidget*>().isEmpty(); }));
}

// The false flag builds a camera without a preview pin. The engine then feeds the renderer from
// its single capture pin and marks the preview as faked.
TEST_F(PreviewTest, CameraWithoutPreviewPinPreviewsThroughItsCaptureOutput) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}, false));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 160, 120));
    EXPECT_TRUE(capture.IsPreviewFaked());
    EXPECT_TRUE(
        Logged("BuildPreviewGraph", "preview was faked up for us using the (only) capture pin"));
    ASSERT_TRUE(WaitFor([&] { return Renderer() && Renderer()->FramesReceived() >= 2; }));
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();
}

// 1920x1080 is not offered, so setting the size fails and is logged under Initialize. The format
// stays at the first listed 320x240, yet the 14 fps frame time is still applied.
TEST_F(PreviewTest, RefusedSizeKeepsTheCamerasOwnFormat) {
    AddVirtualDevice(Camera("Cam", "a", {{320, 240}, {160, 120}}));
    ASSERT_TRUE(StartPreview(QStringLiteral("Cam"), 1920, 1080));
    EXPECT_TRUE(Logged("Initialize", "Cannot set frame rate for preview"));
    AM_MEDIA_TYPE format;
    ASSERT_EQ(capture.StreamConfig()->GetFormat(format), S_OK);
    EXPECT_EQ(format.video.bmiHeader.biWidth, 320);
    // The build after it still sets the rate alone.
    EXPECT_EQ(format.video.AvgTimePerFrame, 714285);
    ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 1; }));
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();
}

// Devices are listed once before the loop so that "Cam" is known when the last case removes it.
// Every case must fail Initialize, log the connect failure, and leave no graph after
// ReleaseInterfaces.
TEST_F(PreviewTest, InitializeFailsCleanlyForNamesThatAreNoCamera) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    AddVirtualDevice(testing_support::Microphone("Mic", "pulse#m"));
    QStringList devices;
    capture.GetVideoCaptureDevices(devices);
    struct Case {
        const char* label;
        const char* name;
        bool removeFirst;
    };
    const Case cases[] = {
        {"never listed", "Nobody", false},
        {"a microphone", "Mic", false},
        {"pulled out after listing", "Cam", true},
    };
    // Cases run in table order. The removal case comes last because the earlier ones expect the
    // camera to still be listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.removeFirst) {
            RemoveVirtualDevice(QStringLiteral("a"));
        }
        EXPECT_FALSE(capture.Initialize(&owner, QString::fromUtf8(c.name), &owner, 120, 160));
        EXPECT_TRUE(Logged("Initialize", "Failed to connect to the device "));
        capture.ReleaseInterfaces();
        EXPECT_EQ(capture.Graph(), nullptr);
    }
}

// The notify window stands in for the graph-event receiver, and the camera's removal must post at
// least one event to it.
TEST_F(PreviewTest, CameraPulledOutDuringPreview) {
    AddVirtualDevice(Camera("Cam", "a", {{160, 120}}));
    testing_support::GraphEventWindow notify;
    QStringList devices;
    capture.GetVideoCaptureDevices(devices);
    ASSERT_TRUE(capture.Initialize(&notify, QStringLiteral("Cam"), &owner, 120, 160));
    ASSERT_TRUE(capture.StartVideoPreview());
    ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 1; }));
    GstElement* pipeline = capture.Graph()->Pipeline();
    FinalizeWatch watch(pipeline);

    RemoveVirtualDevice(QStringLiteral("a"));
    ASSERT_TRUE(WaitFor([&] { return notify.graphEvents >= 1; }));
    EXPECT_TRUE(capture.StopVideoPreview());
    EXPECT_TRUE(watch.Finalized());
    // Running it again fails with the log texts, and nothing is left running.
    EXPECT_FALSE(capture.StartVideoPreview());
    EXPECT_TRUE(Logged("StartVideoPreview", "stop parts that ran "));
    EXPECT_TRUE(Logged("StartVideoPreview", "Cannot run preview graph"));
    EXPECT_EQ(capture.Graph()->Pipeline(), nullptr);
    capture.ReleaseInterfaces();
    // Relisting after release shows an empty list, which confirms the removed device is no longer
    // enumerated.
    capture.GetVideoCaptureDevices(devices);
    EXPECT_TRUE(devices.isEmpty());
}

// A second StartPreview with another name reinitializes onto that camera. Afterwards the owner
// holds exactly one video window, so the old window is replaced rather than added to.
TEST_F(PreviewTest, ReinitializingMovesThePreviewToAnotherCamera) {
    AddVirtualDevice(Camera("First", "a", {{160, 120}}));
    AddVirtualDevice(Camera("Second", "b", {{320, 240}}));
    ASSERT_TRUE(StartPreview(QStringLiteral("First"), 160, 120));
    ASSERT_TRUE(StartPreview(QStringLiteral("Second"), 320, 240));
    EXPECT_EQ(capture.DevicePath(), QStringLiteral("b"));
    ASSERT_TRUE(WaitFor([&] { return capture.Grabber().grabber->FramesSeen() >= 1; }));
    EXPECT_EQ(capture.Grabber().width, 320);
    EXPECT_TRUE(WaitFor([&] { return owner.findChildren<VideoWindowWidget*>().size() == 1; }));
    capture.StopVideoPreview();
    capture.ReleaseInterfaces();
}

}  // namespace
