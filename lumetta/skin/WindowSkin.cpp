/*
 * Paints the shared window skin in a fixed order, each picture covering the last: the background
 * stretched over the whole rect, the caption over the top band, the logo, then the white bold
 * title centred in that band. Given a window, it also cuts the window to a rounded shape.
 */
#include "lumetta/skin/WindowSkin.h"

#include <QPainter>
#include <QWidget>

#include "lumetta/skin/SkinCommon.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Regions.h"

namespace skin {

QFont WindowTitleFont() {
    return SkinFont(ui::SkinFontSize(14), true);
}

void PaintWindowSkin(QWidget* window, QPainter& graphics, const QString& title,
                     const QString& backgroundFile, const QString& captionFile,
                     const QString& logoFile, const QRect& rect) {
    using ui::ScaleX;
    if (window != nullptr) {
        // Only the top and left edges move in: for rect 0,0,100x50 the shape spans x 1..99 and y
        // 1..49, with the same right and bottom as rect.
        const QRect shape(rect.left() + 1, rect.top() + 1, rect.width() - 1, rect.height() - 1);
        window->setMask(ui::RoundRectRegion(shape, ScaleX(15), ScaleX(15)));
    }

    PrepareSkinPainter(graphics);

    const QImage background = LoadSkinPicture(backgroundFile);
    if (!background.isNull()) {
        graphics.drawImage(rect, background);
    }
    const QRect band(rect.left(), rect.top(), rect.width(), ScaleX(kCaptionBand));
    const QImage caption = LoadSkinPicture(captionFile);
    if (!caption.isNull()) {
        graphics.drawImage(band, caption);
    }
    const QImage logo = LoadSkinPicture(logoFile);
    if (!logo.isNull()) {
        graphics.drawImage(
            QRect(rect.left() + ScaleX(10), rect.top() + ScaleX(5), ScaleX(30), ScaleX(30)), logo);
    }

    graphics.setFont(WindowTitleFont());
    graphics.setPen(Argb(kWhite));
    graphics.drawText(band, Qt::AlignCenter, title);
}

}  // namespace skin
