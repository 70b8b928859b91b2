/*
 * Shows a graph's video inside a Qt window. put_Owner makes a VideoWindowWidget as a child of the
 * owner and hands it to the renderer as its view. The renderer then passes frames to ShowFrame,
 * and paintEvent scales the latest one over the whole widget. SetWindowPosition and put_Visible
 * find the window again through VideoWindowOf, so the renderer's view is the only place it is
 * kept.
 */
#include "platform/dshow/widgets/VideoWindow.h"

#include <QPainter>

#include "platform/dshow/FilterGraph.h"

namespace dshow {

VideoWindowWidget::VideoWindowWidget(QWidget* owner) : QWidget(owner) {
    // paintEvent covers every pixel, with the frame or with black, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Starts out covering the owner's whole area; owner is dereferenced here and must not be null.
    setGeometry(owner->rect());
}

void VideoWindowWidget::ShowFrame(const QImage& frame) {
    m_frame = frame;
    // Only schedules a repaint, so several frames arriving before it runs are painted once, with
    // the last.
    update();
}

void VideoWindowWidget::Close() {
    hide();
    // Deletion waits for the event loop, so Close may be called from inside this widget's own
    // event handling.
    deleteLater();
}

void VideoWindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), m_frame);
    // Counts only real frames; the black fill before the first frame is not counted.
    ++m_framesPainted;
}

VideoWindowWidget* VideoWindowOf(const VideoRenderer& renderer) {
    return dynamic_cast<VideoWindowWidget*>(renderer.View());
}

// --- the graph's video window -----------------------------------------------

namespace {

// What the window's picture holds in device pixels, for the renderer to scale
// frames to.
QSize PixelSize(const QWidget& window) {
    // Scales the logical size by the screen ratio, e.g. 640x360 at 1.5 gives 960x540.
    return (QSizeF(window.size()) * window.devicePixelRatioF()).toSize();
}

}  // namespace

HRESULT FilterGraph::put_Owner(QWidget* owner) {
    VideoRenderer* renderer = Renderer();
    if (renderer == nullptr) {
        return E_NOINTERFACE;
    }
    VideoWindowWidget* window = VideoWindowOf(*renderer);
    // Asking again for the same owner keeps the current window and its geometry.
    if (window != nullptr && window->parentWidget() == owner) {
        return S_OK;
    }
    window = owner != nullptr ? new VideoWindowWidget(owner) : nullptr;
    renderer->SetView(window);
    // With no owner the renderer is told an empty size, leaving it nowhere to draw.
    renderer->SetViewSize(window != nullptr ? PixelSize(*window) : QSize());
    return S_OK;
}

HRESULT FilterGraph::SetWindowPosition(int left, int top, int width, int height) {
    VideoRenderer* renderer = Renderer();
    if (renderer == nullptr) {
        return E_NOINTERFACE;
    }
    VideoWindowWidget* window = VideoWindowOf(*renderer);
    if (window == nullptr) {
        return VFW_E_NOT_CONNECTED;
    }
    window->setGeometry(left, top, width, height);
    renderer->SetViewSize(PixelSize(*window));
    return S_OK;
}

HRESULT FilterGraph::put_Visible(OABool visible) {
    VideoRenderer* renderer = Renderer();
    if (renderer == nullptr) {
        return E_NOINTERFACE;
    }
    VideoWindowWidget* window = VideoWindowOf(*renderer);
    if (window == nullptr) {
        // Hiding a window that does not exist succeeds; only asking to show it fails.
        return visible != OAFALSE ? VFW_E_NOT_CONNECTED : S_OK;
    }
    window->setVisible(visible != OAFALSE);
    return S_OK;
}

}  // namespace dshow
