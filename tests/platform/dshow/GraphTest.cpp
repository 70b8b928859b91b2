/*
 * Tests for the capture graph: a virtual camera bound from its moniker into a filter graph, a
 * capture graph builder that renders its preview stream through a Sample Grabber to a video
 * renderer painting into a Qt widget, and the GStreamer pipeline the graph builds when it runs.
 * GraphTest::Open must come first in each test. It adds the camera, creates the graph and builder,
 * joins them, and adds the camera's filter as "Video Capture". RenderPreview then connects the
 * grabber and renderer. The tests cover RenderStream results by pin, the frame layout in the
 * grabber, teardown on Stop, format choice, device loss, camera controls, and warnings logged to
 * platform.dshow.
 */
#include <QSlider>
#include <QWidget>

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/Log.h"
#include "platform/dshow/Moniker.h"
#include "platform/dshow/SampleGrabber.h"
#include "platform/dshow/VirtualDeviceFixture.h"
#include "platform/dshow/widgets/PropertyFrame.h"
#include "platform/dshow/widgets/VideoWindow.h"
#include "platform/ui/Dialogs.h"
#include "support/Warnings.h"

using namespace dshow;
using namespace testing_support;

namespace {

// A graph with one virtual camera in it, as the engine builds it.
class GraphTest : public VirtualDeviceTest {
protected:
    // Each call replaces graph and builder, so a loop can open one fresh graph per case.
    void Open(const DeviceRecord& camera) {
        AddVirtualDevice(camera);
        ASSERT_EQ(CreateFilterGraph(graph), S_OK);
        ASSERT_EQ(CreateCaptureGraphBuilder(builder), S_OK);
        ASSERT_EQ(builder->SetFiltergraph(graph), S_OK);
        // back() is the camera most recently added, which is what a test opening several cameras
        // in turn needs, given that devices list in the order they were added.
        ASSERT_EQ(Moniker(EnumerateDevices(DeviceCategory::VideoInput).back()).BindToObject(source),
                  S_OK);
        ASSERT_EQ(graph->AddFilter(source, QStringLiteral("Video Capture")), S_OK);
    }
    // Camera -> Sample Grabber -> renderer, the renderer painting into owner.
    HRESULT RenderPreview() {
        // The setup calls' results are ignored; only RenderStream's result is returned, so a test
        // can check the preview-pin answer.
        CreateSampleGrabber(grabberFilter);
        QueryInterface(grabberFilter, grabber);
        graph->AddFilter(grabberFilter, QStringLiteral("Sample Grabber"));
        // Turned on before Run so GetCurrentBuffer has a copy of the latest frame to hand out.
        grabber->SetBufferSamples(true);
        const HRESULT hr = builder->RenderStream(PinCategory::Preview, MajorType::Video, source,
                                                 grabberFilter, nullptr);
        graph->put_Owner(&owner);
        graph->put_Visible(OATRUE);
        return hr;
    }
    // Returns null when RenderStream added no "Video Renderer", or when that filter is not a
    // VideoRenderer.
    VideoRenderer* Renderer() {
        FilterRef filter;
        graph->FindFilterByName(QStringLiteral("Video Renderer"), filter);
        return dynamic_cast<VideoRenderer*>(filter.get());
    }

