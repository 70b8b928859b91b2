/*
 * Builds window-shape regions, either from a rounded rectangle or from those pixels of an image
 * that differ from one colour.
 */
#include "platform/ui/Regions.h"

#include <QPainterPath>

namespace ui {

QRegion RoundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight) {
    if (rect.isEmpty()) {
        return {};
    }
    QPainterPath path;
    // addRoundedRect takes radii, hence the halved ellipse sizes; the flattened path is then
    // rounded to an integer polygon.
    path.addRoundedRect(QRectF(rect), ellipseWidth / 2.0, ellipseHeight / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

QRegion RegionWhereNot(const QImage& image, QRgb excluded) {
    QRegion region;
    if (image.isNull()) {
        return region;
    }
    // Converting to ARGB32 makes each scanline an array of QRgb, so pixels compare as whole 32-bit
    // values, alpha included.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int x = 0;
        while (x < argb.width()) {
            while (x < argb.width() && row[x] == excluded) {
                ++x;
            }
            const int start = x;
            while (x < argb.width() && row[x] != excluded) {
                ++x;
            }
            if (x > start) {
                region += QRect(start, y, x - start, 1);
            }
        }
    }
    return region;
}

}  // namespace ui
