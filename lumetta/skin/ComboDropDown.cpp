/*
 * Shows a combo box's drop-down as a frameless tool window, CListContainer, which holds a CMyList
 * of the items and, when asked, a scroll bar on its right. All scrolling goes through the
 * container's WM_VSCROLL handler, which moves the list's top row and then the bar; a wheel turn
 * over the list is passed up to the container. Releasing the left button on an item sets the
 * combo's text and sends it the close and select messages. Losing activation instead hides the
 * window and posts UWM_DROPDOWN_CLOSED.
 */
#include "lumetta/skin/ComboDropDown.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/SkinCommon.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dpi.h"

namespace skin {

using ui::ScaleX;

CMyList::CMyList(QWidget* parent, CComboEx* combo, const QStringList& items)
    : QWidget(parent), m_pCombo(combo), m_items(items) {
    // Mouse tracking delivers move events with no button pressed, which the hover highlight needs.
    setMouseTracking(true);
}

int CMyList::VisibleCount() const {
    // Never less than 1, so paging still moves a list shorter than one row. With 20-pixel rows, a
    // 100-pixel list shows 5, and 12 items then give a highest top of 7.
    return std::max(1, height() / CComboEx::kItemHeight);
}

int CMyList::MaxTopIndex() const {
    return std::max(0, GetCount() - VisibleCount());
}

void CMyList::SetTopIndex(int index) {
    // Clamping here lets callers pass any value: paging up from top 2 with 5 rows visible asks for
    // -3 and gets 0.
    m_nTop = std::clamp(index, 0, MaxTopIndex());
    update();
}

int CMyList::ItemAt(const QPoint& point) const {
    if (!rect().contains(point)) {
        return -1;
    }
    const int index = m_nTop + point.y() / CComboEx::kItemHeight;
    return index < GetCount() ? index : -1;
}

void CMyList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PrepareSkinPainter(painter);
    painter.fillRect(rect(), Argb(kDarkGrey1A));
    painter.setFont(SkinFont(ui::SkinFontSize(11)));
    // Stops at the last item or at the first row that would start below the list, so a partly
    // visible last row is still drawn.
    for (int row = 0; m_nTop + row < GetCount() && row * CComboEx::kItemHeight < height(); ++row) {
        const int index = m_nTop + row;
        const QRect item(0, row * CComboEx::kItemHeight, width(), CComboEx::kItemHeight);
        if (index == m_nHover) {
            QLinearGradient face(item.topLeft(), item.bottomLeft());
            face.setColorAt(0, Argb(kLightAccent));
            face.setColorAt(1, Argb(kAccentBlue));
            painter.fillRect(item, face);
        }
        painter.setPen(Argb(index == m_nHover ? kWhite : kLightText));
        painter.drawText(item.adjusted(ScaleX(5), 0, -ScaleX(2), 0),
                         Qt::AlignLeft | Qt::AlignVCenter, m_items[index]);
    }
}

void CMyList::mouseMoveEvent(QMouseEvent* event) {
    const int index = ItemAt(event->position().toPoint());
    if (index != m_nHover) {
        m_nHover = index;
        update();
    }
}

void CMyList::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from reaching the container.
    event->accept();
}

void CMyList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int index = ItemAt(event->position().toPoint());
    if (index < 0) {
        return;  // released outside every item: nothing happens
    }
    // The combo shows the item, the drop-down goes, then the combo hears of it.
    m_pCombo->SetWindowText(m_items[index]);
    ui::SendMessage(m_pCombo, CListContainer::UWM_DROPDOWN_CLOSED);
    ui::SendMessage(m_pCombo, UWM_SELECT_DEVICE, static_cast<ui::WPARAM>(index), 0);
}

void CMyList::wheelEvent(QWheelEvent* event) {
    // The container scrolls the list and its scroll bar together.
    QCoreApplication::sendEvent(parentWidget(), event);
}

void CMyList::leaveEvent(QEvent*) {
    m_nHover = -1;
    update();
}

CListContainer::CListContainer(CComboEx* combo, const QStringList& items, bool withScrollBar,
                               const QRect& where)
    : ui::Window(combo, Qt::Tool | Qt::FramelessWindowHint), m_pCombo(combo) {
    setGeometry(where);
    // A one-pixel frame around the list and, on the right, the scroll bar.
    const QRect inner = QRect(QPoint(0, 0), where.size()).adjusted(1, 1, -1, -1);
    const int barWidth = withScrollBar ? ScaleX(14) : 0;
    m_pList = new CMyList(this, combo, items);
    m_pList->setGeometry(inner.adjusted(0, 0, -barWidth, 0));
    if (withScrollBar) {
        m_pScrollBar = new CShinyNoirScrollBar(this);
        m_pScrollBar->setGeometry(inner.right() + 1 - barWidth, inner.top(), barWidth,
                                  inner.height());
    }
}

void CListContainer::Open() {
    show();
    raise();
    // The window has to become active so that a later deactivation closes it.
    activateWindow();
    m_pList->setFocus();
}

void CListContainer::SyncScrollBar() {
    if (m_pScrollBar != nullptr) {
        m_pScrollBar->SetScrollRange(0, m_pList->MaxTopIndex());
        m_pScrollBar->SetScrollPos(m_pList->GetTopIndex());
    }
}

ui::LRESULT CListContainer::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message != ui::WM_VSCROLL) {
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    int top = m_pList->GetTopIndex();
    switch (ui::LOWORD(wParam)) {
        case ui::SB_LINEUP:
            --top;
            break;
        case ui::SB_LINEDOWN:
            ++top;
            break;
        case ui::SB_PAGEUP:
            top -= m_pList->VisibleCount();
            break;
        case ui::SB_PAGEDOWN:
            top += m_pList->VisibleCount();
            break;
        case ui::SB_THUMBTRACK:
        case ui::SB_THUMBPOSITION:
            // The thumb position comes from the high word of wParam, so it is limited to 16 bits.
            top = static_cast<int>(ui::HIWORD(wParam));
            break;
        case ui::SB_TOP:
            top = 0;
            break;
        case ui::SB_BOTTOM:
            top = m_pList->MaxTopIndex();
            break;
        // Any other code, such as the end of a scroll, leaves the list where it is.
        default:
            return 0;
    }
    m_pList->SetTopIndex(top);
    SyncScrollBar();
    return 0;
}

void CListContainer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Argb(kDarkGrey1A));
    painter.setPen(Argb(kAccentBlue));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CListContainer::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        return;
    }
    // One item per notch; the scroll bar follows the list.
    const int notches = std::max(1, std::abs(delta) / 120);
    for (int i = 0; i < notches; ++i) {
        ui::SendMessage(this, ui::WM_VSCROLL, delta > 0 ? ui::SB_LINEUP : ui::SB_LINEDOWN, 0);
    }
    event->accept();
}

void CListContainer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            // m_bWasActive keeps the window open through any deactivation that arrives before it
            // has first been active.
            m_bWasActive = true;
        } else if (m_bWasActive && isVisible()) {
            // Another window was activated: the drop-down closes.
            ui::PostMessage(m_pCombo, UWM_DROPDOWN_CLOSED, 0, 1);
            hide();
        }
    }
    ui::Window::changeEvent(event);
}

}  // namespace skin
