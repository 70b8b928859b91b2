#pragma once
// The drop-down of CComboEx: a frameless tool window (CListContainer) owned
// by the combo, holding the item list (CMyList) and, for long lists, the
// scroll bar (CShinyNoirScrollBar). It closes itself when it loses activation.

#include <QStringList>

#include "lumetta/skin/ShinyNoirScrollBar.h"
#include "platform/ui/Window.h"

namespace skin {

class CComboEx;

class CMyList : public QWidget {
public:
    CMyList(QWidget* parent, CComboEx* combo, const QStringList& items);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    int GetTopIndex() const { return m_nTop; }
    // Scrolls so that `index` is the first visible item (clamped).
    void SetTopIndex(int index);
    int VisibleCount() const;
    int MaxTopIndex() const;
    int ItemAt(const QPoint& point) const;  // -1 outside every item
    int HoverIndex() const { return m_nHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    CComboEx* m_pCombo;
    QStringList m_items;
    int m_nTop = 0;
    int m_nHover = -1;
};

class CListContainer : public ui::Window {
public:
    // Sent to the combo when an item was picked (lParam 0), posted when the
    // drop-down lost activation (lParam 1); the combo then destroys it.
    static constexpr ui::UINT UWM_DROPDOWN_CLOSED = ui::WM_USER + 100;

    // A drop-down at `where` (screen coordinates) with its list laid out.
    CListContainer(CComboEx* combo, const QStringList& items, bool withScrollBar,
                   const QRect& where);

    CMyList* List() const { return m_pList; }
    CShinyNoirScrollBar* ScrollBar() const { return m_pScrollBar; }
    bool HasScrollBar() const { return m_pScrollBar != nullptr; }
    // Shows the drop-down and gives it the focus.
    void Open();
    // Puts the scroll bar's range and position in line with the list.
    void SyncScrollBar();

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CComboEx* m_pCombo;
    CMyList* m_pList = nullptr;
    CShinyNoirScrollBar* m_pScrollBar = nullptr;
    bool m_bWasActive = false;
};

}  // namespace skin
