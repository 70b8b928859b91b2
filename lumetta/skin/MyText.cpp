/*
 * Implements CMyText and CGroupBox. Each renders one picture of itself over the background it was
 * given and draws it whole in paintEvent. Every call that changes text, colour or background runs
 * RenderPictures and update, so the picture stays current. A CMyText link tracks the mouse for
 * hover and a hand cursor, takes left presses, and sends STN_CLICKED on a left release inside it.
 * Plain labels ignore presses and releases so that these pass on to the parent.
 */
#include "lumetta/skin/MyText.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "lumetta/skin/SkinButton.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace skin {

CMyText::CMyText(QWidget* parent) : QWidget(parent), CSkinnedControl(this) {}

void CMyText::SetTextAndBackground(const QString& text, const QImage& background,
                                   Qt::Alignment alignment, int marker) {
    m_text = text;
    m_alignment = alignment;
    // Only kLinkMarker makes a link, and mouse tracking is on only for links. Turning a link on
    // sets the colour to kLightAccent; turning it off keeps whatever colour was set before.
    m_bLink = marker == kLinkMarker;
    setMouseTracking(m_bLink);
    if (m_bLink) {
        m_colour = kLightAccent;
    }
    TakeBackground(background);
    RenderPictures();
    update();
}

void CMyText::SetWindowText(const QString& text) {
    m_text = text;
    RenderPictures();
    update();
}

void CMyText::SetTextColour(QRgb colour) {
    m_colour = colour;
    RenderPictures();
    update();
}

void CMyText::RenderPictures() {
    m_picture = NewPicture();
    QFont font = TextFont();
    // Links are underlined in the picture; plain labels are not.
    font.setUnderline(m_bLink);
    DrawSkinText(m_picture, m_picture.rect(), m_text, font, m_colour, m_alignment);
}

void CMyText::paintEvent(QPaintEvent*) {
    FollowGeometry();
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

void CMyText::enterEvent(QEnterEvent* event) {
    if (m_bLink) {
        SetHover(true);
        setCursor(Qt::PointingHandCursor);
    }
    QWidget::enterEvent(event);
}

void CMyText::leaveEvent(QEvent* event) {
    if (m_bLink) {
        SetHover(false);
        setCursor(Qt::ArrowCursor);
    }
    QWidget::leaveEvent(event);
}

void CMyText::mousePressEvent(QMouseEvent* event) {
    // The press is accepted so that this widget also gets the release. For a plain label it is
    // ignored and goes on to the window, which can then start a drag.
    if (m_bLink && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    event->ignore();  // a plain label lets the window have the press
}

void CMyText::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the label does not count as a click, so pressing and then moving off
    // cancels it.
    if (m_bLink && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint())) {
        ui::SendCommand(this, STN_CLICKED);
        event->accept();
        return;
    }
    event->ignore();
}

CGroupBox::CGroupBox(QWidget* parent) : QWidget(parent), CSkinnedControl(this) {}

void CGroupBox::SetTextAndBackground(const QString& text, const QImage& background) {
    m_text = text;
    TakeBackground(background);
    RenderPictures();
    update();
}

void CGroupBox::RenderPictures() {
    m_picture = NewPicture();
    QPainter painter(&m_picture);
    PrepareSkinPainter(painter);
    const QFont font = TextFont(true);
    const int titleHeight = QFontMetrics(font).height();
    // The frame starts halfway down the title so the title sits on its edge.
    const QRectF frame = QRectF(m_picture.rect()).adjusted(1, titleHeight / 2.0 + 1, -1, -1);
    const QPainterPath path = RoundedRect(frame, 5);  // corner arcs of 10 x 10
    QLinearGradient fill(frame.topLeft(), frame.bottomLeft());
    // A translucent fill that fades from white at the top to light grey at the bottom.
    fill.setColorAt(0, QColor::fromRgba(0x66FFFFFF));
    fill.setColorAt(1, QColor::fromRgba(0x64C8C8C8));
    painter.fillPath(path, fill);
    painter.setPen(QPen(Argb(kGrey64), 2));
    painter.drawPath(path);
    // An empty title draws no pill, leaving the frame's top edge unbroken.
    if (!m_text.isEmpty()) {
        const int pad = ui::ScaleX(5);
        // E.g. text 60 wide with a pad of 5 gives a pill 70 wide starting at x ScaleX(10).
        const int width = QFontMetrics(font).horizontalAdvance(m_text) + 2 * pad;
        const QRectF title(ui::ScaleX(10), 0, width, titleHeight);
        painter.fillPath(RoundedRect(title, titleHeight / 2.0), Argb(kDarkGrey33));
        painter.setFont(font);
        painter.setPen(Argb(kWhite));
        painter.drawText(title, Qt::AlignCenter, m_text);
    }
}

void CGroupBox::paintEvent(QPaintEvent*) {
    FollowGeometry();
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

}  // namespace skin
