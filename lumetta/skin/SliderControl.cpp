/*
 * Paints a horizontal slider as a rounded channel, green up to the position, with a round thumb at
 * the boundary, over the copy of the parent's background. ChannelRect, DoneWidth and ValueAt map
 * between values and pixels, and RenderPictures builds the channel and thumb pictures at those
 * sizes. Mouse, key and wheel input send the parent WM_HSCROLL notifications through Notify:
 * THUMBTRACK while dragging, a code matching the Qt action for keys and the wheel, and ENDTRACK
 * when a move is over.
 */
#include "lumetta/skin/SliderControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace skin {

namespace {
// The thumb is 30 pixels longer than a track bar's usual 20, so in practice it
// is as tall as the control allows.
constexpr int kThumbLength = 20 + 30;
}  // namespace

CSliderControl::CSliderControl(QWidget* parent)
    : QSlider(Qt::Horizontal, parent), CSkinnedControl(this) {
    // The last action records whether the base class's key or wheel handling moved the slider, and
    // how.
    connect(this, &QAbstractSlider::actionTriggered, this,
            [this](int action) { m_lastAction = action; });
}

void CSliderControl::SetBackground(const QImage& background) {
    TakeBackground(background);
    RenderPictures();
    update();
}

int CSliderControl::ThumbDiameter() const {
    // The diameter is the scaled thumb length, but it fits the height minus 2 and is at least 4.
    // On a 30-pixel control that makes 28.
    return std::max(4, std::min(height() - 2, ui::ScaleX(kThumbLength)));
}

QRect CSliderControl::ChannelRect() const {
    const int thumb = ThumbDiameter();
    const int channelHeight = std::max(3, height() / 4);
    // The channel is inset by half a thumb at each end, so the thumb's centre can reach both ends
    // and stay inside the control. It is a quarter of the height, at least 3, and centred.
    return QRect(thumb / 2, (height() - channelHeight) / 2, std::max(1, width() - thumb),
                 channelHeight);
}

int CSliderControl::DoneWidth() const {
    const int range = maximum() - minimum();
    if (range <= 0) {
        return 0;
    }
    // A whole percentage is taken first, so the filled part moves in steps of 1% of the channel.
    // Range 0..1000 with value 505 gives 50%, which is 100 of 200 pixels. Value 7 gives 0.
    const int percent = (value() - minimum()) * 100 / range;
    return ChannelRect().width() * percent / 100;
}

int CSliderControl::ValueAt(int x) const {
    const QRect channel = ChannelRect();
    const int offset = std::clamp(x - channel.left(), 0, channel.width());
    // This is the inverse of DoneWidth, rounded to the nearest value. A channel at left 25 and
    // width 200 with range 0..100 maps x = 126 to (101 * 100 + 100) / 200 = 51.
    return minimum() +
           (offset * (maximum() - minimum()) + channel.width() / 2) / std::max(1, channel.width());
}

void CSliderControl::RenderPictures() {
    const QRect channel = ChannelRect();
    const qreal radius = channel.height() / 2.0;
    const QRectF shape(0, 0, channel.width(), channel.height());
    // The channel pictures are channel-sized and transparent. Paint lays the background under them
    // separately.
    m_channelEmpty = QImage(channel.size(), QImage::Format_ARGB32_Premultiplied);
    m_channelEmpty.fill(Qt::transparent);
    m_channelDone = m_channelEmpty;
    {
        QPainter painter(&m_channelEmpty);
        PrepareSkinPainter(painter);
        painter.fillPath(RoundedRect(shape, radius), QColor::fromRgba(0xFF002046));
    }
    {
        QPainter painter(&m_channelDone);
        PrepareSkinPainter(painter);
        QLinearGradient done(shape.topLeft(), shape.bottomLeft());
        done.setColorAt(0, QColor::fromRgba(0xFF90EE90));
        done.setColorAt(1, QColor::fromRgba(0xFF008000));
        painter.fillPath(RoundedRect(shape, radius), done);
    }
    const int d = ThumbDiameter();
    m_thumb = QImage(d, d, QImage::Format_ARGB32_Premultiplied);
    m_thumb.fill(Qt::transparent);
    QPainter painter(&m_thumb);
    PrepareSkinPainter(painter);
    // The gradient's centre sits a third of the way down, which lights the top of the thumb.
    QRadialGradient face(QPointF(d / 2.0, d / 3.0), d / 2.0);
    face.setColorAt(0, QColor::fromRgba(0xFF515151));
    face.setColorAt(1, QColor::fromRgba(0xFF333333));
    painter.setBrush(face);
    painter.setPen(QPen(QColor::fromRgba(0xFF003A8C), std::max(1, d / 8)));
    painter.drawEllipse(QRectF(1, 1, d - 2, d - 2));
}

