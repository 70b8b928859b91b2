/*
 * Makes the three faces of a window box once and picks one by state. Each face is a copy of the
 * base picture, filled blue when highlighted or outlined blue when active, with the loaded picture
 * stretched over it. Pressing or hovering wins over being active.
 */
#include "lumetta/skin/SystemMenuButtons.h"

#include <QPainter>

#include "platform/ui/Dpi.h"

namespace skin {

CSystemMenuButtons::CSystemMenuButtons(QWidget* parent) : CSkinButton(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void CSystemMenuButtons::SetPictureFile(const QString& file, const QImage& background) {
    m_picture = LoadSkinPicture(file);
    SetBackground(background);
}

void CSystemMenuButtons::SetActive(bool active) {
    m_bActive = active;
    update();
}

CSystemMenuButtons::Face CSystemMenuButtons::CurrentFace() const {
    if (isDown() || IsHover()) {
        return Face::Highlighted;
    }
    return m_bActive ? Face::Active : Face::Normal;
}

void CSystemMenuButtons::RenderPictures() {
    const QImage base = NewPicture();
    m_pictures.clear();
    // Faces are pushed in enum order, so the value CurrentPictureIndex casts from the face is its
    // index in m_pictures. The clear above keeps a second render from appending to the first.
    for (Face face : {Face::Normal, Face::Highlighted, Face::Active}) {
        QImage picture = base;
        QPainter painter(&picture);
        PrepareSkinPainter(painter);
        const QRectF rect = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = ui::ScaleX(3);
        if (face == Face::Highlighted) {
            painter.fillPath(RoundedRect(rect, radius), Argb(kAccentBlue));
        } else if (face == Face::Active) {
            painter.setPen(QPen(Argb(kAccentBlue), 1));
            painter.drawPath(RoundedRect(rect, radius));
        }
        // When the file did not load, the face is left without a picture.
        if (!m_picture.isNull()) {
            painter.drawImage(picture.rect(), m_picture);
        }
        m_pictures.push_back(picture);
    }
}

}  // namespace skin
