// Shapes as painter paths, which the painter fills with anti-aliased edges.

#include "hearthdesk/ui/tools/Shapes.h"

#include <QPainterPathStroker>
#include <QPolygonF>

namespace hearthdesk::assets {

// Both corners are taken as given, so Box(3, 2, 107, 50, 8) spans 104 x 48 pixels. The radius is
// in pixels, not a share of the size, and a radius of zero or less gives square corners.
QPainterPath Box(qreal x0, qreal y0, qreal x1, qreal y1, qreal radius) {
    QPainterPath path;
    const QRectF rect(QPointF(x0, y0), QPointF(x1, y1));
    if (radius > 0) {
        path.addRoundedRect(rect, radius, radius);
    } else {
        path.addRect(rect);
    }
    return path;
}

QPainterPath Circle(qreal cx, qreal cy, qreal radius) {
    return Ellipse(cx, cy, radius, radius);
}

QPainterPath Ellipse(qreal cx, qreal cy, qreal rx, qreal ry) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), rx, ry);
    return path;
}

QPainterPath Segment(QPointF a, QPointF b, qreal width) {
    return Polyline({a, b}, width);
}

// The points form an open line, and the stroker turns it into the outline of a band `width` wide,
// half on each side (2.6 gives 1.3). Callers therefore fill the result rather than draw it with a
// pen.
QPainterPath Polyline(std::initializer_list<QPointF> points, qreal width) {
    QPainterPath line;
    line.addPolygon(QPolygonF(QList<QPointF>(points)));
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line);
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// Folds the shapes in one by one, starting from an empty path, so an empty list gives an empty
// shape.
QPainterPath Union(std::initializer_list<QPainterPath> shapes) {
    QPainterPath all;
    for (const QPainterPath& shape : shapes) {
        all = all.united(shape);
    }
    return all;
}

QLinearGradient Vertical(QColor top, QColor bottom, qreal height) {
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    // Run each channel, alpha too, straight from one end to the other, rather
    // than through premultiplied values that drift where alpha changes.
    gradient.setInterpolationMode(QGradient::ComponentInterpolation);
    return gradient;
}

QImage Draw(int w, int h, const std::function<void(QPainter&)>& draw, QPointF origin) {
    // The premultiplied ARGB picture is cleared to transparent first, so whatever draw leaves
    // unpainted stays fully see-through. There is no pen, so only fills mark the picture.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(origin);
    draw(painter);
    painter.end();
    return image;
}

}  // namespace hearthdesk::assets