void CSliderControl::paintEvent(QPaintEvent*) {
    FollowGeometry();
    // This builds the pictures when paint comes before any SetBackground.
    if (m_thumb.isNull()) {
        RenderPictures();
    }
    QPainter painter(this);
    if (!m_under.isNull()) {
        painter.drawImage(0, 0, m_under);
    }
    const QRect channel = ChannelRect();
    painter.drawImage(channel.topLeft(), m_channelEmpty);
    const int done = DoneWidth();
    if (done > 0) {
        painter.drawImage(channel.topLeft(), m_channelDone, QRect(0, 0, done, channel.height()));
    }
    // The thumb is centred on the end of the filled part, so it runs along the channel.
    const QPoint centre(channel.left() + done, height() / 2);
    painter.drawImage(centre - QPoint(m_thumb.width() / 2, m_thumb.height() / 2), m_thumb);
}

void CSliderControl::Notify(ui::UINT code) {
    ui::SendScroll(this, ui::WM_HSCROLL, code, value());
}

ui::UINT CSliderControl::CodeFor(int action) {
    switch (action) {
        case SliderSingleStepAdd:
            return ui::TB_LINEDOWN;
        case SliderSingleStepSub:
            return ui::TB_LINEUP;
        case SliderPageStepAdd:
            return ui::TB_PAGEDOWN;
        case SliderPageStepSub:
            return ui::TB_PAGEUP;
        case SliderToMinimum:
            return ui::TB_TOP;
        case SliderToMaximum:
            return ui::TB_BOTTOM;
        default:
            // Any other action, such as a drag by the base class, reports as a thumb position.
            return ui::TB_THUMBPOSITION;
    }
}

void CSliderControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A press jumps straight to the clicked value instead of paging toward it.
    setSliderDown(true);
    setSliderPosition(ValueAt(event->position().toPoint().x()));
    event->accept();
    Notify(ui::TB_THUMBTRACK);
}

void CSliderControl::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown()) {
        setSliderPosition(ValueAt(event->position().toPoint().x()));
        Notify(ui::TB_THUMBTRACK);
    }
}

void CSliderControl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && isSliderDown()) {
        setSliderDown(false);
        // The parent seeks on the end of the move, so that a drag costs one seek.
        Notify(ui::TB_THUMBPOSITION);
        Notify(ui::TB_ENDTRACK);
    }
}

void CSliderControl::keyPressEvent(QKeyEvent* event) {
    m_lastAction = SliderNoAction;
    // The base class runs the key and emits actionTriggered for any move it makes. A key that
    // moves nothing leaves NoAction, and nothing is sent.
    QSlider::keyPressEvent(event);
    if (m_lastAction != SliderNoAction) {
        // This flag tells the key release that a move needs its ENDTRACK.
        m_bKeyMoved = true;
        Notify(CodeFor(m_lastAction));
    }
}

void CSliderControl::keyReleaseEvent(QKeyEvent* event) {
    // Holding a key down repeats its press and release; the move ends when
    // the key is really let go.
    if (m_bKeyMoved && !event->isAutoRepeat()) {
        m_bKeyMoved = false;
        Notify(ui::TB_ENDTRACK);
    }
    QSlider::keyReleaseEvent(event);
}

void CSliderControl::wheelEvent(QWheelEvent* event) {
    const int before = value();
    m_lastAction = SliderNoAction;
    QSlider::wheelEvent(event);
    if (m_lastAction != SliderNoAction) {
        // A turn of the wheel is a whole move: there is nothing to let go.
        Notify(value() < before ? ui::TB_LINEUP : ui::TB_LINEDOWN);
        Notify(ui::TB_ENDTRACK);
    }
}

}  // namespace skin
