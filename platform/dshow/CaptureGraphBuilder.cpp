/*
 * Builds capture graphs from the project's filter, pin and graph types, in the manner of
 * DirectShow's capture graph builder. SetFiltergraph must be called first, because every other
 * method works on m_graph. RenderStream asks FindStartPin for an output, which may add a SmartTee
 * to split a capture output into capture and preview. It then walks through an optional
 * intermediate filter to a sink, or to a new VideoRenderer when the stream is video.
 * SetOutputFileName makes the mux and writer filters for a recording, and ControlStream passes
 * start and stop times to the RecordingSink filters in the graph.
 */
#include "platform/dshow/CaptureGraphBuilder.h"

#include "platform/dshow/Devices.h"
#include "platform/dshow/Log.h"
#include "platform/dshow/Recording.h"
#include "platform/dshow/VideoRenderer.h"

namespace dshow {

namespace {

// Both Any and None accept a pin of any major type.
bool Matches(const Pin& pin, PinCategory category, MajorType type) {
    const bool typeMatches =
        type == MajorType::Any || type == MajorType::None || pin.Major() == type;
    return pin.QueryDirection() == PinDirection::Output && pin.Category() == category &&
           typeMatches;
}

PinRef FindOutput(const BaseFilter& filter, PinCategory category, MajorType type) {
    for (const PinRef& pin : filter.EnumPins()) {
        if (Matches(*pin, category, type)) {
            return pin;
        }
    }
    return {};
}

// The input found is the first unconnected one whose major type is Any or equal to type.
PinRef FreeInput(const BaseFilter& filter, MajorType type) {
    for (const PinRef& pin : filter.EnumPins()) {
        if (pin->QueryDirection() == PinDirection::Input && !pin->IsConnected() &&
            (pin->Major() == MajorType::Any || pin->Major() == type)) {
            return pin;
        }
    }
    return {};
}

// Whether a stream of the source reaches the sink, through any filters.
bool Feeds(const BaseFilter& source, const BaseFilter& sink) {
    // Each connected output is followed downstream depth-first, and the first path that reaches
    // the sink returns true.
    for (const PinRef& pin : source.EnumPins()) {
        const PinRef peer = pin->ConnectedTo();
        if (pin->QueryDirection() != PinDirection::Output || !peer) {
            continue;
        }
        const BaseFilter* next = peer->QueryFilter();
        if (next == &sink || Feeds(*next, sink)) {
            return true;
        }
    }
    return false;
}

// A null pin, or a pin on any filter other than a SmartTee, gives nullptr.
SmartTee* AsSmartTee(const PinRef& pin) {
    return pin ? dynamic_cast<SmartTee*>(pin->QueryFilter()) : nullptr;
}

}  // namespace

// The builder is cleared first, so it stays empty when EnsureGStreamer fails.
HRESULT CreateCaptureGraphBuilder(std::shared_ptr<CaptureGraphBuilder>& builder) {
    builder.reset();
    if (!EnsureGStreamer()) {
        return E_FAIL;
    }
    builder = std::make_shared<CaptureGraphBuilder>();
    return S_OK;
}

HRESULT CaptureGraphBuilder::SetFiltergraph(const std::shared_ptr<FilterGraph>& graph) {
    if (!graph) {
        return E_POINTER;
    }
    // Setting the same graph again succeeds, but a builder never changes to a different graph.
    if (m_graph && m_graph != graph) {
        return E_UNEXPECTED;
    }
    m_graph = graph;
    return S_OK;
}

HRESULT CaptureGraphBuilder::GetFiltergraph(std::shared_ptr<FilterGraph>& graph) const {
    graph = m_graph;
    return graph ? S_OK : E_UNEXPECTED;
}

// The result is S_OK for the source's own pin, VFW_S_NOPREVIEWPIN for a preview taken from a tee,
// VFW_E_ALREADY_CONNECTED when the chosen pin is taken, and E_FAIL when no pin exists.
HRESULT CaptureGraphBuilder::FindStartPin(PinCategory category, MajorType type,
                                          const FilterRef& source, PinRef& start) {
    const PinRef own = FindOutput(*source, category, type);
    if (own) {
        // A capture output already split by a smart tee continues from the tee.
        SmartTee* tee = AsSmartTee(own->ConnectedTo());
        start = tee ? tee->FindPin(QStringLiteral("Capture")) : own;
        return start->IsConnected() ? VFW_E_ALREADY_CONNECTED : S_OK;
    }
    // Only a preview request falls back to splitting the capture output.
    if (category != PinCategory::Preview) {
        return E_FAIL;
    }
    const PinRef capture = FindOutput(*source, PinCategory::Capture, type);
    if (!capture) {
        return E_FAIL;
    }
    SmartTee* tee = AsSmartTee(capture->ConnectedTo());
    if (tee == nullptr) {
        // Split the capture output; whatever it fed moves to the tee's capture side.
        const PinRef fed = capture->ConnectedTo();
        auto newTee = std::make_shared<SmartTee>();
        HRESULT hr = m_graph->AddFilter(newTee, QStringLiteral("Smart Tee"));
        // A pin has one peer, so the old link is broken before the capture pin joins the tee's
        // input, and only then does the old peer move to the tee's capture side.
        if (SUCCEEDED(hr) && fed) {
            hr = m_graph->Disconnect(capture);
        }
        if (SUCCEEDED(hr)) {
            hr = m_graph->ConnectDirect(capture, newTee->FindPin(QStringLiteral("Input")));
        }
        if (SUCCEEDED(hr) && fed) {
            hr = m_graph->ConnectDirect(newTee->FindPin(QStringLiteral("Capture")), fed);
        }
        if (FAILED(hr)) {
            return hr;
        }
        tee = newTee.get();
    }
    start = tee->FindPin(QStringLiteral("Preview"));
    return start->IsConnected() ? VFW_E_ALREADY_CONNECTED : VFW_S_NOPREVIEWPIN;
}

// Afterwards current is the first free output of next, or null when next has none; RenderStream
// reads a null as the end of the stream.
HRESULT CaptureGraphBuilder::ConnectToFilter(PinRef& current, const FilterRef& next) {
    const PinRef input = FreeInput(*next, current->Major());
    if (!input) {
        return VFW_E_CANNOT_CONNECT;
    }
    const HRESULT hr = m_graph->ConnectDirect(current, input);
    if (FAILED(hr)) {
        return hr;
    }
    current.reset();
    for (const PinRef& pin : next->EnumPins()) {
        if (pin->QueryDirection() == PinDirection::Output && !pin->IsConnected()) {
            current = pin;
            break;
        }
    }
    return S_OK;
}

HRESULT CaptureGraphBuilder::RenderStream(PinCategory category, MajorType type,
                                          const FilterRef& source, const FilterRef& intermediate,
                                          const FilterRef& sink) {
    if (!m_graph) {
        return E_UNEXPECTED;
    }
    if (!source || source->Graph() != m_graph.get()) {
        return E_INVALIDARG;
    }
    PinRef current;
    // start is kept so that a success can still report VFW_S_NOPREVIEWPIN to the caller.
    const HRESULT start = FindStartPin(category, type, source, current);
    if (start == VFW_E_ALREADY_CONNECTED) {
        qCWarning(lcDshow).noquote() << "cannot render a stream of"
                                     << Describe(*source) + QLatin1String(
                                                                ": its output is "
                                                                "already connected");
        return start;
    }
    if (FAILED(start)) {
        // Callers ask for the kinds of output a filter may have in turn (an
        // interleaved stream, then video): a missing one is an answer.
        qCDebug(lcDshow).noquote() << "no stream to render of" << Describe(*source);
        return start;
    }
    if (intermediate) {
        if (intermediate->Graph() != m_graph.get()) {
            return E_INVALIDARG;
        }
        const HRESULT hr = ConnectToFilter(current, intermediate);
        if (FAILED(hr)) {
            return hr;
        }
        if (!current) {
            return start;  // the intermediate filter ends the stream
        }
    }
    // A given sink must belong to this graph; without one, only a video stream gets a default
    // renderer, sized by View.
    FilterRef last = sink;
    if (!last) {
        if (current->Major() != MajorType::Video) {
            qCWarning(lcDshow).noquote() << "cannot render" << Describe(*current)
                                         << "without a sink: only video has a default renderer";
            return E_FAIL;
        }
        last = std::make_shared<VideoRenderer>(VideoRenderer::Sizing::View);
        const HRESULT hr = m_graph->AddFilter(last, QStringLiteral("Video Renderer"));
        if (FAILED(hr)) {
            return hr;
        }
    } else if (last->Graph() != m_graph.get()) {
        return E_INVALIDARG;
    }
    const HRESULT hr = ConnectToFilter(current, last);
    // The success code of FindStartPin is passed on, so the caller learns whether the preview
    // comes from a tee.
    return FAILED(hr) ? hr : start;
}

HRESULT CaptureGraphBuilder::FindInterface(PinCategory category, MajorType type,
                                           const FilterRef& source,
                                           std::shared_ptr<IAMStreamConfig>& config) {
    config.reset();
    // A matching output pin must exist, but the interface is then asked of the source filter
    // itself.
    if (!source || !FindOutput(*source, category, type)) {
        return E_NOINTERFACE;
    }
    return QueryInterface(source, config);
}

HRESULT CaptureGraphBuilder::SetOutputFileName(SubType type, const QString& file, FilterRef& mux,
                                               FilterRef& sink) {
    mux.reset();
    sink.reset();
    if (!m_graph) {
        return E_UNEXPECTED;
    }
    // An ASF writer both multiplexes and writes, so it is returned as mux and sink stays null.
    if (type == SubType::Asf) {
        auto writer = std::make_shared<AsfWriter>();
        HRESULT hr = writer->SetFileName(file);
        if (SUCCEEDED(hr)) {
            hr = m_graph->AddFilter(writer, QStringLiteral("WM ASF Writer"));
        }
        if (FAILED(hr)) {
            return hr;
        }
        mux = writer;
        return S_OK;
    }
    if (type != SubType::Avi) {
        qCWarning(lcDshow) << "cannot record" << file << "in a format other than AVI or ASF";
        return E_INVALIDARG;
    }
    auto avi = std::make_shared<AviMux>();
    auto writer = std::make_shared<FileWriter>();
    HRESULT hr = writer->SetFileName(file);
    if (SUCCEEDED(hr)) {
        hr = m_graph->AddFilter(avi, QStringLiteral("AVI Mux"));
    }
    if (SUCCEEDED(hr)) {
        hr = m_graph->AddFilter(writer, QStringLiteral("File Writer"));
    }
    if (SUCCEEDED(hr)) {
        hr = m_graph->ConnectDirect(avi->FindPin(QStringLiteral("AVI Out")),
                                    writer->FindPin(QStringLiteral("in")));
    }
    // On failure both AVI filters are removed, so no half-built pair stays in the graph.
    if (FAILED(hr)) {
        m_graph->RemoveFilter(avi);
        m_graph->RemoveFilter(writer);
        return hr;
    }
    mux = avi;
    sink = writer;
    return S_OK;
}

// The major type and the last two arguments are ignored.
HRESULT CaptureGraphBuilder::ControlStream(PinCategory category, MajorType, const FilterRef& filter,
                                           const REFERENCE_TIME* start, const REFERENCE_TIME* stop,
                                           unsigned, unsigned) {
    if (!m_graph) {
        return E_UNEXPECTED;
    }
    if (category != PinCategory::Capture) {
        return E_NOTIMPL;  // the preview always runs with its graph
    }
    // The capture streams are held back where they enter the recording sinks,
    // so the preview split from the same output keeps running.
    HRESULT hr = E_FAIL;
    // With no filter given, every RecordingSink in the graph is set; otherwise only the sinks that
    // are filter itself or are fed by it. When none is found, the result stays E_FAIL.
    for (const FilterRef& candidate : m_graph->EnumFilters()) {
        auto* sink = dynamic_cast<RecordingSink*>(candidate.get());
        if (sink == nullptr || (filter && filter != candidate && !Feeds(*filter, *candidate))) {
            continue;
        }
        sink->SetStreamWindow(start, stop);
        hr = S_OK;
    }
    if (FAILED(hr)) {
        qCWarning(lcDshow) << "cannot control the capture stream: no recording sink is fed";
    }
    return hr;
}

}  // namespace dshow
