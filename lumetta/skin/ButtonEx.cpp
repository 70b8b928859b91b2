#include "lumetta/skin/ButtonEx.h"

#include <QLinearGradient>
#include <QPainter>

#include "platform/ui/Dpi.h"

namespace skin {

using ui::ScaleX;

namespace {

qreal FaceRadius(const QImage& picture) {
    return std::min<qreal>(picture.height() / 2.0, ScaleX(6));
}

QRectF FaceRect(const QImage& picture, qreal inset) {
    return QRectF(inset, inset, picture.width() - 2 * inset, picture.height() - 2 * inset);
}

// A soft white sheen over the upper half, the glossy part of every face.
void DrawGloss(QPainter& painter, const QRectF& face, qreal radius, int alpha) {
    QLinearGradient gloss(face.topLeft(), QPointF(face.left(), face.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, alpha));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(RoundedRect(face, radius), gloss);
}

QImage ButtonExFace(const QImage& base, ButtonFace face) {
    QImage picture = base;
    QPainter painter(&picture);
    PrepareSkinPainter(painter);
    const QRectF rect = FaceRect(picture, 0.5);
    const qreal radius = FaceRadius(picture);
    const QPainterPath path = RoundedRect(rect, radius);
    QLinearGradient vertical(rect.topLeft(), rect.bottomLeft());
    switch (face) {
        case ButtonFace::Normal:
            vertical.setColorAt(0, Argb(kGrey46));
            vertical.setColorAt(1, Argb(kDarkGrey1A));
            painter.fillPath(path, vertical);
            painter.fillPath(path, QBrush(QColor(255, 255, 255, 18), Qt::BDiagPattern));
            DrawGloss(painter, rect, radius, 60);
            painter.setPen(QPen(Argb(kSilver), 1));
            painter.drawPath(path);
            break;
        case ButtonFace::Hover:
            vertical.setColorAt(0, Argb(kDarkGrey33));
            vertical.setColorAt(1, Argb(kAccentBlue));
            painter.fillPath(path, vertical);
            DrawGloss(painter, rect, radius, 70);
            painter.setPen(QPen(Argb(kBlack), 1));
            painter.drawPath(path);
            break;
        case ButtonFace::Pressed:
            vertical.setColorAt(0, Argb(kDarkBlue));
            vertical.setColorAt(1, Argb(kAccentBlue));
            painter.fillPath(path, vertical);
            painter.setPen(QPen(Argb(kBlack), 1));
            painter.drawPath(path);
            break;
        case ButtonFace::Disabled:
            painter.fillPath(path, Argb(kDarkGrey33));
            break;
    }
    return picture;
}

// The face of an image button: translucent blue fills with a white outline
// when hovered, over the copied background.
QImage ImageButtonFace(const QImage& base, ButtonFace face) {
    QImage picture = base;
    QPainter painter(&picture);
    PrepareSkinPainter(painter);
    const QRectF rect = FaceRect(picture, ScaleX(2) / 2.0 + 0.5);
    const qreal radius = FaceRadius(picture);
    const QPainterPath path = RoundedRect(rect, radius);
    QLinearGradient vertical(rect.topLeft(), rect.bottomLeft());
    switch (face) {
        case ButtonFace::Normal:
            vertical.setColorAt(0, QColor::fromRgba(0xC8144363));
            vertical.setColorAt(1, QColor::fromRgba(0xC8007CC7));
            painter.fillPath(path, vertical);
            DrawGloss(painter, rect, radius, 50);
            painter.setPen(QPen(Argb(kGrey64), 1));
            painter.drawPath(path);
            break;
        case ButtonFace::Hover:
            vertical.setColorAt(0, QColor::fromRgba(0xC8007CC7));
            vertical.setColorAt(0.5, QColor::fromRgba(0xC8144363));
            vertical.setColorAt(1, QColor::fromRgba(0xC8007CC7));
            painter.fillPath(path, vertical);
            {
                QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
                sheen.setColorAt(0, QColor::fromRgba(0x00FFFFFF));
                sheen.setColorAt(1, Argb(kAccentBlue));
                painter.setOpacity(0.5);
                painter.fillPath(path, sheen);
                painter.setOpacity(1);
            }
            painter.setPen(QPen(Argb(kWhite), ScaleX(2)));
            painter.drawPath(path);
            break;
        case ButtonFace::Pressed:
            vertical.setColorAt(0, Argb(kDarkBlue));
            vertical.setColorAt(1, Argb(kAccentBlue));
            painter.fillPath(path, vertical);
            painter.setPen(QPen(Argb(kWhite), ScaleX(2)));
            painter.drawPath(path);
            break;
        case ButtonFace::Disabled:
            painter.fillPath(path, Argb(kDarkGrey33));
            break;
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
            const int side = std::max(1, picture.height() - 2 * ScaleX(3));
            const QRect iconRect(ScaleX(6), (picture.height() - side) / 2, side, side);
            QPainter painter(&picture);
            PrepareSkinPainter(painter);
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
