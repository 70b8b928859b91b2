// The main window's drawn title band: presses, dragging and releases on its
// parts, and the window menu.
#include <QMenu>
#include <QMouseEvent>

#include "hearthdesk/ui/TrellisDlg.h"

namespace hearthdesk {

bool CTrellisDlg::IsCaption(QPoint point) const {
    return point.y() < m_nonClientHeight && m_titleBar.HitTest(point) == PartCaption;
}

void CTrellisDlg::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (point.y() >= m_nonClientHeight) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton) {
        ShowWindowMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int part = m_titleBar.HitTest(point);
    switch (part) {
        case PartClose:
        case PartMinimize:
        case PartMenuButton:
            m_nPressedPart = part;
            DrawPressedPart(true);
            break;
        case PartCaption:
            // The caption drags the window (see IsCaption).
            ui::Window::mousePressEvent(event);
            break;
        default:
            break;
    }
}

void CTrellisDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (m_nPressedPart == PartNone) {
        ui::Window::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_nPressedPart;
    const int released = m_titleBar.HitTest(event->position().toPoint());
    DrawPressedPart(false);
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
        ShowWindowMenu(event->globalPosition().toPoint());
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

void CTrellisDlg::ShowWindowMenu(QPoint globalPos) {
    QMenu menu(this);
    for (const WindowMenuItem& item : WindowMenuAsShown(m_windowMenu)) {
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
