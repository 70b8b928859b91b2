/*
 * Keeps the combo's items and selection, and opens a CListContainer drop-down just below the
 * button. A click goes through OnClicked, which either opens the drop-down, closes it, or is
 * swallowed once. The drop-down answers by message: UWM_SELECT_DEVICE for a picked item and
 * UWM_DROPDOWN_CLOSED when it is done, and event() turns these into OnItemPicked and
 * CloseDropDown. m_pDropDown is the state both sides hang on: it is set by OpenDropDown and
 * becomes null in CloseDropDown or when the drop-down is destroyed. RenderPictures draws the faces
 * that CurrentFace indexes.
 */
#include "lumetta/skin/ComboEx.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>

#include "lumetta/skin/ComboDropDown.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace skin {

using ui::ScaleX;

CComboEx::CComboEx(QWidget* parent) : CSkinButton(parent) {}

// m_pDropDown is a QPointer, and CloseDropDown nulls it before the deferred delete, so this only
// deletes a drop-down that is still open.
CComboEx::~CComboEx() {
    delete m_pDropDown;
}

// The index is count minus one, so the first item added gets 0. An open drop-down keeps the texts
// it was given when it opened and does not show this item until it is reopened.
int CComboEx::AddString(const QString& text, quintptr data) {
    m_items.push_back({text, data});
    return GetCount() - 1;
}

// The drop-down is closed first so it never lists items that no longer exist; the selection goes
// back to -1 and the shown text is emptied.
void CComboEx::ResetContent() {
    CloseDropDown();
    m_items.clear();
    m_nCurSel = -1;
    SetWindowText(QString());
}

// Any index out of range, -1 included, gives an empty string, which is how SetCurSel(-1) clears
// the shown text.
QString CComboEx::GetItemText(int index) const {
    return index >= 0 && index < GetCount() ? m_items[index].text : QString();
}

// Out of range gives 0, the same value as an item added without data.
quintptr CComboEx::GetItemData(int index) const {
    return index >= 0 && index < GetCount() ? m_items[index].data : 0;
}

// Any index outside 0..count-1 becomes -1; e.g. with 3 items, SetCurSel(5) selects nothing and
// shows empty text.
void CComboEx::SetCurSel(int index) {
    m_nCurSel = index >= 0 && index < GetCount() ? index : -1;
    SetWindowText(GetItemText(m_nCurSel));
}

CListContainer* CComboEx::DropDown() const {
    return m_pDropDown;
}

// A drop-down that still exists but is hidden does not count as dropped down.
bool CComboEx::IsDroppedDown() const {
    return m_pDropDown != nullptr && m_pDropDown->isVisible();
}

// Pressed wins while the button is held or the list is open. The enum values 0, 1, 2 match the
// order RenderPictures pushes the pictures, so the face is also the picture index.
CComboEx::Face CComboEx::CurrentFace() const {
    if (isDown() || IsDroppedDown()) {
        return Face::Pressed;
    }
    return IsHover() ? Face::Hover : Face::Normal;
}

// The height is one kItemHeight row per item, and a list taller than ScaleX(120) is capped and
// gets a scroll bar. E.g. at scale 1, 5 items give 100, so there is no scroll bar and the
// rectangle is 102 high; 7 items give 140, which is over 120, so scroll is true. The rectangle
// starts one pixel right of the combo's bottom-left corner, in screen coordinates, with the
// combo's width.
QRect CComboEx::DropDownRect(bool* withScrollBar) const {
    int height = kItemHeight * GetCount();
    const bool scroll = height > ScaleX(120);
    if (scroll) {
        height = 140;
    }
    if (withScrollBar != nullptr) {
        *withScrollBar = scroll;
    }
    const QPoint below = mapToGlobal(QPoint(0, this->height()));
    return QRect(below.x() + 1, below.y(), width(), height + ScaleX(2));
}

// m_bSwallowClick is set by event() when the click that took activation from the drop-down landed
// on the combo. By then the drop-down is already closed, so without the flag this click would
// reopen it. Always returns false.
bool CComboEx::OnClicked() {
    if (m_bSwallowClick) {
        m_bSwallowClick = false;
    } else if (m_pDropDown != nullptr) {
        CloseDropDown();
    } else {
        OpenDropDown();
    }
    return false;
}

// Order matters: the list is scrolled to the selection before SyncScrollBar copies its position to
// the bar, and only then is the window shown.
void CComboEx::OpenDropDown() {
    bool scroll = false;
    const QRect where = DropDownRect(&scroll);
    QStringList texts;
    for (const Item& item : m_items) {
        texts << item.text;
    }
    // The drop-down gets only the texts, not the data values.
    m_pDropDown = new CListContainer(this, texts, scroll, where);
    m_pDropDown->List()->SetTopIndex(m_nCurSel);
    m_pDropDown->SyncScrollBar();
    m_pDropDown->Open();
    // Repaints so the face turns to Pressed through IsDroppedDown.
    update();
}

