#pragma once
// The skin shared by the program's windows: rounded shape, background
// picture, caption strip, logo and centred title, painted into the window's
// background picture that its controls then copy from.

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace skin {

// Height of the caption band at 96 dpi, before ScaleX.
constexpr int kCaptionBand = 40;

// The title's font: bold skin font of SkinFontSize(14) pixels.
QFont WindowTitleFont();

// Pictures that cannot be loaded are left out; the rest is still drawn.
void PaintWindowSkin(QWidget* window, QPainter& graphics, const QString& title,
                     const QString& backgroundFile, const QString& captionFile,
                     const QString& logoFile, const QRect& rect);

}  // namespace skin
