/*
 * Keeps three parallel lists of tab data, buttons and pages, indexed by tab position, and
 * SelectTab switches which page is shown. The focus helpers move the keyboard focus to the
 * selected tab's button or into its page. The control paints only a back buffer image that is set
 * from outside.
 */
#include "hearthdesk/ui/TabControlDialog.h"

#include <QPainter>

#include "hearthdesk/ui/GenericDialog.h"
#include "hearthdesk/ui/TabButton.h"
#include "hearthdesk/ui/TaskButton.h"

namespace hearthdesk {

CTabControlDialog::CTabControlDialog(QWidget* parent) : QWidget(parent) {}

void CTabControlDialog::AddTab(const TAB_INFO& tab, CTabButton* button, GenericDialog* page) {
    m_tabs.push_back(tab);
    m_buttons.push_back(button);
    m_pages.push_back(page);
    page->hide();
    const int index = static_cast<int>(m_buttons.size()) - 1;
    // Each click selects the position the button had when it was added.
    connect(button, &QAbstractButton::clicked, this, [this, index] { SelectTab(index); });
}

void CTabControlDialog::SelectTab(int index) {
    // Indices out of range and reselecting the current tab do nothing.
    if (m_tabs.empty() || index == m_nSelected || index < 0 || index >= TabCount()) {
        return;
    }
    m_pages[m_nSelected]->hide();
    m_pages[index]->show();
    m_nSelected = index;
    // The buttons show the new selection.
    window()->update();
}

void CTabControlDialog::FocusSelectedTab() {
    if (!m_buttons.empty()) {
        m_buttons[m_nSelected]->setFocus(Qt::TabFocusReason);
    }
}

void CTabControlDialog::FocusTask(bool first) {
    if (m_pages.empty()) {
        return;
    }
    // Hidden and disabled tasks cannot take the focus.
    const std::vector<TaskButton*> tasks = m_pages[m_nSelected]->ReachableTasks();
    if (!tasks.empty()) {
        (first ? tasks.front() : tasks.back())->setFocus(Qt::TabFocusReason);
    }
}

void CTabControlDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_backBuffer);
}

}  // namespace hearthdesk
