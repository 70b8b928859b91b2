#include <QTemporaryDir>

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/MediaCheck.h"
#include "platform/dshow/Moniker.h"
#include "platform/dshow/Recording.h"
#include "platform/dshow/SmallDisk.h"
#include "platform/dshow/VirtualDeviceFixture.h"

using namespace dshow;
using namespace testing_support;

namespace {

// A graph with a virtual camera, ready to be given a recording sink.
class RecordingTest : public VirtualDeviceTest {
protected:
    void SetUp() override {
        VirtualDeviceTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        AddVirtualDevice(Camera("Cam", "cam", {{160, 120}}));
        ASSERT_EQ(CreateFilterGraph(graph), S_OK);
        ASSERT_EQ(CreateCaptureGraphBuilder(builder), S_OK);
        ASSERT_EQ(builder->SetFiltergraph(graph), S_OK);
        ASSERT_EQ(Moniker(EnumerateDevices(DeviceCategory::VideoInput).back()).BindToObject(source),
                  S_OK);
        ASSERT_EQ(graph->AddFilter(source, QStringLiteral("Video Capture")), S_OK);
    }

    double RunningSeconds() const { return testing_support::RunningSeconds(graph->Pipeline()); }

    QTemporaryDir folder;
    std::shared_ptr<FilterGraph> graph;
    std::shared_ptr<CaptureGraphBuilder> builder;
    FilterRef source;
};

TEST_F(RecordingTest, OutputFileNameAddsTheSinksForTheContainer) {
    struct Case {
        SubType type;
        const char* file;
        HRESULT expected;
        const char* muxName;
        const char* sinkName;  // empty: no separate sink
    };
    const Case cases[] = {
        {SubType::Avi, "a.avi", S_OK, "AVI Mux", "File Writer"},
        {SubType::Asf, "a.wmv", S_OK, "WM ASF Writer", ""},
        {SubType::MJPG, "a.mjpg", E_INVALIDARG, "", ""},
        {SubType::Avi, "missing/a.avi", E_ACCESSDENIED, "", ""},
        {SubType::Asf, "", E_INVALIDARG, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = QString::fromUtf8(c.file).isEmpty()
                                 ? QString()
                                 : folder.filePath(QString::fromUtf8(c.file));
        FilterRef mux;
        FilterRef sink;
        EXPECT_EQ(builder->SetOutputFileName(c.type, file, mux, sink), c.expected);
        EXPECT_EQ(mux != nullptr, *c.muxName != '\0');
        EXPECT_EQ(sink != nullptr, *c.sinkName != '\0');
        if (mux) {
            EXPECT_EQ(mux->QueryFilterName(), QString::fromUtf8(c.muxName));
            EXPECT_TRUE(mux->NeedsEndOfStream());
            std::shared_ptr<IFileSinkFilter> writer;
            ASSERT_EQ(QueryInterface(sink ? sink : mux, writer), S_OK);
            QString current;
            EXPECT_EQ(writer->GetCurFile(current), S_OK);
            EXPECT_EQ(current, file);
            graph->RemoveFilter(mux);
        }
        if (sink) {
            EXPECT_EQ(sink->QueryFilterName(), QString::fromUtf8(c.sinkName));
            EXPECT_EQ(mux->FindPin(QStringLiteral("AVI Out"))->ConnectedTo(), nullptr);
            graph->RemoveFilter(sink);
        }
    }
    EXPECT_EQ(graph->EnumFilters().size(), 1u);  // only the camera is left
}

TEST_F(RecordingTest, AviMuxSettings) {
    AviMux mux;
    LONG master = 0;
    mux.GetMasterStream(master);
    EXPECT_EQ(master, -1);
    for (LONG stream : {-2, 2}) {
        EXPECT_EQ(mux.SetMasterStream(stream), E_INVALIDARG);
    }
    EXPECT_EQ(mux.SetMasterStream(1), S_OK);
    mux.GetMasterStream(master);
    EXPECT_EQ(master, 1);
    std::shared_ptr<IConfigAsfWriter> asf;
    EXPECT_EQ(QueryInterface(std::make_shared<AviMux>(), asf), E_NOINTERFACE);
    std::shared_ptr<IConfigAviMux> avi;
    EXPECT_EQ(QueryInterface(std::make_shared<AsfWriter>(), avi), E_NOINTERFACE);
}

TEST_F(RecordingTest, StreamControlChoosesWhatIsWritten) {
    constexpr REFERENCE_TIME kHalfSecond = 5000000;
    struct Case {
        const char* label;
        bool startNever;           // held back for good
        REFERENCE_TIME start;      // else from here (-1: now)
        REFERENCE_TIME stop;       // -1: never
        int minFrames, maxFrames;  // at 14 frames a second over 1.5 s
    };
    const Case cases[] = {
        {"held back", true, -1, -1, 0, 0},
        {"until half a second", false, -1, kHalfSecond, 5, 9},
        {"from a second on", false, 2 * kHalfSecond, -1, 4, 10},
        {"all", false, -1, -1, 18, 24},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString file = folder.filePath(QStringLiteral("c%1.avi").arg(n++));
        FilterRef mux;
        FilterRef sink;
        ASSERT_EQ(builder->SetOutputFileName(SubType::Avi, file, mux, sink), S_OK);
        ASSERT_EQ(
            builder->RenderStream(PinCategory::Capture, MajorType::Video, source, nullptr, mux),
            S_OK);
        std::shared_ptr<IAMStreamConfig> config;
        builder->FindInterface(PinCategory::Capture, MajorType::Video, source, config);
        AM_MEDIA_TYPE format;
        config->GetFormat(format);
        format.video.AvgTimePerFrame = 714285;
        ASSERT_EQ(config->SetFormat(format), S_OK);
        const REFERENCE_TIME never = MAXLONGLONG;
        const REFERENCE_TIME* start = c.startNever ? &never : (c.start < 0 ? nullptr : &c.start);
        const REFERENCE_TIME* stop = c.stop < 0 ? nullptr : &c.stop;
        EXPECT_EQ(builder->ControlStream(PinCategory::Capture, MajorType::Any, nullptr, start, stop,
                                         0, 0),
                  S_OK);
        EXPECT_EQ(builder->ControlStream(PinCategory::Preview, MajorType::Any, nullptr, start, stop,
                                         0, 0),
                  E_NOTIMPL);
        ASSERT_TRUE(SUCCEEDED(graph->Run()));
        ASSERT_TRUE(WaitFor([&] { return RunningSeconds() >= 1.5; }));
        EXPECT_EQ(graph->Stop(), S_OK);
        if (c.maxFrames == 0) {
            EXPECT_LT(QFileInfo(file).size(), 16384);  // headers only
        } else {
            const int frames = CountVideoFrames(QUrl::fromLocalFile(file).toEncoded());
            EXPECT_GE(frames, c.minFrames);
            EXPECT_LE(frames, c.maxFrames);
        }
        graph->RemoveFilter(mux);
        graph->RemoveFilter(sink);
    }
    // With no recording sink there is nothing to control.
    EXPECT_EQ(builder->ControlStream(PinCategory::Capture, MajorType::Any, nullptr, nullptr,
                                     nullptr, 0, 0),
              E_FAIL);
}

// Room for the writer's first second: the disk fills while it runs.
constexpr qint64 kSmallDiskBytes = 128 * 1024;

TEST_F(RecordingTest, AFullDiskAbortsTheGraphAndFailsTheStop) {
    SmallDisk disk(folder.filePath(QStringLiteral("small")), kSmallDiskBytes);
    ASSERT_TRUE(disk.IsValid());
    // A full file system, or a file that may not grow: both are write failures.
    const HRESULT expected = disk.Mounted() ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
    FilterRef mux;
    FilterRef sink;
    ASSERT_EQ(builder->SetOutputFileName(SubType::Avi, disk.FilePath(QStringLiteral("full.avi")),
                                         mux, sink),
              S_OK);
    ASSERT_EQ(builder->RenderStream(PinCategory::Capture, MajorType::Video, source, nullptr, mux),
              S_OK);
    ASSERT_TRUE(SUCCEEDED(graph->Run()));
    // The failure of the file is the event, carrying its cause; the streams
    // it stops raise nothing more.
    LONG code = 0;
    ui::LPARAM param1 = 0;
    ui::LPARAM param2 = 0;
    ASSERT_EQ(graph->GetEvent(code, param1, param2, kWaitMs), S_OK);
    EXPECT_EQ(code, EC_ERRORABORT);
    EXPECT_EQ(param1, static_cast<ui::LPARAM>(expected));
    EXPECT_EQ(graph->Stop(), expected);
    EXPECT_EQ(graph->GetEvent(code, param1, param2, 0), E_FAIL);
    EXPECT_EQ(graph->Pipeline(), nullptr);
    // A stopped graph has nothing left to fail.
    EXPECT_EQ(graph->Stop(), S_OK);
}

}  // namespace
