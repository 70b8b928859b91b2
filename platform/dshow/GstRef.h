#pragma once
// Owning references to GStreamer and GLib objects. A GstRef holds one
// reference and gives it back when it goes, on every path; constructing one
// from a pointer adopts a reference the caller was given. Hold() takes a
// further reference to an object held elsewhere, Sink() takes over a new
// floating object, and release() hands the reference to a C call that takes
// it over. Each type names how it is given back, so a type without an entry
// below does not compile rather than being released the wrong way.

#include <memory>

typedef char gchar;
typedef struct _GList GList;
typedef struct _GError GError;
typedef struct _GstBuffer GstBuffer;
typedef struct _GstBus GstBus;
typedef struct _GstCaps GstCaps;
typedef struct _GstClock GstClock;
typedef struct _GstDevice GstDevice;
typedef struct _GstDeviceMonitor GstDeviceMonitor;
typedef struct _GstDiscoverer GstDiscoverer;
typedef struct _GstDiscovererInfo GstDiscovererInfo;
typedef struct _GstDiscovererStreamInfo GstDiscovererStreamInfo;
typedef struct _GstElement GstElement;
typedef struct _GstEvent GstEvent;
typedef struct _GstIterator GstIterator;
typedef struct _GstMessage GstMessage;
typedef struct _GstPad GstPad;
typedef struct _GstSample GstSample;
typedef struct _GstStructure GstStructure;

namespace dshow {

// GObjects, GStreamer's objects among them.
struct ObjectUnref {
    void operator()(void* object) const;
};
// GStreamer's reference-counted records (caps, buffers, messages, ...).
struct MiniObjectUnref {
    void operator()(void* object) const;
};
struct TextFree {
    void operator()(gchar* text) const;
};
struct ErrorFree {
    void operator()(GError* error) const;
};
struct StructureFree {
    void operator()(GstStructure* structure) const;
};
struct IteratorFree {
    void operator()(GstIterator* iterator) const;
};
// A list that holds a reference to each of its GObjects.
struct ObjectListFree {
    void operator()(GList* list) const;
};

template <class T>
struct GstUnref;
template <>
struct GstUnref<GstBus> : ObjectUnref {};
template <>
struct GstUnref<GstClock> : ObjectUnref {};
template <>
struct GstUnref<GstDevice> : ObjectUnref {};
template <>
struct GstUnref<GstDeviceMonitor> : ObjectUnref {};
template <>
struct GstUnref<GstDiscoverer> : ObjectUnref {};
template <>
struct GstUnref<GstDiscovererInfo> : ObjectUnref {};
template <>
struct GstUnref<GstDiscovererStreamInfo> : ObjectUnref {};
template <>
struct GstUnref<GstElement> : ObjectUnref {};
template <>
struct GstUnref<GstPad> : ObjectUnref {};
template <>
struct GstUnref<GstBuffer> : MiniObjectUnref {};
template <>
struct GstUnref<GstCaps> : MiniObjectUnref {};
template <>
struct GstUnref<GstEvent> : MiniObjectUnref {};
template <>
struct GstUnref<GstMessage> : MiniObjectUnref {};
template <>
struct GstUnref<GstSample> : MiniObjectUnref {};
template <>
struct GstUnref<gchar> : TextFree {};
template <>
struct GstUnref<GError> : ErrorFree {};
template <>
struct GstUnref<GstStructure> : StructureFree {};
template <>
struct GstUnref<GstIterator> : IteratorFree {};
template <>
struct GstUnref<GList> : ObjectListFree {};

template <class T>
using GstRef = std::unique_ptr<T, GstUnref<T>>;

void* RefObject(void* object);
void* RefSinkObject(void* object);

// Another reference to a GStreamer object someone else holds.
template <class T>
GstRef<T> Hold(T* object) {
    return GstRef<T>(static_cast<T*>(RefObject(object)));
}

// The one reference to a new, floating GStreamer object.
template <class T>
GstRef<T> Sink(T* floating) {
    return GstRef<T>(static_cast<T*>(RefSinkObject(floating)));
}

}  // namespace dshow
