#pragma once
// The tabs of the main window: one button per tab along the bottom and one
// page per tab above them, of which the selected tab's page is shown.

#include <QImage>
#include <QWidget>
#include <vector>

#include "hearthdesk/config/LauncherConfig.h"

namespace hearthdesk {

class CTabButton;
class GenericDialog;

class CTabControlDialog : public QWidget {
public:
    explicit CTabControlDialog(QWidget* parent);

    // Adds a tab with its button and page; the page starts hidden.
    void AddTab(const TAB_INFO& tab, CTabButton* button, GenericDialog* page);

    void SelectTab(int index);
    int SelectedIndex() const { return m_nSelected; }
    int TabCount() const { return static_cast<int>(m_tabs.size()); }
    CTabButton* TabButton(int index) const { return m_buttons[index]; }
    GenericDialog* Page(int index) const { return m_pages[index]; }

    // Focus moves of the tab keys.
    void FocusSelectedTab();
    // The first (or last) task of the selected page that can take the focus;
    // nothing when there is none.
    void FocusTask(bool first);

    void SetBackBuffer(QImage backBuffer) { m_backBuffer = std::move(backBuffer); }
    const QImage& BackBuffer() const { return m_backBuffer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TAB_INFO> m_tabs;
    std::vector<CTabButton*> m_buttons;
    std::vector<GenericDialog*> m_pages;
    int m_nSelected = 0;
    QImage m_backBuffer;
};

}  // namespace hearthdesk
