#pragma once
// One tab's page: up to six task buttons over the window's background. When
// its tab uses tool tips, the tips also show while the window is inactive.

#include <QWidget>
#include <vector>

namespace hearthdesk {

class CTabControlDialog;
class TaskButton;

class GenericDialog : public QWidget {
public:
    GenericDialog(CTabControlDialog* owner, bool useToolTip);

    void AddTask(TaskButton* task) { m_tasks.push_back(task); }
    const std::vector<TaskButton*>& Tasks() const { return m_tasks; }
    // The tasks that can take the keyboard focus: neither hidden nor disabled.
    std::vector<TaskButton*> ReachableTasks() const;
    // The reachable task after (or before) task; none at either end.
    TaskButton* NeighbourTask(const TaskButton* task, bool forward) const;
    void FocusSelectedTab();

private:
    CTabControlDialog* m_owner;
    std::vector<TaskButton*> m_tasks;  // children of the page, deleted with it
};

}  // namespace hearthdesk
