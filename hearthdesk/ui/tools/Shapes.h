#pragma once
// The few shapes the sample pictures are built from, in the pictures' own
// pixel coordinates: a pixel (x, y) covers x..x+1, y..y+1, and every edge is
// anti-aliased by its coverage of the pixel.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <functional>
#include <initializer_list>

namespace hearthdesk::assets {

// A rectangle from (x0, y0) to (x1, y1), its corners rounded by radius.
QPainterPath Box(qreal x0, qreal y0, qreal x1, qreal y1, qreal radius = 0);

QPainterPath Circle(qreal cx, qreal cy, qreal radius);

// An ellipse centred at (cx, cy) with half-axes rx and ry.
QPainterPath Ellipse(qreal cx, qreal cy, qreal rx, qreal ry);

// A line of the given width from a to b with round ends.
QPainterPath Segment(QPointF a, QPointF b, qreal width);

// Connected lines of the given width, round at their ends and joints.
QPainterPath Polyline(std::initializer_list<QPointF> points, qreal width);

// A closed straight-edged shape through the points.
QPainterPath Polygon(std::initializer_list<QPointF> points);

// Everything any of the shapes covers, painted once, so that a translucent
// colour does not darken where shapes overlap.
QPainterPath Union(std::initializer_list<QPainterPath> shapes);

// A colour that runs from top at y = 0 to bottom at y = height, transparency
// included, and stays at bottom below.
QLinearGradient Vertical(QColor top, QColor bottom, qreal height);

// A transparent picture of w x h pixels after draw has painted it. origin is
// where the drawing's (0, 0) lies on the picture.
QImage Draw(int w, int h, const std::function<void(QPainter&)>& draw, QPointF origin = {});

}  // namespace hearthdesk::assets