    // Declared first, so it is destroyed last, after the graph whose video window it parents.
    QWidget owner;
    std::shared_ptr<FilterGraph> graph;
    std::shared_ptr<CaptureGraphBuilder> builder;
    FilterRef source;
    FilterRef grabberFilter;
    std::shared_ptr<SampleGrabber> grabber;
};

TEST_F(GraphTest, RenderStreamAnswersByThePinsTheCameraHas) {
    struct Case {
        bool previewPin;
        MajorType type;
        HRESULT expected;
        bool smartTee;
    };
    // A camera with a preview pin renders directly. Without one, the answer is VFW_S_NOPREVIEWPIN
    // and a Smart Tee is inserted. Interleaved or audio types fail with nothing added.
    const Case cases[] = {
        {true, MajorType::Video, S_OK, false},
        {false, MajorType::Video, VFW_S_NOPREVIEWPIN, true},
        {true, MajorType::Interleaved, E_FAIL, false},
        {false, MajorType::Audio, E_FAIL, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // A new path per case (usb#0, usb#1, ...) keeps the devices distinct, and n++ advances it
        // for the next case.
        Open(Camera("Cam", QStringLiteral("usb#%1").arg(n++), {{160, 120}}, c.previewPin));
        EXPECT_EQ(builder->RenderStream(PinCategory::Preview, c.type, source, nullptr, nullptr),
                  c.expected);
        FilterRef tee;
        EXPECT_EQ(SUCCEEDED(graph->FindFilterByName(QStringLiteral("Smart Tee"), tee)), c.smartTee);
        FilterRef renderer;
        // The renderer exists exactly when RenderStream succeeded, and VFW_S_NOPREVIEWPIN counts
        // as success.
        EXPECT_EQ(SUCCEEDED(graph->FindFilterByName(QStringLiteral("Video Renderer"), renderer)),
                  SUCCEEDED(c.expected));
    }
}

TEST_F(GraphTest, FramesReachTheOwnerWidgetAndTheGrabberBottomUp) {
    // 161 pixels need a padded row; the still colour bars are grey at the top
    // left and dark at the bottom left.
    Open(Camera("Cam", "usb#1", {{161, 121}}, true, false));
    // Twice the frame size, so the picture is shown scaled into the owner.
    owner.resize(322, 242);
    owner.show();
    ASSERT_EQ(RenderPreview(), S_OK);
    std::shared_ptr<StreamConfig> config;
    ASSERT_EQ(builder->FindInterface(PinCategory::Capture, MajorType::Video, source, config), S_OK);
    AM_MEDIA_TYPE format;
    ASSERT_EQ(config->GetFormat(format), S_OK);
    // DirectShow frame times are in 100-nanosecond units, so this is 71.4 ms per frame; the
    // connected type below must carry it.
    format.video.AvgTimePerFrame = 714285;
    ASSERT_EQ(config->SetFormat(format), S_OK);

    AM_MEDIA_TYPE connected;
    ASSERT_EQ(grabber->GetConnectedMediaType(connected), S_OK);
    EXPECT_EQ(connected.subtype, SubType::RGB24);
    EXPECT_EQ(connected.video.bmiHeader.biWidth, 161);
    EXPECT_EQ(connected.video.bmiHeader.biHeight, 121);
    EXPECT_EQ(connected.video.bmiHeader.biBitCount, 24);
    EXPECT_EQ(connected.video.AvgTimePerFrame, 714285);

    LONG size = 0;
    // A null buffer asks only for the size. Before Run there is no frame, so the answer is
    // VFW_E_WRONG_STATE.
    EXPECT_EQ(grabber->GetCurrentBuffer(&size, nullptr), VFW_E_WRONG_STATE);  // nothing yet
    ASSERT_TRUE(SUCCEEDED(graph->Run()));
    VideoRenderer* renderer = Renderer();
    ASSERT_NE(renderer, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        return VideoWindowOf(*renderer) && VideoWindowOf(*renderer)->FramesPainted() >= 3;
    }));
    // Frames painted and frames grabbed are counted separately, so both are waited for.
    ASSERT_TRUE(WaitFor([&] { return grabber->FramesSeen() >= 3; }));
    EXPECT_EQ(VideoWindowOf(*renderer)->parentWidget(), &owner);
    // The owner shows the camera's picture: grey bars at the top left.
    const QColor topLeft = owner.grab().toImage().pixelColor(2, 2);
    EXPECT_GT(topLeft.red(), 150);
    EXPECT_NEAR(topLeft.red(), topLeft.blue(), 12);

    ASSERT_EQ(grabber->GetCurrentBuffer(&size, nullptr), S_OK);
    // A 161-pixel row is 483 bytes of RGB24, padded to 484 for 4-byte row alignment; 121 rows make
    // 58564 bytes.
    ASSERT_EQ(size, 484 * 121);
    std::vector<unsigned char> pixels(size);
    LONG tooSmall = size - 1;
    // The size goes in and out: a buffer one byte short is refused with E_OUTOFMEMORY rather than
    // filled in part.
    EXPECT_EQ(grabber->GetCurrentBuffer(&tooSmall, pixels.data()), E_OUTOFMEMORY);
    ASSERT_EQ(grabber->GetCurrentBuffer(&size, pixels.data()), S_OK);
    // Rows are stored bottom-up, so row 120 at offset 120*484 holds the top of the picture.
    const unsigned char* top = &pixels[120 * 484];  // last row in memory is the picture's top
    const unsigned char* bottom = &pixels[0];
    EXPECT_GT(top[0], 150);
    EXPECT_NEAR(top[0], top[1], 8);
    EXPECT_NEAR(top[1], top[2], 8);
    EXPECT_LT(bottom[0] + bottom[1] + bottom[2], 3 * 150);
    // Offset 483 is the pad byte at the end of the first stored row, and it is zero.
    EXPECT_EQ(pixels[483], 0);  // the padding byte
    EXPECT_EQ(graph->Stop(), S_OK);
    // The last frame of a stopped graph is not handed out as the current one.
    EXPECT_EQ(grabber->GetCurrentBuffer(&size, nullptr), VFW_E_WRONG_STATE);
}

