#pragma once
// Base of the owner-drawn buttons of the skin: keeps one picture per state,
// draws the one the state asks for, tracks hover through enter and leave, and
// tells the parent of a click with WM_COMMAND BN_CLICKED.

#include <QPushButton>
#include <QVector>

#include "lumetta/skin/SkinCommon.h"

namespace skin {

class CSkinButton : public QPushButton, public CSkinnedControl {
public:
    explicit CSkinButton(QWidget* parent = nullptr);

    // Skinning: the text and the parent's background picture. Place the
    // control first; its rectangle is taken now.
    void SetTextAndBackground(const QString& text, const QImage& background);
    void SetBackground(const QImage& background);
    // Changes the text and rebuilds the pictures.
    void SetWindowText(const QString& text);

    // The picture painted now (tests and the gallery read it).
    const QImage& CurrentPicture() const;

protected:
    // A click's own effect on the control, before the parent hears of it;
    // false keeps the click from the parent.
    virtual bool OnClicked() { return true; }
    // Index into m_pictures for the present state.
    virtual int CurrentPictureIndex() const = 0;

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Pressing, focus and enabling change the state; repaint then.
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    QVector<QImage> m_pictures;
};

// Faces of CButtonEx and CMyImageButton; a focused button shows the normal face.
enum class ButtonFace { Normal = 0, Hover, Pressed, Disabled };

// The rule of the plain buttons: disabled, else pressed, else hover, else
// normal (focused or not).
ButtonFace ChooseButtonFace(bool enabled, bool pressed, bool hover);

// Text drawn in a rectangle of a state picture.
void DrawSkinText(QImage& picture, const QRect& rect, const QString& text, const QFont& font,
                  QRgb colour, Qt::Alignment alignment);

}  // namespace skin