// hide() takes it off screen at once, while deleteLater defers the delete. This can be reached
// from event() while it handles a message the drop-down sent.
void CComboEx::CloseDropDown() {
    if (m_pDropDown != nullptr) {
        m_pDropDown->hide();
        m_pDropDown->deleteLater();
        m_pDropDown = nullptr;
        update();
    }
}

// Stores the index as given without calling SetCurSel, so the shown text is not changed here. The
// parent gets the index in wParam and this control's id in lParam.
void CComboEx::OnItemPicked(int index) {
    m_nCurSel = index;
    if (parentWidget() != nullptr) {
        ui::SendMessage(parentWidget(), UWM_SELECT_DEVICE, static_cast<ui::WPARAM>(index),
                        static_cast<ui::LPARAM>(ui::ControlId(this)));
    }
}

bool CComboEx::event(QEvent* e) {
    // Every MessageEvent is reported handled here, including ones other than the two below, and
    // none of them reaches CSkinButton.
    if (e->type() == ui::MessageEvent::EventType()) {
        auto* message = static_cast<ui::MessageEvent*>(e);
        if (message->message == UWM_SELECT_DEVICE) {
            OnItemPicked(static_cast<int>(message->wParam));
        } else if (message->message == CListContainer::UWM_DROPDOWN_CLOSED) {
            // Clicking the combo itself is what took the activation from an
            // open drop-down: that click must not open it again.
            if (message->lParam != 0 && (QGuiApplication::mouseButtons() & Qt::LeftButton) &&
                rect().contains(mapFromGlobal(QCursor::pos()))) {
                // The next OnClicked then only clears the flag.
                m_bSwallowClick = true;
            }
            CloseDropDown();
        }
        return true;
    }
    return CSkinButton::event(e);
}

// Each face starts from a copy of the same NewPicture base, and the pictures are pushed in Normal,
// Hover, Pressed order to match CurrentPictureIndex.
void CComboEx::RenderPictures() {
    const QImage base = NewPicture();
    m_pictures.clear();
    for (Face face : {Face::Normal, Face::Hover, Face::Pressed}) {
        QImage picture = base;
        {
            QPainter painter(&picture);
            PrepareSkinPainter(painter);
            const QRectF rect = QRectF(picture.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            // The radius is at most half the height, so a low combo becomes a pill; e.g. a
            // rectangle 6 high gets radius 3 even when ScaleX(4) is 4.
            const qreal radius = std::min<qreal>(rect.height() / 2, ScaleX(4));
            const QPainterPath path = RoundedRect(rect, radius);
            painter.fillPath(path, Argb(kDarkGrey1A));

            // The arrow box on the right, in the accent blues.
            const qreal boxWidth = std::min<qreal>(rect.width() / 2, rect.height() + ScaleX(4));
            // The box is as wide as the field is high plus ScaleX(4), but never more than half the
            // width; e.g. 200 by 24 at scale 1 gives 28.
            const QRectF box(rect.right() - boxWidth, rect.top(), boxWidth, rect.height());
            QLinearGradient face_(box.topLeft(), box.bottomLeft());
            face_.setColorAt(0, Argb(face == Face::Pressed ? kAccentBlue : kLightAccent));
            face_.setColorAt(1, Argb(face == Face::Pressed ? kDarkBlue : kAccentBlue));
            painter.save();
            // Clipping to the rounded path makes the box's right corners follow the field's
            // outline.
            painter.setClipPath(path);
            painter.fillRect(box, face_);
            painter.restore();
            // s is the arrow's half-width and is at least 3; e.g. a box 25 high gives s 5, so the
            // triangle is 10 wide and 5 high, centred.
            const qreal s = std::max<qreal>(3, box.height() / 5);
            const QPointF c = box.center();
            const QPointF arrow[] = {
                {c.x() - s, c.y() - s / 2}, {c.x() + s, c.y() - s / 2}, {c.x(), c.y() + s / 2}};
            painter.setPen(Qt::NoPen);
            painter.setBrush(Argb(kBlack));
            painter.drawPolygon(arrow, 3);

            painter.setBrush(Qt::NoBrush);
            // The border is grey on the Normal face and accent blue when hovered or pressed.
            painter.setPen(QPen(Argb(face == Face::Normal ? kGrey64 : kAccentBlue), 1));
            painter.drawPath(path);
        }
        // The painter's block has ended before DrawSkinText draws on the same image. The right
        // margin of the picture's height plus ScaleX(8) keeps the text clear of the arrow box.
        const QRect textRect =
            picture.rect().adjusted(ScaleX(5), 0, -(picture.height() + ScaleX(8)), 0);
        DrawSkinText(picture, textRect, text(), TextFont(), isEnabled() ? kWhite : kGrey64,
                     Qt::AlignLeft | Qt::AlignVCenter);
        m_pictures.push_back(picture);
    }
}

}  // namespace skin
