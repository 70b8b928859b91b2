#pragma once
// The default video renderer: frames arrive on GStreamer's streaming thread,
// are kept as the current picture and handed to the view showing them, a
// window inside the owner that platform/dshow/widgets makes (the graph itself
// needs no widgets).

#include <QImage>
#include <QPointer>
#include <QSize>
#include <atomic>
#include <mutex>

#include "platform/dshow/Filter.h"

typedef struct _GstAppSink GstAppSink;

namespace dshow {

// Shows a renderer's frames. It lives on its object's thread; the renderer
// calls it there, and closes it when the renderer lets it go.
class FrameView {
public:
    virtual QObject* ViewObject() = 0;
    virtual void ShowFrame(const QImage& frame) = 0;
    // Hides the view and deletes it once its thread's events allow.
    virtual void Close() = 0;

protected:
    ~FrameView() = default;
};

class VideoRenderer : public BaseFilter {
public:
    // Stream: frames keep the stream's size (a file played back, whose current
    // picture is also taken whole). View: frames are scaled to the size the
    // view sets before they are converted, so a camera's live picture costs
    // what its window shows rather than what the camera delivers.
    enum class Sizing { Stream, View };

    explicit VideoRenderer(Sizing sizing = Sizing::Stream);
    ~VideoRenderer() override;

    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    void Teardown() override;

    // The view showing the frames, or none; set on the view's thread. The
    // view set before is closed; a new one shows the current picture at once.
    void SetView(FrameView* view);
    FrameView* View() const;
    // The size in pixels of the view's picture; with Sizing::View frames are
    // scaled to it, an empty size leaves them at the stream's size.
    void SetViewSize(QSize size);
    HRESULT SetWindowStyle(LONG style);
    LONG WindowStyle() const { return m_style; }

    // Frames that reached the renderer, and the last of them.
    int FramesReceived() const { return m_framesReceived; }
    QImage CurrentImage() const;

private:
    static int OnNewSample(GstAppSink* sink, void* self);
    static int OnNewPreroll(GstAppSink* sink, void* self);
    void Show(GstRef<GstSample> sample);

    void ApplyViewSize();

    const Sizing m_sizing;
    GstElement* m_input = nullptr;
    GstElement* m_viewCaps = nullptr;  // the size the scaler makes, with Sizing::View
    QSize m_viewSize;
    mutable std::mutex m_lock;       // guards the view and m_lastFrame against the streaming thread
    QPointer<QObject> m_viewObject;  // null once the view is destroyed
    FrameView* m_view = nullptr;
    QImage m_lastFrame;
    LONG m_style = 0;
    std::atomic<int> m_framesReceived{0};
};

}  // namespace dshow
