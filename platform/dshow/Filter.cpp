/*
 * Gives every pin and filter the behaviour they share and the helpers that build GStreamer chains.
 * A plain pin offers one media type holding only its major type, and a connection's type is always
 * read from its output side. A filter keeps its pins in the order they were added. AddElement
 * makes one element and adds it to the bin, LinkChain links a list of elements in order, and
 * TeePad and SinkPad hand out pads wrapped in GstRef.
 */
#include "platform/dshow/Filter.h"

#include <gst/gst.h>

#include "platform/dshow/Log.h"

namespace dshow {

Pin::Pin(BaseFilter* filter, QString name, PinDirection direction, PinCategory category,
         MajorType major)
    : m_filter(filter),
      m_name(std::move(name)),
      m_direction(direction),
      m_category(category),
      m_major(major) {}

// The base pin offers one type with only the major type set, so a connection to it carries no
// format.
std::vector<AM_MEDIA_TYPE> Pin::EnumMediaTypes() const {
    AM_MEDIA_TYPE type;
    type.majortype = m_major;
    return {type};
}

// Only an override of EnumMediaTypes can return an empty list, and that is then reported as not
// connected.
HRESULT Pin::CurrentMediaType(AM_MEDIA_TYPE& type) const {
    const std::vector<AM_MEDIA_TYPE> types = EnumMediaTypes();
    if (types.empty()) {
        return VFW_E_NOT_CONNECTED;
    }
    type = types.front();
    return S_OK;
}

HRESULT Pin::ConnectionMediaType(AM_MEDIA_TYPE& type) const {
    const PinRef peer = ConnectedTo();
    if (!peer) {
        return VFW_E_NOT_CONNECTED;
    }
    // The output side decides what flows.
    return (m_direction == PinDirection::Output ? *this : *peer).CurrentMediaType(type);
}

QString Describe(const BaseFilter& filter) {
    // RemoveFilter clears the name, so a filter taken out of its graph is described as outside a
    // graph.
    const QString name = filter.QueryFilterName();
    return QStringLiteral("filter \"%1\"")
        .arg(name.isEmpty() ? QStringLiteral("(outside a graph)") : name);
}

QString Describe(const Pin& pin) {
    return QStringLiteral("%1 pin \"%2\"").arg(Describe(*pin.QueryFilter()), pin.Name());
}

PinRef BaseFilter::FindPin(const QString& name) const {
    // Searches in the order pins were added, so when two pins share a name the first one wins.
    for (const PinRef& pin : m_pins) {
        if (pin->Name() == name) {
            return pin;
        }
    }
    return {};
}

// The base filter has no pads; FilterGraph counts a null pad as a failed link and destroys the
// pipeline.
GstRef<GstPad> BaseFilter::OutputPad(Pin&) {
    return nullptr;
}
GstRef<GstPad> BaseFilter::InputPad(Pin&) {
    return nullptr;
}

PinRef BaseFilter::AddPin(const QString& name, PinDirection direction, PinCategory category,
                          MajorType major) {
    // The pin keeps a raw pointer back to this filter, while the filter owns the pin through
    // m_pins.
    m_pins.push_back(std::make_shared<Pin>(this, name, direction, category, major));
    return m_pins.back();
}

PinRef BaseFilter::AddPinObject(PinRef pin) {
    m_pins.push_back(std::move(pin));
    return m_pins.back();
}

GstElement* BaseFilter::AddTee(GstBin* bin) {
    GstElement* tee = AddElement(bin, "tee");
    if (tee != nullptr) {
        // allow-not-linked keeps the tee streaming while one of its outputs has no link.
        g_object_set(tee, "allow-not-linked", TRUE, nullptr);
    }
    return tee;
}

GstElement* BaseFilter::AddElement(GstBin* bin, const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    if (element == nullptr) {
        qCWarning(lcDshow) << "cannot make element" << factory << "(plugin missing?)";
        return nullptr;
    }
    if (!gst_bin_add(bin, element)) {
        qCWarning(lcDshow) << "cannot add element" << factory << "to its pipeline";
        return nullptr;  // the bin sank and dropped the floating reference
    }
    return element;
}

bool BaseFilter::LinkChain(std::initializer_list<GstElement*> elements) {
    GstElement* previous = nullptr;
    for (GstElement* element : elements) {
        // A failed AddElement returns null, so a chain built from its results fails here without
        // linking any of the rest.
        if (element == nullptr) {
            return false;
        }
        if (previous != nullptr && !gst_element_link(previous, element)) {
            qCWarning(lcDshow) << "cannot link element" << GST_ELEMENT_NAME(previous) << "to"
                               << GST_ELEMENT_NAME(element);
            return false;
        }
        previous = element;
    }
    return true;
}

GstRef<GstPad> BaseFilter::TeePad(GstElement* tee) {
    // Each call asks the tee for a new src pad, and the GstRef releases our reference to it.
    return GstRef<GstPad>(tee ? gst_element_request_pad_simple(tee, "src_%u") : nullptr);
}

GstRef<GstPad> BaseFilter::SinkPad(GstElement* element) {
    return GstRef<GstPad>(element ? gst_element_get_static_pad(element, "sink") : nullptr);
}

}  // namespace dshow
