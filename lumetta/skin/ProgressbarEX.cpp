/*
 * Draws the bar from two pictures of its full size, an empty track and a filled one, both laid
 * over the copy of the parent's background. A paint shows the empty one and then the left part of
 * the filled one, in proportion to the position. Step moves forward and wraps from the maximum
 * back to the minimum, keeping the position it left.
 */
#include "lumetta/skin/ProgressbarEX.h"

#include <QPainter>

namespace skin {

CProgressbarEX::CProgressbarEX(QWidget* parent) : QProgressBar(parent), CSkinnedControl(this) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void CProgressbarEX::SetBackground(const QImage& background) {
    TakeBackground(background);
    RenderPictures();
    update();
}

int CProgressbarEX::Step() {
    m_nPrevPos = value();
    // The step wraps past the maximum. With range 0..100, position 95 and step 10, next is 105,
    // which becomes 0 + 5 = 5. The clamp then catches a negative step that goes below the minimum.
    int next = m_nPrevPos + m_nStep;
    if (next > maximum()) {
        next = minimum() + (next - maximum());
    }
    setValue(std::clamp(next, minimum(), maximum()));
    return m_nPrevPos;
}

void CProgressbarEX::Reset() {
    m_nPrevPos = value();
    // Position 0 is clamped into the range, so a range of 10..50 resets to 10.
    setValue(std::clamp(0, minimum(), maximum()));
}

void CProgressbarEX::RenderPictures() {
    m_empty = NewPicture();
    m_full = m_empty;
    // The half-pixel inset puts the one-pixel border on pixel centres so it is drawn sharp. The
    // radius is at most 6 and at most half the height.
    const QRectF bar = QRectF(m_empty.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = RoundedRect(bar, std::min<qreal>(bar.height() / 2, 6));
    {
        QPainter painter(&m_empty);
        PrepareSkinPainter(painter);
        painter.fillPath(path, Argb(kDarkGrey1A));
        painter.setPen(QPen(Argb(kGrey41), 1));
        painter.drawPath(path);
    }
    QPainter painter(&m_full);
    PrepareSkinPainter(painter);
    QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
    fill.setColorAt(0, QColor::fromRgba(0xFF42B8F5));
    // The stops at 0.49 and 0.51 make a hard break in the middle of the gradient, which gives the
    // glossy band.
    fill.setColorAt(0.49, QColor::fromRgba(0xFF0E56B0));
    fill.setColorAt(0.51, QColor::fromRgba(0xFF033676));
    fill.setColorAt(1, QColor::fromRgba(0xFF237DC5));
    painter.fillPath(path, fill);
    painter.setPen(QPen(Argb(kGrey41), 1));
    painter.drawPath(path);
}

void CProgressbarEX::paintEvent(QPaintEvent*) {
    FollowGeometry();
    // This builds the pictures when paint comes before any SetBackground.
    if (m_empty.isNull()) {
        RenderPictures();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_empty);
    const int range = maximum() - minimum();
    // The sum runs in long long so that width times offset cannot overflow int. Width 200, range
    // 0..100 and value 25 give 200 * 25 / 100 = 50 pixels. An empty range draws no filled part.
    const int done =
        range > 0
            ? static_cast<int>(static_cast<long long>(width()) * (value() - minimum()) / range)
            : 0;
    if (done > 0) {
        painter.drawImage(QPoint(0, 0), m_full, QRect(0, 0, done, height()));
    }
}

}  // namespace skin
