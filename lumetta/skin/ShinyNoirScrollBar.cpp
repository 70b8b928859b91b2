/*
 * Draws and drives a vertical scroll bar with its own geometry: an arrow box at each end and a
 * thumb whose length and place follow the range and position. ThumbRect and PositionAt map between
 * positions and pixels, and HitTest uses them to find the part under a point. A press records the
 * held part and starts the repeat timer. Each tick and, for the thumb, each mouse move calls Step,
 * which moves the position and reports it to the parent through Report. The release stops the
 * timer and clears the held part.
 */
#include "lumetta/skin/ShinyNoirScrollBar.h"

#include <QMouseEvent>
#include <QPainter>

#include "lumetta/skin/SkinCommon.h"
#include "platform/ui/Controls.h"

namespace skin {

namespace {

void FillDark(QPainter& painter, const QRectF& rect) {
    QLinearGradient dark(rect.topLeft(), rect.topRight());
    dark.setColorAt(0, Argb(kDarkGrey3A));
    dark.setColorAt(1, Argb(kDarkGrey03));
    painter.fillRect(rect, dark);
}

void DrawArrow(QPainter& painter, const QRectF& box, bool up) {
    const QPointF c = box.center();
    // The arrow's half-width is a quarter of the box width, but never under 2 pixels. Up flips the
    // sign of d so that the apex points up, not down.
    const qreal s = std::max<qreal>(2, box.width() / 4);
    const qreal d = up ? -1 : 1;
    const QPointF arrow[] = {
        {c.x() - s, c.y() - d * s / 2}, {c.x() + s, c.y() - d * s / 2}, {c.x(), c.y() + d * s / 2}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(Argb(kSilver));
    painter.drawPolygon(arrow, 3);
}

}  // namespace

CShinyNoirScrollBar::CShinyNoirScrollBar(QWidget* parent) : ui::Window(parent) {}

void CShinyNoirScrollBar::SetScrollRange(int minimum, int maximum) {
    m_nMin = minimum;
    // A maximum below the minimum is raised to it, which leaves a single position.
    m_nMax = std::max(minimum, maximum);
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
    update();
}

void CShinyNoirScrollBar::SetScrollPos(int position) {
    m_nPos = std::clamp(position, m_nMin, m_nMax);
    update();
}

int CShinyNoirScrollBar::ArrowHeight() const {
    // The height is capped at a third of the bar, so the two arrows never take more than two
    // thirds of it.
    return std::min(width(), height() / 3);
}

QRect CShinyNoirScrollBar::ThumbRect() const {
    const int arrow = ArrowHeight();
    const int track = height() - 2 * arrow;
    // The thumb takes one position's share of the track, with at least 2 positions and at least 8
    // pixels. Take height 300, width 16 and range 0..9: the arrows are 16, the track is 268 and
    // the thumb is 268 / 10 = 26. Position 5 then gives y = 16 + 242 * 5 / 9 = 150.
    const int thumb = std::max(8, track / std::max(2, m_nMax - m_nMin + 1));
    const int range = m_nMax - m_nMin;
    // With an empty range the thumb stays at the top of the track.
    const int y = arrow + (range > 0 ? (track - thumb) * (m_nPos - m_nMin) / range : 0);
    return QRect(0, y, width(), thumb);
}

CShinyNoirScrollBar::Part CShinyNoirScrollBar::HitTest(const QPoint& point) const {
    if (!rect().contains(point)) {
        return Part::None;
    }
    // The arrows are tested before the thumb, so they win where they overlap it on a very short
    // bar.
    if (point.y() < ArrowHeight()) {
        return Part::UpArrow;
    }
    if (point.y() >= height() - ArrowHeight()) {
        return Part::DownArrow;
    }
    const QRect thumb = ThumbRect();
    if (point.y() < thumb.top()) {
        return Part::TrackAbove;
    }
    // QRect::bottom is the thumb's last row, so both edge rows count as the thumb.
    return point.y() > thumb.bottom() ? Part::TrackBelow : Part::Thumb;
}

int CShinyNoirScrollBar::PositionAt(int y) const {
    const int arrow = ArrowHeight();
    const int thumb = ThumbRect().height();
    const int span = height() - 2 * arrow - thumb;
    if (span <= 0) {
        return m_nMin;
    }
    // This is the inverse of ThumbRect, with the cursor taken as the thumb's centre and rounded to
    // the nearest position. In the example above the span is 242, and y = 163 gives an offset of
    // 134 and (134 * 9 + 121) / 242 = 5.
    const int offset = std::clamp(y - arrow - thumb / 2, 0, span);
    return m_nMin + (offset * (m_nMax - m_nMin) + span / 2) / span;
}

void CShinyNoirScrollBar::Report(ui::UINT code) {
    update();
    if (parentWidget() != nullptr) {
        // The notification code and the new position are packed with MAKEWPARAM, and lParam is 0.
        // A bar with no parent only repaints.
        ui::SendMessage(parentWidget(), ui::WM_VSCROLL,
                        ui::MAKEWPARAM(code, static_cast<ui::UINT>(m_nPos)), 0);
    }
}

void CShinyNoirScrollBar::Step() {
    switch (m_held) {
        case Part::UpArrow:
            // An arrow moves one position and stops at the limit, but it still reports at the
            // limit on every repeat.
            m_nPos = std::max(m_nMin, m_nPos - 1);
            Report(ui::SB_LINEUP);
            break;
        case Part::DownArrow:
            m_nPos = std::min(m_nMax, m_nPos + 1);
            Report(ui::SB_LINEDOWN);
            break;
        case Part::Thumb:
            // For the thumb, the position is worked out again from the last cursor y, so timer
            // ticks repeat the same position.
            m_nPos = PositionAt(m_nTrackY);
            Report(ui::SB_THUMBTRACK);
            break;
        default:
            break;
    }
}

void CShinyNoirScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    event->accept();
    const Part part = HitTest(event->position().toPoint());
    // A press on the track jumps to the end straight away and holds nothing, so no timer runs for
    // it.
    if (part == Part::TrackAbove) {
        m_nPos = m_nMin;
        Report(ui::SB_TOP);
        return;
    }
    if (part == Part::TrackBelow) {
        m_nPos = m_nMax;
        Report(ui::SB_BOTTOM);
        return;
    }
    if (part == Part::None) {
        return;
    }
    // Qt keeps the mouse with this widget until the release.
    m_held = part;
    m_nTrackY = event->position().toPoint().y();
    // An arrow acts at once on the press. The thumb waits until the cursor moves.
    if (part != Part::Thumb) {
        Step();
    }
    SetTimer(kRepeatTimer, kRepeatMs);
}

void CShinyNoirScrollBar::mouseMoveEvent(QMouseEvent* event) {
    // Only a held thumb follows the cursor. A held arrow repeats only on timer ticks.
    if (m_held == Part::Thumb) {
        m_nTrackY = event->position().toPoint().y();
        Step();
    }
}

void CShinyNoirScrollBar::mouseReleaseEvent(QMouseEvent*) {
    // Any button's release ends the hold.
    KillTimer(kRepeatTimer);
    m_held = Part::None;
    update();
}

void CShinyNoirScrollBar::OnTimer(ui::UINT id) {
    if (id == kRepeatTimer) {
        Step();
    }
}

void CShinyNoirScrollBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PrepareSkinPainter(painter);
    FillDark(painter, rect());
    const int arrow = ArrowHeight();
    const QRectF up(0, 0, width(), arrow);
    const QRectF down(0, height() - arrow, width(), arrow);
    DrawArrow(painter, up, true);
    DrawArrow(painter, down, false);

    // The thumb is inset 1.5 pixels at the sides so that it sits inside the dark track.
    const QRectF thumb = QRectF(ThumbRect()).adjusted(1.5, 0.5, -1.5, -0.5);
    const QPainterPath path = RoundedRect(thumb, std::min<qreal>(thumb.width() / 2, 4));
    QLinearGradient face(thumb.topLeft(), thumb.topRight());
    face.setColorAt(0, QColor::fromRgba(0xFF3A7396));
    face.setColorAt(0.45, QColor::fromRgba(0xFF016FB2));
    face.setColorAt(0.55, QColor::fromRgba(0xFF3A86B2));
    face.setColorAt(1, QColor::fromRgba(0xFF2A668B));
    painter.fillPath(path, face);
    painter.setPen(QPen(QColor::fromRgba(0xFF2A668B), 1));
    painter.drawPath(path);
}

}  // namespace skin
