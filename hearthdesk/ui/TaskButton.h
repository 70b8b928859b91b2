#pragma once
// One task of a tab page. Its two looks (plain, hover) are rendered once over
// the window's background; a click runs the task's commands.

#include <QAbstractButton>
#include <QImage>
#include <array>

#include "hearthdesk/config/LauncherConfig.h"
#include "hearthdesk/tasks/TaskExecution.h"

namespace hearthdesk {

class GenericDialog;

// The most a tool tip holds: 79 characters (its buffer of 80 UTF-16 units
// keeps one for the terminator).
constexpr int kToolTipMaxLength = 79;
// A description as its tool tip shows it: a longer one is cut after the last
// whole word that fits and ends with an ellipsis.
QString ToolTipText(const QString& description);

class TaskButton : public QAbstractButton {
public:
    enum State { Plain, Hover, Disabled, kStateCount };

    TaskButton(GenericDialog* page, int index, TaskButtonData data, QImage icon,
               LauncherWindow& launcher);

    const TaskButtonData& Data() const { return m_data; }
    QSize IconSize() const { return m_icon.size(); }
    void SetFonts(const QFont* label, const QFont* label2, const QFont* description);
    void SetColors(const QColor& label, const QColor& highlight);
    void SetUseToolTip(bool useToolTip);
    // Renders the looks over background (the window's picture under the
    // button); a task without an icon draws nothing but its focus mark.
    void RenderStatePictures(const QImage& background, const QImage& taskMouseOver);

    const QImage& StatePicture(State state) const { return m_pictures[state]; }
    State CurrentState() const;
    bool IsHover() const { return m_bHover; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnClicked();
    // Tab and the arrows move among the tasks that can take the focus, and
    // from either end back to the selected tab.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    GenericDialog* m_page;
    TaskButtonData m_data;
    QImage m_icon;
    LauncherWindow& m_launcher;
    QColor m_labelColor, m_highlightColor;
    const QFont* m_pLabelFont = nullptr;
    const QFont* m_pLabelFont2 = nullptr;
    const QFont* m_pDescriptionFont = nullptr;
    bool m_bUseToolTip = false;
    bool m_bHover = false;
    std::array<QImage, kStateCount> m_pictures;
    WaitRecord m_waitRecord;
};

}  // namespace hearthdesk
