/*
 * Gives back each kind of reference GstRef holds with its matching GLib or GStreamer call, and
 * takes the references Hold and Sink return.
 */
#include "platform/dshow/GstRef.h"

#include <gst/gst.h>

namespace dshow {

void ObjectUnref::operator()(void* object) const {
    g_object_unref(object);
}

void MiniObjectUnref::operator()(void* object) const {
    gst_mini_object_unref(static_cast<GstMiniObject*>(object));
}

void TextFree::operator()(gchar* text) const {
    g_free(text);
}

void ErrorFree::operator()(GError* error) const {
    g_error_free(error);
}

void StructureFree::operator()(GstStructure* structure) const {
    gst_structure_free(structure);
}

void IteratorFree::operator()(GstIterator* iterator) const {
    gst_iterator_free(iterator);
}

void ObjectListFree::operator()(GList* list) const {
    g_list_free_full(list, g_object_unref);
}

// Null comes back as null without a call.
void* RefObject(void* object) {
    return object != nullptr ? gst_object_ref(object) : nullptr;
}

// gst_object_ref_sink takes over a floating reference, or adds one to an object that is not
// floating.
void* RefSinkObject(void* object) {
    return object != nullptr ? gst_object_ref_sink(object) : nullptr;
}

}  // namespace dshow
