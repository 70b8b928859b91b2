/*
 * Draws the check box from three pictures, one per Face, and flips m_bChecked on each click,
 * telling the parent synchronously.
 */
#include "lumetta/skin/Checkbox.h"

#include <QPainter>

#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace skin {

using ui::ScaleX;

// QPushButton turns a click and a space bar press into clicked().
CCheckbox::CCheckbox(QWidget* parent) : CSkinButton(parent) {}

void CCheckbox::SetCheck(bool checked) {
    m_bChecked = checked;
    update();
}

CCheckbox::Face CCheckbox::CurrentFace() const {
    // A checked box keeps its checked picture even when hovered or focused.
    if (m_bChecked) {
        return Face::Checked;
    }
    return IsHover() || hasFocus() ? Face::Focus : Face::Unchecked;
}

bool CCheckbox::OnClicked() {
    m_bChecked = !m_bChecked;
    // repaint() puts the new picture on screen before the synchronous message reaches the parent.
    repaint();
    if (parentWidget() != nullptr) {
        // wParam carries this control's id; without a parent, the toggle happens silently.
        ui::SendMessage(parentWidget(), UWM_CHECK_TOGGLED,
                        static_cast<ui::WPARAM>(ui::ControlId(this)), 0);
    }
    return true;
}

void CCheckbox::RenderPictures() {
    const QImage base = NewPicture();
    m_pictures.clear();
    // The box is ScaleX(12) wide; the text follows it after a small gap.
    const int side = std::max(1, std::min(base.height(), ScaleX(12)));
    const QRect box(0, (base.height() - side) / 2, side, side);
    const QRect textRect(ScaleX(12) + ScaleX(5), 0, base.width(), base.height());
    for (const char* file :
         {"Images/Check_Disable.png", "Images/Check_Focus.png", "Images/Check_Checked.png"}) {
        QImage picture = base;
        const QImage mark = LoadSkinPicture(QString::fromLatin1(file));
        if (!mark.isNull()) {
            QPainter painter(&picture);
            PrepareSkinPainter(painter);
            painter.drawImage(box, mark);
        }
        DrawSkinText(picture, textRect, text(), TextFont(), kWhite,
                     Qt::AlignLeft | Qt::AlignVCenter);
        m_pictures.push_back(picture);
    }
}

}  // namespace skin
