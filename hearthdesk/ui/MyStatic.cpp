/*
 * Paints the footer through Render, which composes the background, the top line and the text into
 * an offscreen image that paintEvent copies onto the widget. The background picture is loaded on
 * SetBackground, not on each paint.
 */
#include "hearthdesk/ui/MyStatic.h"

#include <QPainter>

#include "hearthdesk/ui/ThemeResources.h"

namespace hearthdesk {

CMyStatic::CMyStatic(QWidget* parent, int borderY, int iconX, int smallIconX)
    : QWidget(parent), m_borderY(borderY), m_iconX(iconX), m_smallIconX(smallIconX) {}

void CMyStatic::SetBackground(const QString& path) {
    m_backgroundPath = path;
    m_background = LoadPicture(path);
}

QImage CMyStatic::Render(QSize size) const {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRect r(QPoint(0, 0), size);
    if (!m_background.isNull()) {
        // When the picture is smaller in either dimension it is stretched over the strip.
        // Otherwise its top-left part, of the strip's size, is drawn unscaled.
        if (m_background.width() < r.width() || m_background.height() < r.height()) {
            painter.drawImage(r, m_background);
        } else {
            painter.drawImage(QPoint(0, 0), m_background, r);
        }
    }
    painter.setPen(QPen(QColor(155, 155, 155), m_borderY));
    painter.drawLine(0, 0, r.right() + 1, 0);
    // There is no icon in this window; the text keeps clear of its place.
    painter.setPen(m_textColor);
    painter.setFont(m_font);
    // Leaves 2 * smallIconX + iconX free on the right; 16 and 32 leave 64 pixels.
    const QRect textRect = r.adjusted(0, 0, -(2 * m_smallIconX + m_iconX), 0);
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    return picture;
}

void CMyStatic::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Render(size()));
}

}  // namespace hearthdesk
