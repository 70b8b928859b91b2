/*
 * Paints the skinned push buttons as pictures rendered ahead of time, one for each face.
 * RenderPictures fills m_pictures in the order of kFaces. Each picture is a copy of the blank
 * base, painted by PaintFace from one FaceStyle row and then given the button text.
 * CurrentPictureIndex later picks a picture by the face's enum value, so the style tables, kFaces
 * and ButtonFace must keep the same order. CMyImageButton adds an optional icon to the left of the
 * text.
 */
#include "lumetta/skin/ButtonEx.h"

#include <QLinearGradient>
#include <QPainter>

#include "platform/ui/Dpi.h"

namespace skin {

using ui::ScaleX;

namespace {

qreal FaceRadius(const QImage& picture) {
    // Caps the corner radius at half the height, so a button lower than twice ScaleX(6) gets fully
    // round ends.
    return std::min<qreal>(picture.height() / 2.0, ScaleX(6));
}

QRectF FaceRect(const QImage& picture, qreal inset) {
    // An inset of 0.5 puts a one-pixel outline on pixel centres, which keeps it sharp and inside
    // the picture.
    return QRectF(inset, inset, picture.width() - 2 * inset, picture.height() - 2 * inset);
}

// A soft white sheen over the upper half, the glossy part of every face.
void DrawGloss(QPainter& painter, const QRectF& face, qreal radius, int alpha) {
    QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, alpha));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(RoundedRect(face, radius), gloss);
}

// How one face is painted: a vertical gradient (two or three stops), an
// optional hatch and sheen, and the outline.
struct FaceStyle {
    QRgb top, middle, bottom;  // middle 0: a two-stop gradient
    bool hatched;
    int glossAlpha;  // 0: no sheen
    QRgb pen;        // 0: no outline
    int penWidth;
};

QImage PaintFace(const QImage& base, const FaceStyle& style, qreal inset) {
    // Each face paints its own copy of the base, so the faces never draw over one another.
    QImage picture = base;
    QPainter painter(&picture);
    PrepareSkinPainter(painter);
    const QRectF rect = FaceRect(picture, inset);
    const qreal radius = FaceRadius(picture);
    const QPainterPath path = RoundedRect(rect, radius);
    QLinearGradient vertical(rect.topLeft(), rect.bottomLeft());
    vertical.setColorAt(0, QColor::fromRgba(style.top));
    // A middle colour of 0 marks a two-stop gradient, so fully transparent black can never be a
    // middle stop.
    if (style.middle != 0) {
        vertical.setColorAt(0.5, QColor::fromRgba(style.middle));
    }
    vertical.setColorAt(1, QColor::fromRgba(style.bottom));
    painter.fillPath(path, vertical);
    if (style.hatched) {
        painter.fillPath(path, QBrush(QColor(255, 255, 255, 18), Qt::BDiagPattern));
    }
    if (style.glossAlpha > 0) {
        DrawGloss(painter, rect, radius, style.glossAlpha);
    }
    if (style.pen != 0) {
        painter.setPen(QPen(QColor::fromRgba(style.pen), style.penWidth));
        painter.drawPath(path);
    }
    return picture;
}

// Faces in the order of ButtonFace: normal, hover, pressed, disabled.
// The plain button: a silver-framed hatched face, blue when hovered or pressed.
QImage ButtonExFace(const QImage& base, ButtonFace face) {
    const FaceStyle styles[] = {
        {kGrey46, 0, kDarkGrey1A, true, 60, kSilver, 1},
        {kDarkGrey33, 0, kAccentBlue, false, 70, kBlack, 1},
        {kDarkBlue, 0, kAccentBlue, false, 0, kBlack, 1},
        {kDarkGrey33, 0, kDarkGrey33, false, 0, 0, 0},
    };
    // The cast relies on Normal, Hover, Pressed and Disabled being 0 to 3, in the order of the
    // rows above.
    return PaintFace(base, styles[static_cast<int>(face)], 0.5);
}

