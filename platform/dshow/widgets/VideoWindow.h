#pragma once
// The video window of a graph's renderer: a child widget of the owner window
// painting the renderer's frames scaled to fit. This library also holds the
// graph's IVideoWindow operations that make and place it (put_Owner,
// SetWindowPosition, put_Visible), so a program that shows video links
// platform_dshow_widgets and the graph itself stays free of widgets.

#include <QImage>
#include <QWidget>

#include "platform/dshow/VideoRenderer.h"

namespace dshow {

class VideoWindowWidget : public QWidget, public FrameView {
    Q_OBJECT
public:
    explicit VideoWindowWidget(QWidget* owner);
    QObject* ViewObject() override { return this; }
    void ShowFrame(const QImage& frame) override;
    void Close() override;
    int FramesPainted() const { return m_framesPainted; }
    const QImage& Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    int m_framesPainted = 0;
};

// The renderer's window, or none while it has no owner.
VideoWindowWidget* VideoWindowOf(const VideoRenderer& renderer);

}  // namespace dshow
