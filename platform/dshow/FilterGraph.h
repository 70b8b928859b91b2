#pragma once
// The filter graph manager: named filters and their connections, run/pause/
// stop of the GStreamer pipeline made from them, graph events posted to a
// window, and the video window of the graph's renderer. One object serves as
// IGraphBuilder, IMediaControl, IMediaEventEx and IVideoWindow.

#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/dshow/Filter.h"
#include "platform/ui/Messages.h"

class QWidget;
typedef struct _GstMessage GstMessage;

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

    // Media control.
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    HRESULT StopWhenReady();
    FILTER_STATE GetState() const { return m_state; }

    // Media events: posts message(0, instance) to the window for each event.
    HRESULT SetNotifyWindow(QObject* window, ui::UINT message, ui::LPARAM instance);
    // The next event; E_ABORT-like failure (E_FAIL) when none is waiting.
    HRESULT GetEvent(LONG& code, ui::LPARAM& param1, ui::LPARAM& param2, int timeoutMs);
    HRESULT FreeEventParams(LONG, ui::LPARAM, ui::LPARAM) { return S_OK; }

    // Video window of the renderer in the graph; E_NOINTERFACE without one.
    HRESULT put_Owner(QWidget* owner);
    HRESULT put_WindowStyle(LONG style);
    HRESULT SetWindowPosition(int left, int top, int width, int height);
    HRESULT put_Visible(OABool visible);

    // The running pipeline, or none when stopped (checks and diagnostics).
    GstElement* Pipeline() const { return m_pipeline; }

private:
    HRESULT BuildPipeline();
    void DestroyPipeline();
    void StopForTopologyChange();
    VideoRenderer* Renderer() const;
    void PostEvent(LONG code, ui::LPARAM param1);
    static int OnBusMessage(void* bus, GstMessage* message, void* self);

    std::vector<FilterRef> m_filters;
    GstElement* m_pipeline = nullptr;
    std::vector<BaseFilter*> m_built;  // filters taking part in the pipeline
    FILTER_STATE m_state = State_Stopped;

    std::mutex m_eventLock;
    std::condition_variable m_eventArrived;
    struct Event {
        LONG code;
        ui::LPARAM param1;
    };
    std::deque<Event> m_events;
    bool m_endOfStream = false;
    QPointer<QObject> m_notifyWindow;
    ui::UINT m_notifyMessage = 0;
    ui::LPARAM m_notifyInstance = 0;
};

using IGraphBuilder = FilterGraph;
using IMediaControl = FilterGraph;
using IMediaEventEx = FilterGraph;
using IVideoWindow = FilterGraph;

// The stand-in for creating the graph manager; fails only without GStreamer.
HRESULT CreateFilterGraph(std::shared_ptr<FilterGraph>& graph);

}  // namespace dshow
