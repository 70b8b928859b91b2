#pragma once
// The minimise and close boxes of a skinned window: one picture file drawn
// normal, highlighted (pressed or hovered) or active.

#include "lumetta/skin/SkinButton.h"

namespace skin {

class CSystemMenuButtons : public CSkinButton {
public:
    enum class Face { Normal = 0, Highlighted, Active };

    explicit CSystemMenuButtons(QWidget* parent = nullptr);

    // The picture and the background it is drawn over.
    void SetPictureFile(const QString& file, const QImage& background);
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

    Face CurrentFace() const;

protected:
    int CurrentPictureIndex() const override { return static_cast<int>(CurrentFace()); }
    void RenderPictures() override;

private:
    QImage m_picture;
    bool m_bActive = false;
};

}  // namespace skin
