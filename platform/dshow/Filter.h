#pragma once
// Filters and pins of a capture graph. A filter is a small chain of GStreamer
// elements made when its graph starts running; pins are the points where the
// graph connects filters. The graph (FilterGraph.h) turns the connections into
// pad links, so topology can change freely while the graph is stopped.

#include <QString>
#include <memory>
#include <vector>

#include "platform/dshow/GstRef.h"
#include "platform/dshow/Types.h"

typedef struct _GstBin GstBin;

namespace dshow {

class BaseFilter;
class FilterGraph;

class Pin {
public:
    Pin(BaseFilter* filter, QString name, PinDirection direction, PinCategory category,
        MajorType major);
    virtual ~Pin() = default;

    const QString& Name() const { return m_name; }
    PinDirection QueryDirection() const { return m_direction; }
    PinCategory Category() const { return m_category; }
    MajorType Major() const { return m_major; }
    BaseFilter* QueryFilter() const { return m_filter; }

    // The connected pin, or none.
    std::shared_ptr<Pin> ConnectedTo() const { return m_peer.lock(); }
    bool IsConnected() const { return !m_peer.expired(); }

    // The media types the pin offers, in its preferred order.
    virtual std::vector<AM_MEDIA_TYPE> EnumMediaTypes() const;
    // What an output pin delivers now (the first type it offers unless a
    // format was set).
    virtual HRESULT CurrentMediaType(AM_MEDIA_TYPE& type) const;
    // The type on the connection now; VFW_E_NOT_CONNECTED when unconnected.
    virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE& type) const;

private:
    friend class FilterGraph;
    BaseFilter* m_filter;
    QString m_name;
    PinDirection m_direction;
    PinCategory m_category;
    MajorType m_major;
    std::weak_ptr<Pin> m_peer;
};
using PinRef = std::shared_ptr<Pin>;

// A pin or filter as warnings name it: filter "Video Capture" pin "Capture".
QString Describe(const Pin& pin);
QString Describe(const BaseFilter& filter);

class BaseFilter : public std::enable_shared_from_this<BaseFilter> {
public:
    virtual ~BaseFilter() = default;

    const std::vector<PinRef>& EnumPins() const { return m_pins; }
    PinRef FindPin(const QString& name) const;
    // Name given by the graph, and the graph holding the filter (or none).
    const QString& QueryFilterName() const { return m_name; }
    FilterGraph* Graph() const { return m_graph; }

    // A source filter's chain is made whenever its graph runs; other filters
    // only when something feeds them.
    virtual bool IsSource() const { return false; }
    // Recording sinks need end-of-stream before the graph stops.
    virtual bool NeedsEndOfStream() const { return false; }

    // Building the running graph: make the elements and add them to the bin;
    // then hand out pads for connected pins. Teardown forgets
    // the elements once the bin has been destroyed.
    virtual bool Build(GstBin* bin) = 0;
    virtual GstRef<GstPad> OutputPad(Pin& pin);
    virtual GstRef<GstPad> InputPad(Pin& pin);
    virtual void Teardown() {}
    // Whether the chain can be built now (false when its device is gone).
    virtual HRESULT CanRun() const { return S_OK; }

protected:
    PinRef AddPin(const QString& name, PinDirection direction, PinCategory category,
                  MajorType major);
    PinRef AddPinObject(PinRef pin);
    // Helpers for chains: make and add an element, link a list of them.
    static GstElement* AddElement(GstBin* bin, const char* factory, const char* name = nullptr);
    static bool LinkChain(std::initializer_list<GstElement*> elements);
    // A tee whose unused outputs do not stop the stream.
    static GstElement* AddTee(GstBin* bin);
    // A new request pad of a tee.
    static GstRef<GstPad> TeePad(GstElement* tee);
    static GstRef<GstPad> SinkPad(GstElement* element);

private:
    friend class FilterGraph;
    std::vector<PinRef> m_pins;
    QString m_name;
    FilterGraph* m_graph = nullptr;
};
using IBaseFilter = BaseFilter;
using FilterRef = std::shared_ptr<BaseFilter>;

// Taking another interface of an object: E_NOINTERFACE when it has none.
template <class To, class From>
HRESULT QueryInterface(const std::shared_ptr<From>& from, std::shared_ptr<To>& to) {
    to = std::dynamic_pointer_cast<To>(from);
    return to ? S_OK : E_NOINTERFACE;
}

}  // namespace dshow
