#pragma once
// The skinned track bar: the channel picture with its done part in greens
// over the copied background, and a round thumb. The channel pictures and the
// thumb are made once; a paint copies them.

#include <QSlider>

#include "lumetta/skin/SkinCommon.h"

namespace skin {

class CSliderControl : public QSlider, public CSkinnedControl {
public:
    explicit CSliderControl(QWidget* parent = nullptr);

    void SetBackground(const QImage& background);
    void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }
    void SetPos(int position) { setValue(position); }
    int GetPos() const { return value(); }
    int GetRangeMin() const { return minimum(); }
    int GetRangeMax() const { return maximum(); }

    // Width of the done part of the channel for the present position:
    // (position - minimum) * 100 / (maximum - minimum) percent of the channel.
    int DoneWidth() const;
    QRect ChannelRect() const;

protected:
    void RenderPictures() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int ThumbDiameter() const;
    int ValueAt(int x) const;

    QImage m_channelEmpty;
    QImage m_channelDone;
    QImage m_thumb;
};

}  // namespace skin
