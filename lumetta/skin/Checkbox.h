#pragma once
// The skinned check box: a picture for unchecked, hovered or focused, and
// checked, followed by its text. A click or the space bar toggles it and
// sends UWM_CHECK_TOGGLED (control id, 0) to the parent.

#include "lumetta/skin/SkinButton.h"

namespace skin {

class CCheckbox : public CSkinButton {
public:
    enum class Face { Unchecked = 0, Focus, Checked };

    explicit CCheckbox(QWidget* parent = nullptr);

    bool GetCheck() const { return m_bChecked; }
    // Sets the state without notifying the parent.
    void SetCheck(bool checked);

    Face CurrentFace() const;

protected:
    int CurrentPictureIndex() const override { return static_cast<int>(CurrentFace()); }
    void RenderPictures() override;
    // Toggles, repaints and sends UWM_CHECK_TOGGLED before WM_COMMAND goes out.
    bool OnClicked() override;

private:
    bool m_bChecked = false;
};

}  // namespace skin
