/*
 * Draws a rounded field picture for each of the two faces and paints the current one under
 * QLineEdit's own drawing of the text and cursor. SetEditing keeps m_bEditing and the palette's
 * text colour in step. Key, focus-in and focus-out events move the edit between idle and editing,
 * and SetTextAndBackground rebuilds both pictures over a new background.
 */
#include "lumetta/skin/InputText.h"

#include <QPainter>

#include "platform/ui/Dpi.h"

namespace skin {

namespace {
constexpr QRgb kIdleText = 0xFFFAEBD7;  // RGB 250, 235, 215
}

// The frame is removed, and SetEditing makes the base colour transparent, so only the skin picture
// shows behind the text. Margins of ScaleX(5) keep the text off the rounded ends.
CInputText::CInputText(QWidget* parent) : QLineEdit(parent), CSkinnedControl(this) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(ui::ScaleX(5), 0, ui::ScaleX(5), 0);
    SetEditing(false);
}

void CInputText::SetTextAndBackground(const QString& text, const QImage& background) {
    setText(text);
    TakeBackground(background);
    RenderPictures();
    update();
}

void CInputText::RenderPictures() {
    // The skin font is set on the edit itself so that the typed text uses it too.
    setFont(TextFont());
    for (Face face : {Face::Idle, Face::Editing}) {
        QImage picture = NewPicture();
        QPainter painter(&picture);
        PrepareSkinPainter(painter);
        const QRectF field = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath path =
            RoundedRect(field, std::min<qreal>(field.height() / 2, ui::ScaleX(5)));
        if (face == Face::Idle) {
            painter.fillPath(path, Argb(kDarkGrey1A));
            painter.setPen(QPen(Argb(kGrey64), 1));
        } else {
            painter.fillPath(path, QColor(0xF5, 0xF5, 0xF5));
            painter.setPen(QPen(Argb(kAccentBlue), 1));
        }
        painter.drawPath(path);
        // Stored by face value, 0 idle and 1 editing, matching the two slots of m_pictures.
        m_pictures[static_cast<int>(face)] = picture;
    }
}

void CInputText::paintEvent(QPaintEvent* event) {
    FollowGeometry();
    {
        QPainter painter(this);
        const QImage& picture = m_pictures[static_cast<int>(CurrentFace())];
        // Before RenderPictures has run there is no picture, and only the text is drawn.
        if (!picture.isNull()) {
            painter.drawImage(0, 0, picture);
        }
    }
    // The painter above is closed first; the base painting then puts text and cursor on top of the
    // field.
    QLineEdit::paintEvent(event);  // text and cursor over the field
}

void CInputText::SetEditing(bool editing) {
    m_bEditing = editing;
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, editing ? QColor(Qt::black) : Argb(kIdleText));
    setPalette(colours);
    update();
}

void CInputText::keyPressEvent(QKeyEvent* event) {
    // Only switches when idle, so repeated keys do not reset the palette each time.
    if (!m_bEditing) {
        SetEditing(true);
    }
    QLineEdit::keyPressEvent(event);
}

void CInputText::focusInEvent(QFocusEvent* event) {
    SetEditing(true);
    QLineEdit::focusInEvent(event);
}

void CInputText::focusOutEvent(QFocusEvent* event) {
    SetEditing(false);
    QLineEdit::focusOutEvent(event);
}

}  // namespace skin
