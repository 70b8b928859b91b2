#pragma once
// What every skinned control shares: the palette, the skin font, picture
// loading, and the layer copied from the parent's background so that a
// control looks transparent over the window's painted skin.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QString>

#include "platform/ui/Messages.h"

class QWidget;
class QPainter;

namespace skin {

// Palette of the family (ARGB).
constexpr QRgb kAccentBlue = 0xFF007CC7;
constexpr QRgb kLightAccent = 0xFF0094EE;
constexpr QRgb kDarkBlue = 0xFF144363;
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kDarkGrey33 = 0xFF333333;
constexpr QRgb kDarkGrey3A = 0xFF3A3A3A;
constexpr QRgb kDarkGrey1A = 0xFF1A1A1A;
constexpr QRgb kDarkGrey03 = 0xFF030303;
constexpr QRgb kGrey41 = 0xFF414141;
constexpr QRgb kGrey46 = 0xFF464646;
constexpr QRgb kGrey64 = 0xFF646464;
constexpr QRgb kSilver = 0xFFC0C0C0;
constexpr QRgb kLightText = 0xFFFAEBD7;
constexpr QRgb kWhite = 0xFFFFFFFF;

inline QColor Argb(QRgb value) {
    return QColor::fromRgba(value);
}

// Notifications of the family to its parents.
constexpr ui::UINT UWM_SELECT_DEVICE = ui::WM_USER + 1;  // combo item picked: index, control id
constexpr ui::UINT UWM_CHECK_TOGGLED = ui::WM_USER + 2;  // check box toggled: control id, 0

// "Segoe UI" when installed, else the generic sans-serif family; size in
// pixels, already scaled (pass SkinFontSize(n)).
QFont SkinFont(int pixelSize, bool bold = false);

// Loads a skin picture. Paths are relative to the working folder, which is
// the program's folder, and may use "\" between folders as the settings
// document does. Missing or unreadable files give a null image.
QImage LoadSkinPicture(const QString& file);

// A rounded rectangle path for faces and frames.
QPainterPath RoundedRect(const QRectF& rect, qreal radius);

// Sets up a painter for the skin: smoothing and anti-aliased text.
void PrepareSkinPainter(QPainter& painter);

// The part a control shares with every other: its copy of the parent's
// background under itself, its text size and its hover flag. A control
// derives from its Qt widget class and from this.
class CSkinnedControl {
public:
    explicit CSkinnedControl(QWidget* self) : m_pSelf(self) {}
    virtual ~CSkinnedControl() = default;

    int GetTextSize() const { return m_nTextSize; }
    void SetTextSize(int size);
    bool IsHover() const { return m_bHover; }

protected:
    // Takes the control's rectangle in its parent now and copies the part of
    // the parent's background that lies under it.
    void TakeBackground(const QImage& parentBackground);
    // Called first on every paint: when the control was moved or resized since
    // its pictures were made, copies the background again and rebuilds them.
    void FollowGeometry();
    // A new picture of the control's size whose first layer is that copy.
    QImage NewPicture() const;
    QFont TextFont(bool bold = false) const;
    // Sets the hover flag; true when it changed (the caller repaints).
    bool SetHover(bool hover);
    // Rebuilds the state pictures after a change of text, size or skin.
    virtual void RenderPictures() = 0;

    QWidget* m_pSelf;
    QImage m_background;  // the parent's background picture (shared, not copied)
    QImage m_under;       // the parent's background under the control
    QRect m_rect;         // the control's rectangle when it was skinned
    int m_nTextSize = 11;
    bool m_bHover = false;
};

}  // namespace skin
