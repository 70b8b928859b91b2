#pragma once
// The vertical scroll bar of the combo's drop-down, drawn dark with a blue
// glossy thumb. Arrows and the thumb repeat every 50 ms while held (timer
// 1000); a press on the track jumps to the top or the bottom once. Every step
// is sent to the parent as WM_VSCROLL.

#include "platform/ui/Window.h"

namespace skin {

class CShinyNoirScrollBar : public ui::Window {
public:
    enum class Part { None, UpArrow, DownArrow, Thumb, TrackAbove, TrackBelow };
    static constexpr ui::UINT kRepeatTimer = 1000;
    static constexpr int kRepeatMs = 50;

    explicit CShinyNoirScrollBar(QWidget* parent = nullptr);

    void SetScrollRange(int minimum, int maximum);
    void SetScrollPos(int position);
    int GetScrollPos() const { return m_nPos; }
    int Minimum() const { return m_nMin; }
    int Maximum() const { return m_nMax; }

    Part HitTest(const QPoint& point) const;
    QRect ThumbRect() const;
    // The part held down now (None when the button is up).
    Part Held() const { return m_held; }

protected:
    void OnTimer(ui::UINT id) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int ArrowHeight() const;
    int PositionAt(int y) const;  // scroll position for a thumb centre at y
    // Applies the held part once: moves, tells the parent, repaints.
    void Step();
    void Report(ui::UINT code);

    int m_nMin = 0;
    int m_nMax = 0;
    int m_nPos = 0;
    Part m_held = Part::None;
    int m_nTrackY = 0;  // cursor y while the thumb is held
};

}  // namespace skin
