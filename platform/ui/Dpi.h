#pragma once
// Screen scaling shared by the skinned windows: the dpi of the screen is read
// once per process, sizes are scaled from 96 dpi, and dialog templates given
// in dialog units are turned into pixels.

#include <QRect>
#include <QString>

namespace ui {

// The horizontal dpi of the primary screen, read once. LUMETTA_DPI or
// HEARTHDESK_DPI (a positive number) replaces it; 96 without a screen.
int ScreenDpi();
// Replaces the cached dpi (tests, and programs that know better); 0 makes the
// next ScreenDpi() read the screen and the environment again.
void SetScreenDpi(int dpi);

// n * numerator / denominator rounded half away from zero.
int MulDiv(int n, int numerator, int denominator);

// n pixels at 96 dpi scaled to the screen's dpi.
int ScaleX(int n);
// A font size in pixels: n at 96 dpi, n + 1 at 120 dpi, n + 2 at any other.
int SkinFontSize(int n);

// Dialog units of the dialog font (MS Shell Dlg 8): 1.5 pixels across and
// 1.625 pixels down per unit at 96 dpi, scaled by the dpi.
int DluToPixelsX(int dlu);
int DluToPixelsY(int dlu);
// A template rectangle (left, top, width, height in dialog units) in pixels;
// edges are converted one by one so that neighbouring controls still meet.
QRect DluRect(int left, int top, int width, int height);
QSize DluSize(int width, int height);

// The preferred font family when it is installed, else the generic
// sans-serif family of the system.
QString FontFamilyOr(const QString& preferred);

}  // namespace ui
