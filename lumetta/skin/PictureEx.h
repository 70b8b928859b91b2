#pragma once
// An animated GIF on a static control. A picture of more than one frame is
// animated on a thread of its own, which composes the frames into a canvas and
// asks the control to repaint; the thread is stopped (its stop event set and
// the thread joined) before the control goes away.

#include <QWidget>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lumetta/skin/GifFrames.h"
#include "lumetta/skin/SkinCommon.h"

namespace skin {

class CPictureEx : public QWidget, public CSkinnedControl {
public:
    // The program's recording indicator, built into the program.
    static constexpr int kRecordingIndicator = 140;

    explicit CPictureEx(QWidget* parent = nullptr);
    ~CPictureEx() override;

    // Load stops a running animation first; false when nothing could be decoded.
    bool Load(const QString& file);
    bool LoadFromResource(int id);
    bool LoadFromData(const QByteArray& data);
    void SetBackground(const QImage& background);

    // Animates a picture of several frames, draws a single frame once.
    bool Draw();
    void Stop();
    // Stops the animation and forgets the picture: the control then paints
    // only the background under it, until a picture is loaded again.
    void UnLoad();
    bool IsAnimating() const { return m_thread.joinable(); }

    const GifAnimation& Animation() const { return m_animation; }
    // How long a frame stays: its delay in ms, 100 ms for a delay of 4 or less.
    static int FrameDelayMs(int delay);

    // One step of the animation as its thread takes it: draw a frame (saving
    // what lies under it when its disposal asks to restore it), dispose of it
    // after its delay, clear the canvas after the last frame.
    void DrawFrame(int index);
    void DisposeFrame(int index);
    void ClearCanvas();
    QImage Canvas() const;

protected:
    void RenderPictures() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    void Animate();
    // Waits on the stop event; true when it was set.
    bool WaitForStop(int milliseconds);
    void RequestRepaint();
    // Runs one step on the canvas for a frame, under the canvas lock.
    template <typename Step>
    void OnCanvas(int index, Step step);

    GifAnimation m_animation;
    mutable std::mutex m_canvasLock;
    QImage m_canvas;  // the logical screen, transparent where nothing is drawn
    QImage m_saved;   // what a "restore previous" frame covered
    std::thread m_thread;
    std::mutex m_stopLock;
    std::condition_variable m_stopEvent;
    bool m_bStop = false;
};

}  // namespace skin
