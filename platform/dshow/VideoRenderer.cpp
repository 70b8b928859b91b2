#include "platform/dshow/VideoRenderer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QPainter>

namespace dshow {

VideoWindowWidget::VideoWindowWidget(QWidget* owner) : QWidget(owner) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoWindowWidget::ShowFrame(const QImage& frame) {
    m_frame = frame;
    update();
}

void VideoWindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), m_frame);
    ++m_framesPainted;
}

VideoRenderer::VideoRenderer() {
    AddPin(QStringLiteral("Input"), PinDirection::Input, PinCategory::Any, MajorType::Video);
}

VideoRenderer::~VideoRenderer() {
    SetOwner(nullptr);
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
        if (m_window) {
            QPointer<VideoWindowWidget> window = m_window;
            QMetaObject::invokeMethod(
                window, [window, image] { window->ShowFrame(image); }, Qt::QueuedConnection);
        }
    }
}

QImage VideoRenderer::CurrentImage() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastFrame;
}

HRESULT VideoRenderer::SetOwner(QWidget* owner) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_window && m_window->parentWidget() == owner) {
        return S_OK;
    }
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
    }
    if (owner != nullptr) {
        m_window = new VideoWindowWidget(owner);
        m_window->setGeometry(owner->rect());
        if (!m_lastFrame.isNull()) {
            m_window->ShowFrame(m_lastFrame);
        }
    }
    return S_OK;
}

HRESULT VideoRenderer::SetWindowStyle(LONG style) {
    m_style = style;
    return S_OK;
}

HRESULT VideoRenderer::SetWindowPosition(int left, int top, int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_window) {
        return VFW_E_NOT_CONNECTED;
    }
    m_window->setGeometry(left, top, width, height);
    return S_OK;
}

HRESULT VideoRenderer::SetVisible(bool visible) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_window) {
        return visible ? VFW_E_NOT_CONNECTED : S_OK;
    }
    m_window->setVisible(visible);
    return S_OK;
}

}  // namespace dshow
