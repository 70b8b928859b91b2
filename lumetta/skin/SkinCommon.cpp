/*
 * Supplies the helpers every skinned control paints with, and the shared CSkinnedControl state. A
 * control's look rests on m_under, the slice of the parent's background cut out at m_rect by
 * TakeBackground. NewPicture starts each state picture from it, and FollowGeometry cuts it again
 * and calls RenderPictures when the widget has moved or resized since then. Pictures are made in
 * premultiplied ARGB, and loaded pictures are converted to it too.
 */
#include "lumetta/skin/SkinCommon.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include "platform/ui/Dpi.h"

namespace skin {

QFont SkinFont(int pixelSize, bool bold) {
    // The family is looked up once, on the first call.
    static const QString family = ui::FontFamilyOr(QStringLiteral("Segoe UI"));
    QFont font(family);
    // A size of zero or less becomes 1 pixel, since a font needs a positive pixel size.
    font.setPixelSize(pixelSize > 0 ? pixelSize : 1);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QImage LoadSkinPicture(const QString& file) {
    if (file.isEmpty()) {
        return {};
    }
    QString path = file;
    // Backslashes become slashes, so "skin\\a.png" is opened as "skin/a.png".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QImageReader reader(path);
    // This turns off the orientation that QImageReader can take from the file, so the picture
    // keeps its stored layout.
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    if (picture.isNull()) {
        return {};
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void PrepareSkinPainter(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

void CSkinnedControl::SetTextSize(int size) {
    m_nTextSize = size;
    RenderPictures();
    m_pSelf->update();
}

void CSkinnedControl::TakeBackground(const QImage& parentBackground) {
    m_background = parentBackground;
    // The geometry is in parent coordinates, which are the coordinates of the parent's background,
    // so it cuts out the part under the control.
    m_rect = m_pSelf->geometry();
    m_under = m_background.isNull() ? QImage() : m_background.copy(m_rect);
}

void CSkinnedControl::FollowGeometry() {
    if (m_pSelf->geometry() != m_rect) {
        // It cuts again from the stored parent background at the new rectangle.
        TakeBackground(m_background);
        RenderPictures();
    }
}

QImage CSkinnedControl::NewPicture() const {
    // The size is at least 1x1 because a widget of zero size would give a null image.
    const QSize size = m_pSelf->size().expandedTo(QSize(1, 1));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (!m_under.isNull()) {
        QPainter painter(&picture);
        painter.drawImage(0, 0, m_under);
    }
    return picture;
}

QFont CSkinnedControl::TextFont(bool bold) const {
    return SkinFont(ui::SkinFontSize(m_nTextSize), bold);
}

bool CSkinnedControl::SetHover(bool hover) {
    if (m_bHover == hover) {
        return false;
    }
    m_bHover = hover;
    return true;
}

}  // namespace skin
