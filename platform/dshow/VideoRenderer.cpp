#include "platform/dshow/VideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

namespace dshow {

VideoRenderer::VideoRenderer() {
    AddPin(QStringLiteral("Input"), PinDirection::Input, PinCategory::Any, MajorType::Video);
}

VideoRenderer::~VideoRenderer() {
    SetView(nullptr);
}

bool VideoRenderer::Build(GstBin* bin) {
    GstElement* queue = AddElement(bin, "queue");
    GstElement* convert = AddElement(bin, "videoconvert");
    GstElement* sink = AddElement(bin, "appsink");
    if (!LinkChain({queue, convert}) || sink == nullptr) {
        return false;
    }
    const GstRef<GstCaps> caps(gst_caps_from_string("video/x-raw,format=BGRx"));
    g_object_set(sink, "caps", caps.get(), "sync", TRUE, "max-buffers", 1u, "drop", TRUE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&OnNewSample);
    // A paused file shows its picture too (first picture, after a seek).
    callbacks.new_preroll =
        reinterpret_cast<GstFlowReturn (*)(GstAppSink*, gpointer)>(&OnNewPreroll);
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    m_input = queue;
    return gst_element_link(convert, sink);
}

GstRef<GstPad> VideoRenderer::InputPad(Pin&) {
    return SinkPad(m_input);
}

void VideoRenderer::Teardown() {
    m_input = nullptr;
}

int VideoRenderer::OnNewSample(GstAppSink* sink, void* self) {
    static_cast<VideoRenderer*>(self)->Show(GstRef<GstSample>(gst_app_sink_pull_sample(sink)));
    return GST_FLOW_OK;
}

int VideoRenderer::OnNewPreroll(GstAppSink* sink, void* self) {
    static_cast<VideoRenderer*>(self)->Show(GstRef<GstSample>(gst_app_sink_pull_preroll(sink)));
    return GST_FLOW_OK;
}

void VideoRenderer::Show(GstRef<GstSample> sample) {
    if (sample == nullptr) {
        return;
    }
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample.get()), GST_MAP_READ)) {
        // BGRx in memory is Qt's 32-bit RGB on little-endian machines.
        const QImage image =
            QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                   GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                   GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32)
                .copy();
        gst_video_frame_unmap(&frame);
        std::lock_guard<std::mutex> guard(m_lock);
        m_lastFrame = image;
        ++m_framesReceived;
        if (m_viewObject) {
            // Delivered on the view's thread, and dropped if the view goes first.
            QPointer<QObject> object = m_viewObject;
            FrameView* view = m_view;
            QMetaObject::invokeMethod(
                object,
                [object, view, image] {
                    if (object) {
                        view->ShowFrame(image);
                    }
                },
                Qt::QueuedConnection);
        }
    }
}

QImage VideoRenderer::CurrentImage() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastFrame;
}

void VideoRenderer::SetView(FrameView* view) {
    FrameView* previous = nullptr;
    QImage current;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_viewObject) {
            previous = m_view;
        }
        m_view = view;
        m_viewObject = view ? view->ViewObject() : nullptr;
        current = m_lastFrame;
    }
    if (previous != nullptr && previous != view) {
        previous->Close();
    }
    if (view != nullptr && !current.isNull()) {
        view->ShowFrame(current);
    }
}

FrameView* VideoRenderer::View() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_viewObject ? m_view : nullptr;
}

HRESULT VideoRenderer::SetWindowStyle(LONG style) {
    m_style = style;
    return S_OK;
}

}  // namespace dshow
