/*
 * Holds the filters of one capture graph and builds a GStreamer pipeline from them when needed.
 * Connections exist only as pin peer pointers. Run and Pause build the pipeline from sources and
 * from filters with a connected input, link each output pad to its input pad, then set the state.
 * Any change to the topology, and Stop, destroy the pipeline again. Bus messages arrive on
 * streaming threads through a sync handler that records end-of-stream and file write failures
 * under m_eventLock, and queues events for GetEvent and the notify window.
 */
#include "platform/dshow/FilterGraph.h"

#include <gst/gst.h>

#include <chrono>

#include "platform/dshow/Devices.h"
#include "platform/dshow/Log.h"
#include "platform/dshow/VideoRenderer.h"

namespace dshow {

namespace {
// How long Stop waits for recording sinks to finish their files.
constexpr auto kEndOfStreamWait = std::chrono::seconds(10);

// Graphs whose running pipeline writes a file, for the termination signals.
std::mutex recordingLock;
// Guarded by recordingLock; Run adds a graph through RegisterRecording and DestroyPipeline removes
// it.
std::vector<FilterGraph*> recordingGraphs;

// The failure of a file that stopped taking data, by the writer's error;
// S_OK for an error that is no write failure.
HRESULT WriteFailure(int resourceError) {
    // Only these three resource errors count as a failed file; any other resource error gives S_OK
    // and is then reported as device loss.
    switch (resourceError) {
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
            return STG_E_MEDIUMFULL;
        case GST_RESOURCE_ERROR_WRITE:
        case GST_RESOURCE_ERROR_CLOSE:
            return STG_E_WRITEFAULT;
        default:
            return S_OK;
    }
}
}  // namespace

FilterGraph::FilterGraph() = default;

FilterGraph::~FilterGraph() {
    // When the graph is running with a recording sink, Stop ends the file before the pipeline
    // goes; clearing m_graph afterwards lets the filters join another graph.
    Stop();  // a graph dropped while recording still finishes its file
    for (const FilterRef& filter : m_filters) {
        filter->m_graph = nullptr;
    }
}

HRESULT CreateFilterGraph(std::shared_ptr<FilterGraph>& graph) {
    // Cleared first, so a failed call never leaves an earlier graph in the out parameter.
    graph.reset();
    if (!EnsureGStreamer()) {
        return E_FAIL;
    }
    graph = std::make_shared<FilterGraph>();
    return S_OK;
}

HRESULT FilterGraph::AddFilter(const FilterRef& filter, const QString& name) {
    if (!filter) {
        return E_POINTER;
    }
    // Adding a filter again to the graph that already holds it changes nothing and returns
    // S_FALSE.
    if (filter->m_graph != nullptr) {
        if (filter->m_graph != this) {
            qCWarning(lcDshow) << "cannot add" << name << "to a graph: it is in another one as"
                               << Describe(*filter);
            return VFW_E_WRONG_STATE;
        }
        return S_FALSE;
    }
    QString unique = name;
    FilterRef existing;
    // Appends a four-digit counter until the name is free: adding "Renderer" twice gives
    // "Renderer" and then "Renderer 0001".
    for (int n = 1; SUCCEEDED(FindFilterByName(unique, existing)); ++n) {
        unique = name + QStringLiteral(" %1").arg(n, 4, 10, QLatin1Char('0'));
    }
    // A new filter joins the pipeline the next time the graph starts.
    filter->m_graph = this;
    filter->m_name = unique;
    m_filters.push_back(filter);
    return unique == name ? S_OK : VFW_S_DUPLICATE_NAME;
}

HRESULT FilterGraph::RemoveFilter(const FilterRef& filter) {
    auto it = std::find(m_filters.begin(), m_filters.end(), filter);
    if (it == m_filters.end()) {
        qCWarning(lcDshow) << "cannot remove a filter the graph does not hold";
        return VFW_E_NOT_FOUND;
    }
    // The pipeline is stopped only when this filter is part of it; removing a filter that was not
    // built leaves the graph running.
    if (std::find(m_built.begin(), m_built.end(), filter.get()) != m_built.end()) {
        StopForTopologyChange();
    }
    // Both ends of each connection are cleared, so no pin still in the graph keeps a peer in the
    // removed filter.
    for (const PinRef& pin : filter->EnumPins()) {
        Disconnect(pin);
    }
    filter->m_graph = nullptr;
    filter->m_name.clear();
    m_filters.erase(it);
    return S_OK;
}

HRESULT FilterGraph::FindFilterByName(const QString& name, FilterRef& filter) const {
    for (const FilterRef& candidate : m_filters) {
        if (candidate->m_name == name) {
            filter = candidate;
            return S_OK;
        }
    }
    filter.reset();
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(const PinRef& output, const PinRef& input) {
    if (!output || !input) {
        return E_POINTER;
    }
    // Each refusal is logged with both pins described, and then its HRESULT is returned.
    const auto refuse = [&](HRESULT hr, const char* why) {
        qCWarning(lcDshow).noquote()
            << "cannot connect" << Describe(*output) << "to" << Describe(*input) + ":" << why;
        return hr;
    };
    if (output->QueryDirection() != PinDirection::Output ||
        input->QueryDirection() != PinDirection::Input) {
        return refuse(VFW_E_CANNOT_CONNECT, "an output connects to an input");
    }
    if (output->QueryFilter()->Graph() != this || input->QueryFilter()->Graph() != this) {
        return refuse(VFW_E_CANNOT_CONNECT, "a filter is not in this graph");
    }
    if (output->IsConnected() || input->IsConnected()) {
        return refuse(VFW_E_ALREADY_CONNECTED, "a pin is already connected");
    }
    // An input of MajorType::Any takes any output; every other input needs the same major type.
    if (input->Major() != MajorType::Any && output->Major() != input->Major()) {
        return refuse(VFW_E_CANNOT_CONNECT, "the media types differ");
    }
    // The pads are linked at the next Run or Pause; a running pipeline is stopped now so that it
    // always matches the pin peers.
    StopForTopologyChange();
    output->m_peer = input;
    input->m_peer = output;
    return S_OK;
}

HRESULT FilterGraph::Disconnect(const PinRef& pin) {
    if (!pin) {
        return E_POINTER;
    }
    const PinRef peer = pin->ConnectedTo();
    if (!peer) {
        return S_FALSE;
    }
    StopForTopologyChange();
    pin->m_peer.reset();
    peer->m_peer.reset();
    return S_OK;
}

// Uses the full Stop, so a recording in progress still gets end-of-stream before its pipeline is
// destroyed.
void FilterGraph::StopForTopologyChange() {
    if (m_pipeline != nullptr) {
        Stop();
    }
}

HRESULT FilterGraph::BuildPipeline() {
    // An existing pipeline, running or paused, is kept as it is; changes to the topology destroy
    // it first.
    if (m_pipeline != nullptr) {
        return S_OK;
    }
    // Every filter is checked, even one that would not be built, so a graph whose device is gone
    // will not start at all.
    for (const FilterRef& filter : m_filters) {
        const HRESULT hr = filter->CanRun();
        if (FAILED(hr)) {
            qCWarning(lcDshow).noquote()
                << "cannot build the pipeline:" << Describe(*filter) << "cannot run, its device"
                << (hr == VFW_E_NO_CAPTURE_HARDWARE ? "is gone" : "offers no format");
            return hr;
        }
    }
    m_pipeline = Sink(gst_pipeline_new(nullptr));
    // A sync handler runs on the thread that posts the message, so OnBusMessage locks the shared
    // state; DestroyPipeline removes the handler before the pipeline is released.
    gst_bus_set_sync_handler(GstRef<GstBus>(gst_element_get_bus(m_pipeline.get())).get(),
                             reinterpret_cast<GstBusSyncHandler>(&FilterGraph::OnBusMessage), this,
                             nullptr);

    // Only filters that something feeds take part, so a renderer or grabber
    // left without input does not hold the pipeline back.
    auto feeds = [](const FilterRef& filter) {
        if (filter->IsSource()) {
            return true;
        }
        for (const PinRef& pin : filter->EnumPins()) {
            if (pin->QueryDirection() == PinDirection::Input && pin->IsConnected()) {
                return true;
            }
        }
        return false;
    };
    // After the first failed Build, the remaining filters that are fed are still listed in m_built
    // but are not built.
    bool built = true;
    for (const FilterRef& filter : m_filters) {
        if (feeds(filter)) {
            m_built.push_back(filter.get());
            if (built && !filter->Build(GST_BIN(m_pipeline.get()))) {
                qCWarning(lcDshow).noquote() << "cannot build the elements of" << Describe(*filter);
                built = false;
            }
        }
    }
    for (const FilterRef& filter : m_filters) {
        for (const PinRef& pin : filter->EnumPins()) {
            const PinRef peer = pin->ConnectedTo();
            // Each connection is linked once, from its output side, and after any failure the rest
            // are skipped.
            if (!built || pin->QueryDirection() != PinDirection::Output || !peer) {
                continue;
            }
            const GstRef<GstPad> source = filter->OutputPad(*pin);
            const GstRef<GstPad> sink = peer->QueryFilter()->InputPad(*peer);
            built = source != nullptr && sink != nullptr &&
                    GST_PAD_LINK_SUCCESSFUL(gst_pad_link(source.get(), sink.get()));
            if (!built) {
                qCWarning(lcDshow).noquote() << "cannot link" << Describe(*pin) << "to"
                                             << Describe(*peer) << "in the pipeline";
            }
        }
    }
    // A partly built pipeline is destroyed, so the next Run starts again from the device checks.
    if (!built) {
        DestroyPipeline();
        return VFW_E_CANNOT_CONNECT;
    }
    return S_OK;
}

void FilterGraph::DestroyPipeline() {
    if (m_pipeline == nullptr) {
        return;
    }
    // Unlisting the graph first means FinishAllRecordings, which holds recordingLock, cannot reach
    // a pipeline that is being destroyed.
    RegisterRecording(false);
    // Streaming stops at the NULL state before the bus handler is removed and the pipeline
    // released.
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(GstRef<GstBus>(gst_element_get_bus(m_pipeline.get())).get(), nullptr,
                             nullptr, nullptr);
    m_pipeline.reset();
    // Teardown runs on every filter, built or not, once the bin that owned their elements is gone.
    for (const FilterRef& filter : m_filters) {
        filter->Teardown();
    }
    m_built.clear();
    m_state = State_Stopped;
}

HRESULT FilterGraph::Run() {
    // Only a pipeline built by this call is seeked back to the position saved by Stop.
    const bool fresh = m_pipeline == nullptr;
    HRESULT hr = BuildPipeline();
    if (FAILED(hr)) {
        return hr;
    }
    if (fresh && m_seekable && m_position > 0) {
        SeekPipeline();  // a stopped file goes on where it was left
    }
    {
        // Clears the end-of-stream and failure of the last run, so that Stop waits on this run's
        // results.
        std::lock_guard<std::mutex> guard(m_eventLock);
        m_endOfStream = false;
        m_fileFailure = S_OK;
    }
    const GstStateChangeReturn change = gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
    if (change == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcDshow) << "cannot run the graph: an element refused to start";
        DestroyPipeline();
        return E_FAIL;
    }
    m_state = State_Running;
    RegisterRecording(true);
    // ASYNC means the elements are still changing state, which is reported to the caller as
    // S_FALSE.
    return change == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
}

HRESULT FilterGraph::Pause() {
    const bool fresh = m_pipeline == nullptr;
    HRESULT hr = BuildPipeline();
    if (FAILED(hr)) {
        return hr;
    }
    if (fresh && m_seekable && m_position > 0) {
        SeekPipeline();
    }
    const GstStateChangeReturn change = gst_element_set_state(m_pipeline.get(), GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_FAILURE) {
        qCWarning(lcDshow) << "cannot pause the graph: an element refused to start";
        DestroyPipeline();
        return E_FAIL;
    }
    m_state = State_Paused;
    return change == GST_STATE_CHANGE_ASYNC ? S_FALSE : S_OK;
}

HRESULT FilterGraph::Stop() {
    if (m_pipeline == nullptr) {
        return S_OK;
    }
    HRESULT result = S_OK;
    // Only a running graph with a sink that needs end-of-stream waits; any other graph is torn
    // down at once.
    const bool finishFiles =
        m_state == State_Running &&
        std::any_of(m_filters.begin(), m_filters.end(),
                    [](const FilterRef& filter) { return filter->NeedsEndOfStream(); });
    if (finishFiles) {
        // Sinks write their indexes and headers on end-of-stream; a stop that
        // skipped it would leave a broken file.
        gst_element_send_event(m_pipeline.get(), gst_event_new_eos());
        std::unique_lock<std::mutex> lock(m_eventLock);
        // Waits at most kEndOfStreamWait; a timeout without a recorded failure still leaves result
        // as S_OK.
        m_eventArrived.wait_for(lock, kEndOfStreamWait,
                                [this] { return m_endOfStream || FAILED(m_fileFailure); });
        // A file that could not be written to its end is cut short: the
        // stop must not pass it off as finished.
        result = m_fileFailure;
        if (FAILED(result)) {
            qCWarning(lcDshow) << "stopped a recording whose file could not be written to its end"
                               << (result == STG_E_MEDIUMFULL ? "(disk full)" : "(write error)");
        }
    }
    // The position is read before the pipeline is destroyed, while there is still one to ask.
    if (m_seekable) {
        GetCurrentPosition(m_position);  // a file stopped here runs on from here
    }
    DestroyPipeline();
    return result;
}

void FilterGraph::RegisterRecording(bool recording) {
    // Looks at m_built rather than m_filters, so a recording sink that nothing feeds does not list
    // the graph.
    const bool writes = std::any_of(m_built.begin(), m_built.end(),
                                    [](BaseFilter* filter) { return filter->NeedsEndOfStream(); });
    std::lock_guard<std::mutex> guard(recordingLock);
    // Erasing first keeps each graph on the list at most once.
    recordingGraphs.erase(std::remove(recordingGraphs.begin(), recordingGraphs.end(), this),
                          recordingGraphs.end());
    if (recording && writes) {
        recordingGraphs.push_back(this);
    }
}

void FilterGraph::FinishAllRecordings(std::chrono::milliseconds wait) {
    // Holding the lock keeps the graphs' pipelines alive meanwhile: taking
    // one down waits for it.
    std::lock_guard<std::mutex> guard(recordingLock);
    // End-of-stream goes to every graph before any wait, and all waits share one deadline, so the
    // total wait is bounded by `wait`.
    for (FilterGraph* graph : recordingGraphs) {
        gst_element_send_event(graph->m_pipeline.get(), gst_event_new_eos());
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (FilterGraph* graph : recordingGraphs) {
        // Each graph's own lock is taken while recordingLock is held; DestroyPipeline takes
        // recordingLock before it releases the pipeline.
        std::unique_lock<std::mutex> lock(graph->m_eventLock);
        graph->m_eventArrived.wait_until(lock, deadline, [graph] {
            return graph->m_endOfStream || FAILED(graph->m_fileFailure);
        });
    }
}

// Does no draining of its own: it is exactly Stop.
HRESULT FilterGraph::StopWhenReady() {
    return Stop();
}

int FilterGraph::OnBusMessage(void*, GstMessage* message, void* self) {
    auto* graph = static_cast<FilterGraph*>(self);
    // Wrapping the message releases it when the handler returns, as GST_BUS_DROP requires.
    const GstRef<GstMessage> dropped(message);  // the handler owns what it drops
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS: {
            {
                std::lock_guard<std::mutex> guard(graph->m_eventLock);
                graph->m_endOfStream = true;
            }
            graph->m_eventArrived.notify_all();
            // EC_COMPLETE is queued for every end-of-stream, including the one Stop sends itself.
            graph->PostEvent(EC_COMPLETE, S_OK);
            break;
        }
        case GST_MESSAGE_ERROR: {
            GError* parsed = nullptr;
            gst_message_parse_error(message, &parsed, nullptr);
            const GstRef<GError> error(parsed);
            qCWarning(lcDshow) << "element"
                               << (GST_MESSAGE_SRC(message) ? GST_MESSAGE_SRC_NAME(message) : "?")
                               << "failed:" << (error ? error->message : "unknown error");
            // A null error counts as neither kind and is reported below as EC_ERRORABORT with
            // E_FAIL.
            const bool resource = error != nullptr && error->domain == GST_RESOURCE_ERROR;
            const bool stream = error != nullptr && error->domain == GST_STREAM_ERROR;
            const HRESULT writeFailure = resource ? WriteFailure(error->code) : S_OK;
            bool consequence = false;
            if (FAILED(writeFailure)) {
                {
                    // A file that can no longer be written will never see its
                    // end; the first failure is its cause.
                    std::lock_guard<std::mutex> guard(graph->m_eventLock);
                    // consequence is true when a write failure was already recorded, so only the
                    // first failure is kept and reported.
                    consequence = FAILED(graph->m_fileFailure);
                    if (!consequence) {
                        graph->m_fileFailure = writeFailure;
                    }
                }
                graph->m_eventArrived.notify_all();
            } else if (stream) {
                // The streams that fed a failed file stop with errors of
                // their own, which would only hide the cause.
                std::lock_guard<std::mutex> guard(graph->m_eventLock);
                // Stream errors after a write failure are dropped; before any failure they are
                // reported as usual.
                consequence = FAILED(graph->m_fileFailure);
            }
            if (consequence) {
                break;
            }
            if (FAILED(writeFailure)) {
                graph->PostEvent(EC_ERRORABORT, writeFailure);
            } else {
                // A resource error that is not a write failure becomes EC_DEVICE_LOST; anything
                // else becomes EC_ERRORABORT, both with E_FAIL.
                graph->PostEvent(resource ? EC_DEVICE_LOST : EC_ERRORABORT, E_FAIL);
            }
            break;
        }
        default:
            break;
    }
    // Every message is dropped here, so nothing reaches the bus's own queue.
    return GST_BUS_DROP;
}

void FilterGraph::PostEvent(LONG code, ui::LPARAM param1) {
    QPointer<QObject> window;
    ui::UINT message = 0;
    ui::LPARAM instance = 0;
    {
        // The notify target is copied under the lock, so the message is posted without it held,
        // even from a streaming thread.
        std::lock_guard<std::mutex> guard(m_eventLock);
        m_events.push_back({code, param1});
        window = m_notifyWindow;
        message = m_notifyMessage;
        instance = m_notifyInstance;
    }
    m_eventArrived.notify_all();
    // A destroyed window leaves the QPointer null and gets nothing; the message carries only the
    // instance value, and the events themselves are read with GetEvent.
    if (window) {
        ui::PostMessage(window, message, 0, instance);
    }
}

HRESULT FilterGraph::SetNotifyWindow(QObject* window, ui::UINT message, ui::LPARAM instance) {
    std::lock_guard<std::mutex> guard(m_eventLock);
    m_notifyWindow = window;
    m_notifyMessage = message;
    m_notifyInstance = instance;
    return S_OK;
}

HRESULT FilterGraph::GetEvent(LONG& code, ui::LPARAM& param1, ui::LPARAM& param2, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_eventLock);
    // A negative timeout counts as zero, which just checks the queue; an empty queue afterwards
    // gives E_FAIL.
    m_eventArrived.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                            [this] { return !m_events.empty(); });
    if (m_events.empty()) {
        return E_FAIL;
    }
    code = m_events.front().code;
    param1 = m_events.front().param1;
    // No event here has a second parameter, so param2 is always 0.
    param2 = 0;
    m_events.pop_front();
    return S_OK;
}

VideoRenderer* FilterGraph::Renderer() const {
    for (const FilterRef& filter : m_filters) {
        // Returns the first VideoRenderer in the order the filters were added.
        if (auto* renderer = dynamic_cast<VideoRenderer*>(filter.get())) {
            return renderer;
        }
    }
    return nullptr;
}

HRESULT FilterGraph::put_WindowStyle(LONG style) {
    VideoRenderer* renderer = Renderer();
    // A graph without a renderer returns E_NOINTERFACE.
    return renderer ? renderer->SetWindowStyle(style) : E_NOINTERFACE;
}

}  // namespace dshow
