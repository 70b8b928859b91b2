/*
 * Implements the shared behaviour of the skinned push buttons. A derived class fills m_pictures in
 * RenderPictures and picks the one to show in CurrentPictureIndex. This class repaints on every
 * change of state (hover, press, focus, enabling, geometry) and draws the picked picture at its
 * own size at the top-left. A click runs OnClicked and, when that returns true, sends BN_CLICKED
 * to the parent. The free functions pick a face by priority and draw text into a state picture.
 */
#include "lumetta/skin/SkinButton.h"

#include <QPainter>

#include "platform/ui/Controls.h"

namespace skin {

CSkinButton::CSkinButton(QWidget* parent) : QPushButton(parent), CSkinnedControl(this) {
    // With autoDefault off, the button does not become the default one when it gets focus inside a
    // dialog.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClicked()) {
            ui::SendCommand(this, ui::BN_CLICKED);
        }
    });
    // The press and release signals repaint, because the face depends on whether the button is
    // down.
    connect(this, &QPushButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QPushButton::released, this, qOverload<>(&QWidget::update));
}

void CSkinButton::SetTextAndBackground(const QString& text, const QImage& background) {
    // The text is set before SetBackground, which renders the pictures, so the pictures carry the
    // new text.
    QPushButton::setText(text);
    SetBackground(background);
}

void CSkinButton::SetBackground(const QImage& background) {
    TakeBackground(background);
    RenderPictures();
    update();
}

void CSkinButton::SetWindowText(const QString& text) {
    QPushButton::setText(text);
    RenderPictures();
    update();
}

const QImage& CSkinButton::CurrentPicture() const {
    static const QImage none;
    const int index = CurrentPictureIndex();
    // An index outside m_pictures, as before any pictures are made, gives a null image that paint
    // skips. It is static so the returned reference outlives the call.
    return index >= 0 && index < m_pictures.size() ? m_pictures[index] : none;
}

void CSkinButton::paintEvent(QPaintEvent*) {
    FollowGeometry();
    QPainter painter(this);
    const QImage& picture = CurrentPicture();
    if (!picture.isNull()) {
        painter.drawImage(0, 0, picture);
    }
}

void CSkinButton::enterEvent(QEnterEvent* event) {
    // This repaints only when the hover flag really changed.
    if (SetHover(true)) {
        update();
    }
    QPushButton::enterEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
    if (SetHover(false)) {
        update();
    }
    QPushButton::leaveEvent(event);
}

void CSkinButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        RenderPictures();  // the text colour follows the enabled state
        update();
    }
    QPushButton::changeEvent(event);
}

void CSkinButton::focusInEvent(QFocusEvent* event) {
    QPushButton::focusInEvent(event);
    update();
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
    QPushButton::focusOutEvent(event);
    update();
}

ButtonFace ChooseButtonFace(bool enabled, bool pressed, bool hover) {
    // The tests run in priority order, so a disabled button that is hovered or pressed still shows
    // Disabled.
    if (!enabled) {
        return ButtonFace::Disabled;
    }
    if (pressed) {
        return ButtonFace::Pressed;
    }
    return hover ? ButtonFace::Hover : ButtonFace::Normal;
}

void DrawSkinText(QImage& picture, const QRect& rect, const QString& text, const QFont& font,
                  QRgb colour, Qt::Alignment alignment) {
    if (text.isEmpty()) {
        return;
    }
    QPainter painter(&picture);
    PrepareSkinPainter(painter);
    painter.setFont(font);
    painter.setPen(Argb(colour));
    // The text is forced to one line, so line breaks in it are not followed.
    painter.drawText(rect, static_cast<int>(alignment) | Qt::TextSingleLine, text);
}

}  // namespace skin
