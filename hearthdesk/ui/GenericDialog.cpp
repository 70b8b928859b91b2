#include "hearthdesk/ui/GenericDialog.h"

#include "hearthdesk/ui/TabControlDialog.h"

namespace hearthdesk {

GenericDialog::GenericDialog(CTabControlDialog* owner, bool useToolTip)
    : QWidget(owner), m_owner(owner) {
    setAttribute(Qt::WA_AlwaysShowToolTips, useToolTip);
}

bool GenericDialog::IsLastTask(const TaskButton* task) const {
    return !m_tasks.empty() && m_tasks.back() == task;
}

void GenericDialog::FocusSelectedTab() {
    m_owner->FocusSelectedTab();
}

}  // namespace hearthdesk