// The image button: translucent blue fills, a three-stop blend and a white
// outline when hovered.
QImage ImageButtonFace(const QImage& base, ButtonFace face) {
    const int outline = ScaleX(2);
    const FaceStyle styles[] = {
        {0xC8144363, 0, 0xC8007CC7, false, 50, kGrey64, 1},
        {0xC8007CC7, 0xC8144363, 0xC8007CC7, false, 0, kWhite, outline},
        {kDarkBlue, 0, kAccentBlue, false, 0, kWhite, outline},
        {kDarkGrey33, 0, kDarkGrey33, false, 0, 0, 0},
    };
    // The inset is half the outline plus the usual half pixel; with a 2-pixel outline that is 1.5,
    // which keeps the thicker pen inside the picture.
    QImage picture = PaintFace(base, styles[static_cast<int>(face)], outline / 2.0 + 0.5);
    if (face == ButtonFace::Hover) {
        // A sheen from clear white to the accent over the blend.
        QPainter painter(&picture);
        PrepareSkinPainter(painter);
        const QRectF rect = FaceRect(picture, outline / 2.0 + 0.5);
        QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
        sheen.setColorAt(0, QColor::fromRgba(0x00FFFFFF));
        sheen.setColorAt(1, Argb(kAccentBlue));
        // Half opacity lets the three-stop blend show through the sheen.
        painter.setOpacity(0.5);
        painter.fillPath(RoundedRect(rect, FaceRadius(picture)), sheen);
    }
    return picture;
}

constexpr ButtonFace kFaces[] = {ButtonFace::Normal, ButtonFace::Hover, ButtonFace::Pressed,
                                 ButtonFace::Disabled};

}  // namespace

CButtonEx::CButtonEx(QWidget* parent) : CSkinButton(parent) {}

ButtonFace CButtonEx::CurrentFace() const {
    return ChooseButtonFace(isEnabled(), isDown(), IsHover());
}

void CButtonEx::RenderPictures() {
    const QImage base = NewPicture();
    m_pictures.clear();
    for (ButtonFace face : kFaces) {
        QImage picture = ButtonExFace(base, face);
        // Disabled text is grey; every other face keeps white text.
        const QRgb colour = face == ButtonFace::Disabled ? kGrey64 : kWhite;
        DrawSkinText(picture, picture.rect(), text(), TextFont(), colour, Qt::AlignCenter);
        m_pictures.push_back(picture);
    }
}

void CButtonEx::enterEvent(QEnterEvent* event) {
    // Pointing at a button also gives it the keyboard focus.
    if (isEnabled()) {
        setFocus(Qt::MouseFocusReason);
    }
    CSkinButton::enterEvent(event);
}

CMyImageButton::CMyImageButton(QWidget* parent) : CButtonEx(parent) {}

void CMyImageButton::SetIconFile(const QString& file) {
    m_iconFile = file;
    m_icon = LoadSkinPicture(file);
    // The icon is baked into the pictures, so they are rebuilt at once; update() alone would
    // repaint the old ones.
    RenderPictures();
    update();
}

void CMyImageButton::RenderPictures() {
    const QImage base = NewPicture();
    m_pictures.clear();
    for (ButtonFace face : kFaces) {
        QImage picture = ImageButtonFace(base, face);
        QRect textRect = picture.rect().adjusted(ScaleX(5), 0, -ScaleX(5), 0);
        Qt::Alignment alignment = Qt::AlignCenter;
        if (!m_icon.isNull()) {
            // The icon is a square as tall as the picture less ScaleX(3) at top and bottom, at
            // least one pixel, centred vertically. The text then starts ScaleX(10) after the
            // icon's right edge and aligns left. Without an icon, the text is centred between
            // ScaleX(5) margins.
            const int side = std::max(1, picture.height() - 2 * ScaleX(3));
            const QRect iconRect(ScaleX(6), (picture.height() - side) / 2, side, side);
            QPainter painter(&picture);
            PrepareSkinPainter(painter);
            // A disabled face shows the icon at 40 % opacity.
            painter.setOpacity(face == ButtonFace::Disabled ? 0.4 : 1.0);
            painter.drawImage(iconRect, m_icon);
            textRect.setLeft(iconRect.right() + ScaleX(10));
            alignment = Qt::AlignLeft | Qt::AlignVCenter;
        }
        const QRgb colour = face == ButtonFace::Disabled ? kGrey64 : kWhite;
        DrawSkinText(picture, textRect, text(), TextFont(), colour, alignment);
        m_pictures.push_back(picture);
    }
}

}  // namespace skin
