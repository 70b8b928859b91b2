#pragma once
// The skinned edit: a transparent line edit over a rounded field picture,
// idle (light text on the dark field) or editing (black text on the light
// field). It is editing after a key is typed or when it gets the focus, and
// idle again when it loses the focus.

#include <QLineEdit>

#include "lumetta/skin/SkinCommon.h"

namespace skin {

class CInputText : public QLineEdit, public CSkinnedControl {
public:
    enum class Face { Idle = 0, Editing };

    explicit CInputText(QWidget* parent = nullptr);

    void SetTextAndBackground(const QString& text, const QImage& background);
    Face CurrentFace() const { return m_bEditing ? Face::Editing : Face::Idle; }

protected:
    void RenderPictures() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void SetEditing(bool editing);

    bool m_bEditing = false;
    QImage m_pictures[2];
};

}  // namespace skin
