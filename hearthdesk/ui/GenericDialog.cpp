/*
 * Keeps a page's task buttons in the order they were added and derives keyboard navigation from
 * that order. ReachableTasks filters out hidden and disabled buttons, and NeighbourTask steps one
 * place through that list. Focus leaving the page is passed up to the owning tab control.
 */
#include "hearthdesk/ui/GenericDialog.h"

#include <algorithm>

#include "hearthdesk/ui/TabControlDialog.h"
#include "hearthdesk/ui/TaskButton.h"

namespace hearthdesk {

GenericDialog::GenericDialog(CTabControlDialog* owner, bool useToolTip)
    : QWidget(owner), m_owner(owner) {
    setAttribute(Qt::WA_AlwaysShowToolTips, useToolTip);
}

std::vector<TaskButton*> GenericDialog::ReachableTasks() const {
    std::vector<TaskButton*> reachable;
    for (TaskButton* task : m_tasks) {
        // isHidden, not isVisible: the pages of other tabs are hidden too.
        if (!task->isHidden() && task->isEnabled()) {
            reachable.push_back(task);
        }
    }
    return reachable;
}

TaskButton* GenericDialog::NeighbourTask(const TaskButton* task, bool forward) const {
    const std::vector<TaskButton*> reachable = ReachableTasks();
    const auto at = std::find(reachable.begin(), reachable.end(), task);
    // A task that is itself hidden or disabled is not in the list, so it has no neighbour.
    if (at == reachable.end()) {
        return nullptr;
    }
    if (forward) {
        return at + 1 == reachable.end() ? nullptr : *(at + 1);
    }
    return at == reachable.begin() ? nullptr : *(at - 1);
}

void GenericDialog::FocusSelectedTab() {
    m_owner->FocusSelectedTab();
}

}  // namespace hearthdesk
