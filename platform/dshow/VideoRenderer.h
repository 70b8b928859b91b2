#pragma once
// The default video renderer: frames arrive on GStreamer's streaming thread and
// are painted, scaled to fit, into a child widget of the owner window.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "platform/dshow/Filter.h"

typedef struct _GstAppSink GstAppSink;

namespace dshow {

// The renderer's picture area inside its owner.
class VideoWindowWidget : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindowWidget(QWidget* owner);
    void ShowFrame(const QImage& frame);
    int FramesPainted() const { return m_framesPainted; }
    const QImage& Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    int m_framesPainted = 0;
};

class VideoRenderer : public BaseFilter {
public:
    VideoRenderer();
    ~VideoRenderer() override;

    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    void Teardown() override;

    // The video window (called through the graph's IVideoWindow).
    HRESULT SetOwner(QWidget* owner);
    HRESULT SetWindowStyle(LONG style);
    HRESULT SetWindowPosition(int left, int top, int width, int height);
    HRESULT SetVisible(bool visible);
    LONG WindowStyle() const { return m_style; }
    VideoWindowWidget* Window() const { return m_window; }

    // Frames that reached the renderer, and the last of them.
    int FramesReceived() const { return m_framesReceived; }
    QImage CurrentImage() const;

private:
    static int OnNewSample(GstAppSink* sink, void* self);
    static int OnNewPreroll(GstAppSink* sink, void* self);
    void Show(GstRef<GstSample> sample);

    GstElement* m_input = nullptr;
    mutable std::mutex m_lock;  // guards m_window and m_lastFrame against the streaming thread
    QPointer<VideoWindowWidget> m_window;
    QImage m_lastFrame;
    LONG m_style = 0;
    std::atomic<int> m_framesReceived{0};
};

}  // namespace dshow
