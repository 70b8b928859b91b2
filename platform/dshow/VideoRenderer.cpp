#include "platform/dshow/VideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <memory>

namespace dshow {

VideoRenderer::VideoRenderer(Sizing sizing) : m_sizing(sizing) {
    AddPin(QStringLiteral("Input"), PinDirection::Input, PinCategory::Any, MajorType::Video);
}

VideoRenderer::~VideoRenderer() {
    SetView(nullptr);
}

bool VideoRenderer::Build(GstBin* bin) {
    GstElement* queue = AddElement(bin, "queue");
    GstElement* last = queue;
    if (m_sizing == Sizing::View) {
        // Scaled in the camera's own format, before the conversion to RGB:
        // both then work on the window's few pixels, not the camera's many.
        GstElement* scale = AddElement(bin, "videoscale");
        m_viewCaps = AddElement(bin, "capsfilter");
        if (!LinkChain({last, scale, m_viewCaps})) {
            return false;
        }
        // The window stretches the picture to its shape, as it would paint it.
        g_object_set(scale, "add-borders", FALSE, nullptr);
        ApplyViewSize();
        last = m_viewCaps;
    }
    GstElement* convert = AddElement(bin, "videoconvert");
    GstElement* sink = AddElement(bin, "appsink");
    if (!LinkChain({last, convert}) || sink == nullptr) {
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
    m_viewCaps = nullptr;
}

void VideoRenderer::SetViewSize(QSize size) {
    if (size == m_viewSize) {
        return;
    }
    m_viewSize = size;
    ApplyViewSize();
}

// A new size renegotiates the running stream; the frames on their way keep
// the old one, and the view stretches them meanwhile.
void VideoRenderer::ApplyViewSize() {
    if (m_viewCaps == nullptr) {
        return;
    }
    const GstRef<GstCaps> caps(m_viewSize.isEmpty()
                                   ? gst_caps_new_any()
                                   : gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT,
                                                         m_viewSize.width(), "height", G_TYPE_INT,
                                                         m_viewSize.height(), nullptr));
    g_object_set(m_viewCaps, "caps", caps.get(), nullptr);
}

int VideoRenderer::OnNewSample(GstAppSink* sink, void* self) {
    static_cast<VideoRenderer*>(self)->Show(GstRef<GstSample>(gst_app_sink_pull_sample(sink)));
    return GST_FLOW_OK;
}

int VideoRenderer::OnNewPreroll(GstAppSink* sink, void* self) {
    static_cast<VideoRenderer*>(self)->Show(GstRef<GstSample>(gst_app_sink_pull_preroll(sink)));
    return GST_FLOW_OK;
}

namespace {

// A frame shown straight from the stream's buffer, mapped for as long as any
// copy of its picture lives.
struct MappedFrame {
    GstRef<GstSample> sample;
    GstVideoFrame frame;
};

void ReleaseMappedFrame(void* info) {
    auto* mapped = static_cast<MappedFrame*>(info);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

}  // namespace

void VideoRenderer::Show(GstRef<GstSample> sample) {
    if (sample == nullptr) {
        return;
    }
    GstVideoInfo info;
    auto mapped = std::make_unique<MappedFrame>();
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())) ||
        !gst_video_frame_map(&mapped->frame, &info, gst_sample_get_buffer(sample.get()),
                             GST_MAP_READ)) {
        return;
    }
    const GstVideoFrame& frame = mapped->frame;
    mapped->sample = std::move(sample);
    // BGRx in memory is Qt's 32-bit RGB on little-endian machines. The
    // picture is read-only: painting never writes it, and a writer would get
    // a copy of its own.
    const QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                       GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                       GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32,
                       &ReleaseMappedFrame, mapped.release());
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
