#pragma once
// The push buttons of the skin: CButtonEx (text only) and CMyImageButton
// (an icon picture with the text).

#include "lumetta/skin/SkinButton.h"

namespace skin {

class CButtonEx : public CSkinButton {
public:
    explicit CButtonEx(QWidget* parent = nullptr);

    ButtonFace CurrentFace() const;

protected:
    int CurrentPictureIndex() const override { return static_cast<int>(CurrentFace()); }
    void RenderPictures() override;
    void enterEvent(QEnterEvent* event) override;
};

class CMyImageButton : public CButtonEx {
public:
    explicit CMyImageButton(QWidget* parent = nullptr);

    // The icon drawn before the text; a file that cannot be loaded leaves the
    // button without an icon.
    void SetIconFile(const QString& file);
    QString IconFile() const { return m_iconFile; }

protected:
    void RenderPictures() override;

private:
    QString m_iconFile;
    QImage m_icon;
};

}  // namespace skin