TEST_F(GraphTest, StopLeavesNoPipelineOrElementBehind) {
    Open(Camera("Cam", "usb#1", {{160, 120}}, false));
    // The camera has no preview pin, so the graph goes through the Smart Tee path.
    ASSERT_EQ(RenderPreview(), VFW_S_NOPREVIEWPIN);
    ASSERT_TRUE(SUCCEEDED(graph->Run()));
    ASSERT_TRUE(WaitFor([&] { return grabber->FramesSeen() >= 1; }));
    GstElement* pipeline = graph->Pipeline();
    ASSERT_NE(pipeline, nullptr);
    // The graph holds the only reference, so releasing it on Stop must finalize the pipeline.
    EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(pipeline), 1);
    FinalizeWatch pipelineWatch(pipeline);
    std::vector<std::unique_ptr<FinalizeWatch>> elementWatches;
    // Every element, nested bins included, gets a watch so leaked references show up after Stop.
    for (GstElement* element : Elements(gst_bin_iterate_recurse(GST_BIN(pipeline)))) {
        elementWatches.push_back(std::make_unique<FinalizeWatch>(element));
    }
    ASSERT_GT(elementWatches.size(), 5u);

    EXPECT_EQ(graph->Stop(), S_OK);
    EXPECT_EQ(graph->Pipeline(), nullptr);
    EXPECT_EQ(graph->GetState(), State_Stopped);
    EXPECT_TRUE(pipelineWatch.Finalized());
    for (auto& watch : elementWatches) {
        EXPECT_TRUE(watch->Finalized());
    }
    // Running again builds a fresh pipeline from the same filters.
    ASSERT_TRUE(SUCCEEDED(graph->Run()));
    const int seen = grabber->FramesSeen();
    ASSERT_TRUE(WaitFor([&] { return grabber->FramesSeen() > seen; }));
    // Resetting the running graph checks that destruction alone tears it down.
    graph.reset();
}

TEST_F(GraphTest, SetFormatRefusesSizesTheCameraDoesNotList) {
    Open(Camera("Cam", "usb#1", {{320, 240}, {160, 120}}));
    std::shared_ptr<StreamConfig> config;
    ASSERT_EQ(builder->FindInterface(PinCategory::Capture, MajorType::Video, source, config), S_OK);
    // Only the video type offers the stream config.
    EXPECT_EQ(builder->FindInterface(PinCategory::Capture, MajorType::Interleaved, source, config),
              E_NOINTERFACE);
    // Fetched again so the test does not rely on what the failed lookup left in config.
    ASSERT_EQ(builder->FindInterface(PinCategory::Capture, MajorType::Video, source, config), S_OK);
    AM_MEDIA_TYPE format;
    ASSERT_EQ(config->GetFormat(format), S_OK);
    // The current format starts at the first listed size.
    EXPECT_EQ(format.video.bmiHeader.biWidth, 320);
    format.video.bmiHeader.biWidth = 1920;
    format.video.bmiHeader.biHeight = 1080;
    // 1920x1080 is not in the camera's list, so it is refused; 160x120 is listed, so it is taken
    // and read back.
    EXPECT_EQ(config->SetFormat(format), VFW_E_INVALIDMEDIATYPE);
    format.video.bmiHeader.biWidth = 160;
    format.video.bmiHeader.biHeight = 120;
    EXPECT_EQ(config->SetFormat(format), S_OK);
    ASSERT_EQ(config->GetFormat(format), S_OK);
    EXPECT_EQ(format.video.bmiHeader.biWidth, 160);
}

TEST_F(GraphTest, CameraPulledOutWhileRunningPostsAGraphEvent) {
    Open(Camera("Cam", "usb#gone", {{160, 120}}));
    testing_support::GraphEventWindow window;
    // Graph events go to this window as message WM_APP + 1; graphEvents counts them.
    graph->SetNotifyWindow(&window, ui::WM_APP + 1, 0);
    ASSERT_EQ(RenderPreview(), S_OK);
    ASSERT_TRUE(SUCCEEDED(graph->Run()));
    ASSERT_TRUE(WaitFor([&] { return grabber->FramesSeen() >= 1; }));
    RemoveVirtualDevice(QStringLiteral("usb#gone"));
    ASSERT_TRUE(WaitFor([&] { return window.graphEvents >= 1; }));
    LONG code = 0;
    ui::LPARAM p1 = 0;
    ui::LPARAM p2 = 0;
    // A zero timeout reads the queued event without waiting.
    ASSERT_EQ(graph->GetEvent(code, p1, p2, 0), S_OK);
    EXPECT_EQ(code, EC_DEVICE_LOST);
    // Stop still succeeds after the device is lost.
    EXPECT_EQ(graph->Stop(), S_OK);
    // The graph cannot start again without its camera.
    EXPECT_EQ(graph->Run(), VFW_E_NO_CAPTURE_HARDWARE);
    EXPECT_EQ(graph->Pipeline(), nullptr);
}

