#pragma once
// The filter graph manager: named filters and their connections, run/pause/
// stop of the GStreamer pipeline made from them, graph events posted to a
// window, and the video window of the graph's renderer. One object serves as
// IGraphBuilder, IMediaControl, IMediaEventEx and IVideoWindow.
//
// Threads: a graph is built, run, stopped and destroyed on one thread, its
// owner's (the window's). The pipeline's bus messages (end of stream, errors)
// arrive on GStreamer's streaming threads; they only take the event lock,
// which guards the event queue, the notify window, message and instance, and
// the end-of-stream and file-failure state that Stop waits for, and reach the
// window as posted messages. GetEvent and SetNotifyWindow may be called from
// any thread; FinishAllRecordings too (a signal's thread).

#include <QObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/dshow/Filter.h"
#include "platform/ui/Messages.h"

class QWidget;

namespace dshow {

class VideoRenderer;

enum FILTER_STATE { State_Stopped, State_Paused, State_Running };

class FilterGraph {
public:
    FilterGraph();
    ~FilterGraph();
    FilterGraph(const FilterGraph&) = delete;
    FilterGraph& operator=(const FilterGraph&) = delete;

    // Filters. A name in use gets " 0001", " 0002", ... appended. A filter
    // added to a running graph takes part from its next start.
    HRESULT AddFilter(const FilterRef& filter, const QString& name);
    HRESULT RemoveFilter(const FilterRef& filter);
    HRESULT FindFilterByName(const QString& name, FilterRef& filter) const;
    const std::vector<FilterRef>& EnumFilters() const { return m_filters; }

    // Connections: output pin to input pin of filters in this graph. Changing
    // the topology stops a running graph first.
    HRESULT ConnectDirect(const PinRef& output, const PinRef& input);
    HRESULT Disconnect(const PinRef& pin);

    // Media control. Stopping a graph that records finishes its files; when a
    // file could not be written to its end (see the events) the graph still
    // stops, and Stop returns that failure: STG_E_MEDIUMFULL or
    // STG_E_WRITEFAULT. Stopping a stopped graph returns S_OK.
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    HRESULT StopWhenReady();
    FILTER_STATE GetState() const { return m_state; }

    // Media events: posts message(0, instance) to the window for each event.
    // They arise on GStreamer's streaming threads; the lock below guards the
    // queue, the notify target and the end and failure of the files.
    //   EC_COMPLETE, S_OK: every stream has ended.
    //   EC_DEVICE_LOST, E_FAIL: a camera or microphone has gone.
    //   EC_ERRORABORT, STG_E_MEDIUMFULL: a recording's disk is full; its
    //     file is cut there and the graph has stopped streaming.
    //   EC_ERRORABORT, STG_E_WRITEFAULT: any other write error of a file.
    //   EC_ERRORABORT, E_FAIL: any other failure of the streams.
    // A file's write failure is posted once; the stream errors that follow
    // from it are not.
    HRESULT SetNotifyWindow(QObject* window, ui::UINT message, ui::LPARAM instance);
    // The next event; E_ABORT-like failure (E_FAIL) when none is waiting.
    HRESULT GetEvent(LONG& code, ui::LPARAM& param1, ui::LPARAM& param2, int timeoutMs);
    HRESULT FreeEventParams(LONG, ui::LPARAM, ui::LPARAM) { return S_OK; }

    // Video window of the renderer in the graph; E_NOINTERFACE without one.
    // All but the style are defined by platform_dshow_widgets, which makes
    // the window: a program showing video links it.
    HRESULT put_Owner(QWidget* owner);
    HRESULT put_WindowStyle(LONG style);
    HRESULT SetWindowPosition(int left, int top, int width, int height);
    HRESULT put_Visible(OABool visible);

    // The running pipeline, or none when stopped (checks and diagnostics).
    GstElement* Pipeline() const { return m_pipeline.get(); }

    // Playback (FilterGraphPlayback.cpp). RenderFile adds a "File Source" for
    // the file's first video and audio streams and the default renderers;
    // VFW_E_UNSUPPORTED_STREAM, with nothing added, for a file that cannot be
    // played.
    HRESULT RenderFile(const QString& file);
    // Positions in 100-ns units (IMediaSeeking) and in seconds
    // (IMediaPosition). A stopped graph keeps the position for its next run;
    // setting it shows the picture there.
    HRESULT GetDuration(REFERENCE_TIME& duration);
    HRESULT GetCurrentPosition(REFERENCE_TIME& position);
    HRESULT SetPositions(const REFERENCE_TIME* current);
    HRESULT get_Duration(double& seconds);
    HRESULT get_CurrentPosition(double& seconds);
    HRESULT put_CurrentPosition(double seconds);
    // The renderer's current picture as a packed DIB: BITMAPINFOHEADER then
    // 32-bit rows bottom-up. With no buffer, *size receives the bytes needed;
    // E_OUTOFMEMORY when *size is too small; E_FAIL with no picture.
    HRESULT GetCurrentImage(LONG* size, unsigned char* image);

    // Ends every running recording in the process with end-of-stream and
    // waits for their files to be finished, at most `wait` in all. For
    // termination signals; safe from any thread.
    static void FinishAllRecordings(std::chrono::milliseconds wait);

private:
    // Pauses a graph and waits, bounded, until its sinks hold a picture.
    bool Preroll();
    // Moves a built pipeline to m_position and waits for the picture there.
    bool SeekPipeline();
    void RegisterRecording(bool recording);
    HRESULT BuildPipeline();
    void DestroyPipeline();
    void StopForTopologyChange();
    VideoRenderer* Renderer() const;
    void PostEvent(LONG code, ui::LPARAM param1);
    static int OnBusMessage(void* bus, GstMessage* message, void* self);

    std::vector<FilterRef> m_filters;
    GstRef<GstElement> m_pipeline;
    std::vector<BaseFilter*> m_built;  // filters taking part in the pipeline
    FILTER_STATE m_state = State_Stopped;
    REFERENCE_TIME m_position = 0;  // where a stopped graph starts again
    bool m_seekable = false;        // plays a file (RenderFile)

    std::mutex m_eventLock;
    std::condition_variable m_eventArrived;
    struct Event {
        LONG code;
        ui::LPARAM param1;
    };
    std::deque<Event> m_events;
    bool m_endOfStream = false;
    HRESULT m_fileFailure = S_OK;  // why a recording's file could not be written
    QPointer<QObject> m_notifyWindow;
    ui::UINT m_notifyMessage = 0;
    ui::LPARAM m_notifyInstance = 0;
};

using IGraphBuilder = FilterGraph;
using IMediaControl = FilterGraph;
using IMediaEventEx = FilterGraph;
using IVideoWindow = FilterGraph;
using IMediaSeeking = FilterGraph;
using IMediaPosition = FilterGraph;
using IBasicVideo = FilterGraph;

// The stand-in for creating the graph manager; fails only without GStreamer.
HRESULT CreateFilterGraph(std::shared_ptr<FilterGraph>& graph);

}  // namespace dshow
