#pragma once
// The skinned track bar: the channel picture with its done part in greens
// over the copied background, and a round thumb. The channel pictures and the
// thumb are made once; a paint copies them.
//
// What the user does with it is sent to the parent as WM_HSCROLL (Controls.h):
// TB_THUMBTRACK while the thumb is dragged, TB_THUMBPOSITION where it is let
// go, TB_LINEUP and its kin for keys and the wheel, and TB_ENDTRACK when the
// move is over, by then with the new position readable through GetPos. A
// position set by the program (SetPos) is not reported.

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
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int ThumbDiameter() const;
    int ValueAt(int x) const;
    // Tells the parent what was done, with the present position.
    void Notify(ui::UINT code);
    // The track-bar code for the slider action a key or the wheel triggered.
    static ui::UINT CodeFor(int action);

    int m_lastAction = SliderNoAction;  // set as QSlider handles a key or the wheel
    bool m_bKeyMoved = false;           // a key moved the thumb; its release ends the move

    QImage m_channelEmpty;
    QImage m_channelDone;
    QImage m_thumb;
};

}  // namespace skin
