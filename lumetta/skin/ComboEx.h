#pragma once
// The skinned drop-down list: an owner-drawn button showing the selected
// text; a click opens its drop-down (CListContainer) right below it, a second
// click closes it. Picking an item sends UWM_SELECT_DEVICE (index, control
// id) to the parent.

#include <QPointer>
#include <QVector>

#include "lumetta/skin/SkinButton.h"

namespace skin {

class CListContainer;

class CComboEx : public CSkinButton {
public:
    enum class Face { Normal = 0, Hover, Pressed };
    static constexpr int kItemHeight = 20;

    explicit CComboEx(QWidget* parent = nullptr);
    ~CComboEx() override;

    // Adds an item at the end; returns its index.
    int AddString(const QString& text, quintptr data = 0);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    QString GetItemText(int index) const;
    quintptr GetItemData(int index) const;
    // Selects an item; the text shown becomes its text. -1 selects nothing.
    void SetCurSel(int index);
    int GetCurSel() const { return m_nCurSel; }

    // The drop-down while it is open, else nullptr.
    CListContainer* DropDown() const;
    bool IsDroppedDown() const;
    // Where the drop-down opens (screen coordinates) and whether it scrolls.
    QRect DropDownRect(bool* withScrollBar = nullptr) const;

    Face CurrentFace() const;

protected:
    int CurrentPictureIndex() const override { return static_cast<int>(CurrentFace()); }
    void RenderPictures() override;
    bool event(QEvent* event) override;
    // Opens or closes the drop-down; the parent hears only of picked items.
    bool OnClicked() override;

private:
    struct Item {
        QString text;
        quintptr data = 0;
    };

    void OpenDropDown();
    void CloseDropDown();
    // The list reports the picked item with UWM_SELECT_DEVICE.
    void OnItemPicked(int index);

    QVector<Item> m_items;
    int m_nCurSel = -1;
    bool m_bSwallowClick = false;
    QPointer<CListContainer> m_pDropDown;
};

}  // namespace skin