TEST_F(GraphTest, VirtualCameraControlsChangeTheRunningPicture) {
    Open(Camera("Cam", "usb#1", {{160, 120}}));
    ASSERT_EQ(RenderPreview(), S_OK);
    std::shared_ptr<DeviceControls> controls = GetPropertyPages(source);
    ASSERT_NE(controls, nullptr);
    QStringList names;
    for (const DeviceControl& control : controls->List()) {
        names << control.name;
    }
    // The controls are listed in this order, one entry each.
    EXPECT_EQ(names, QStringList({"Brightness", "Contrast", "Saturation", "Hue"}));
    ASSERT_TRUE(SUCCEEDED(graph->Run()));
    // Control 1 set to 50 shows up below as brightness 0.5 on the running videobalance element;
    // 101 and the unknown control 99 are both refused.
    EXPECT_TRUE(controls->Set(1, 50));
    EXPECT_FALSE(controls->Set(1, 101));
    EXPECT_FALSE(controls->Set(99, 0));
    GstElement* balance = nullptr;
    for (GstElement* element : Elements(gst_bin_iterate_recurse(GST_BIN(graph->Pipeline())))) {
        // The element is found by its factory name; if there were several, the last one would be
        // kept.
        if (g_str_equal(GST_OBJECT_NAME(gst_element_get_factory(element)), "videobalance")) {
            balance = element;
        }
    }
    ASSERT_NE(balance, nullptr);
    double brightness = 0;
    g_object_get(balance, "brightness", &brightness, nullptr);
    EXPECT_DOUBLE_EQ(brightness, 0.5);

    // The sheet goes through the dialog responder.
    ui::DialogRequest asked;
    // The responder records the request and returns an empty answer, so no sheet is shown during
    // the test.
    ui::SetDialogResponder([&](const ui::DialogRequest& request) {
        asked = request;
        return QVariant();
    });
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 40, 40, QString(), source), S_OK);
    // Cleared before the function returns, because the lambda holds a reference to the local
    // asked.
    ui::SetDialogResponder({});
    EXPECT_EQ(asked.kind, QStringLiteral("propertypages"));
    // The request carries the camera's friendly name as its text.
    EXPECT_EQ(asked.text, QStringLiteral("Cam"));
    graph->Stop();
}

TEST_F(GraphTest, FailuresWarnNamingTheFilterAndPin) {
    // Warnings are on and debug output off unless QT_LOGGING_RULES says so.
    EXPECT_TRUE(lcDshow().isWarningEnabled());
    EXPECT_FALSE(lcDshow().isDebugEnabled());

    Open(Camera("Cam", "usb#1", {{160, 120}}));
    // Collects warnings of the platform.dshow category so they can be read back with TakeText.
    testing_support::CategoryWarnings warnings("platform.dshow");
    FilterRef grabber;
    CreateSampleGrabber(grabber);
    graph->AddFilter(grabber, QStringLiteral("Sample Grabber"));
    const PinRef capture = source->FindPin(QStringLiteral("Capture"));
    const PinRef grabberOutput = grabber->FindPin(QStringLiteral("Output"));
    // Linking the capture pin to the grabber's Output pin is refused, and the warning must name
    // both filters and both pins.
    EXPECT_EQ(graph->ConnectDirect(capture, grabberOutput), VFW_E_CANNOT_CONNECT);
    QString text = warnings.TakeText();
    EXPECT_TRUE(text.contains(QStringLiteral("filter \"Video Capture\" pin \"Capture\"")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("filter \"Sample Grabber\" pin \"Output\"")))
        << text.toStdString();

    ASSERT_EQ(graph->ConnectDirect(capture, grabber->FindPin(QStringLiteral("Input"))), S_OK);
    EXPECT_TRUE(warnings.TakeText().isEmpty());  // success says nothing

    // A graph whose camera is gone names the camera's filter.
    RemoveVirtualDevice(QStringLiteral("usb#1"));
    // After the camera is removed, Run fails with VFW_E_NO_CAPTURE_HARDWARE, and the warning names
    // the capture filter and says it is gone.
    EXPECT_EQ(graph->Run(), VFW_E_NO_CAPTURE_HARDWARE);
    text = warnings.TakeText();
    EXPECT_TRUE(text.contains(QStringLiteral("filter \"Video Capture\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("gone"))) << text.toStdString();
}

TEST_F(GraphTest, PropertySheetShowsOneRowPerControl) {
    Open(Camera("Cam", "usb#1", {{160, 120}}));
    DevicePropertySheet sheet(nullptr, QStringLiteral("Cam"), GetPropertyPages(source));
    // One slider for each of the four controls listed for this camera.
    EXPECT_EQ(sheet.findChildren<QSlider*>().size(), 4);
}

}  // namespace
