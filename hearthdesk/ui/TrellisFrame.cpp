// The main window's drawn title band: presses, dragging and releases on its
// parts, and the window menu.
#include <QMenu>
#include <QMouseEvent>

#include "hearthdesk/ui/TrellisDlg.h"

namespace hearthdesk {

void CTrellisDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (point.y() >= m_nonClientHeight) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        PopupWindowMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_pressOffset = event->globalPosition().toPoint() - pos();
    const int part = m_titleBar.HitTest(point);
    switch (part) {
        case PartClose:
        case PartMinimize:
        case PartMenuButton:
            m_nPressedPart = part;
            DrawPressedPart(true);
            break;
        case PartCaption:
            m_bDragging = true;
            m_nPressedPart = PartCaption;
            break;
        default:
            break;
    }
}

void CTrellisDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging) {
        move(event->globalPosition().toPoint() - m_pressOffset);
    }
}

void CTrellisDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (m_nPressedPart == PartNone) {
        event->ignore();
        return;
    }
    const int pressed = m_nPressedPart;
    const int released = m_titleBar.HitTest(event->position().toPoint());
    if (pressed == PartCaption) {
        move(event->globalPosition().toPoint() - m_pressOffset);
        m_bDragging = false;
    } else {
        DrawPressedPart(false);
    }
    m_nPressedPart = PartNone;
    if (released != pressed) {
        return;
    }
    if (pressed == PartClose) {
        SendCloseRequest();
    } else if (pressed == PartMinimize) {
        QMetaObject::invokeMethod(
            this, [this] { OnCommand(SC_MINIMIZE); }, Qt::QueuedConnection);
    } else if (pressed == PartMenuButton) {
        PopupWindowMenu(event->globalPosition().toPoint());
    }
}

void CTrellisDlg::DrawPressedPart(bool pressed) {
    // The close and minimise pictures keep their look; the menu button has a
    // pressed one.
    if (m_nPressedPart == PartMenuButton) {
        m_menuButtonLook = CTitleBar::MenuButtonBitmap(pressed);
    }
    update(0, 0, width(), m_nonClientHeight);
}

void CTrellisDlg::PopupWindowMenu(QPoint globalPos) {
    QMenu menu(this);
    for (const WindowMenuItem& item : hearthdesk::PopupWindowMenu(m_windowMenu)) {
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        // Restore means nothing while the window is neither minimised nor maximised.
        action->setEnabled(item.id != SC_RESTORE || isMinimized() || isMaximized());
    }
    if (QAction* chosen = menu.exec(globalPos)) {
        OnCommand(chosen->data().toUInt());
    }
}

}  // namespace hearthdesk
