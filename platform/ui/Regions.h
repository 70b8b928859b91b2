#pragma once
// Window shapes. A window's shape is a region in its client coordinates;
// ui::Window::SetWindowRegion applies it.

#include <QImage>
#include <QRegion>

namespace ui {

// A rectangle with rounded corners; the corners are quarter ellipses of
// ellipseWidth x ellipseHeight.
QRegion RoundRectRegion(const QRect& rect, int ellipseWidth, int ellipseHeight);

// Every run of pixels, row by row, whose colour differs from `excluded`
// (compared as 32-bit ARGB).
QRegion RegionWhereNot(const QImage& image, QRgb excluded);

}  // namespace ui
