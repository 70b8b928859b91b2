#pragma once
// The capture graph builder: connects a source's preview or capture output,
// through an optional intermediate filter, to a given sink or to a default
// video renderer, and finds a source's format control.

#include "platform/dshow/FilterGraph.h"
#include "platform/dshow/Sources.h"

namespace dshow {

class CaptureGraphBuilder {
public:
    HRESULT SetFiltergraph(const std::shared_ptr<FilterGraph>& graph);
    HRESULT GetFiltergraph(std::shared_ptr<FilterGraph>& graph) const;

    // Connects the source's output of this category and major type (Any for
    // any type). A preview asked of a source without a preview output is split
    // from its capture output through a "Smart Tee" and answers
    // VFW_S_NOPREVIEWPIN. With no sink, video ends in a new "Video Renderer".
    // E_FAIL when the source has no such output.
    HRESULT RenderStream(PinCategory category, MajorType type, const FilterRef& source,
                         const FilterRef& intermediate, const FilterRef& sink);

    // The format control of the source's output of this category and type.
    HRESULT FindInterface(PinCategory category, MajorType type, const FilterRef& source,
                          std::shared_ptr<IAMStreamConfig>& config);

    // Recording sinks and stream control are provided with the recording
    // graphs; until then they answer E_NOTIMPL.
    virtual HRESULT SetOutputFileName(SubType type, const QString& file, FilterRef& mux,
                                      FilterRef& sink);
    virtual HRESULT ControlStream(PinCategory category, MajorType type, const FilterRef& filter,
                                  const REFERENCE_TIME* start, const REFERENCE_TIME* stop,
                                  unsigned startCookie, unsigned stopCookie);
    virtual ~CaptureGraphBuilder() = default;

protected:
    // The output pin of the source a stream of this category starts from.
    HRESULT FindStartPin(PinCategory category, MajorType type, const FilterRef& source,
                         PinRef& start);
    HRESULT ConnectToFilter(PinRef& current, const FilterRef& next);
    std::shared_ptr<FilterGraph> m_graph;
};
using ICaptureGraphBuilder2 = CaptureGraphBuilder;

HRESULT CreateCaptureGraphBuilder(std::shared_ptr<CaptureGraphBuilder>& builder);

}  // namespace dshow
