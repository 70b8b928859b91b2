#pragma once
// Skinned static controls: CMyText (a label, or a link when skinned with the
// link marker) and CGroupBox (a rounded, translucent frame with a title).
// Both let mouse presses through to the window, as static controls do, so a
// window dragged from anywhere can also be dragged by its labels.

#include <QWidget>

#include "lumetta/skin/SkinCommon.h"

namespace skin {

// Marker that makes a CMyText a link: hand cursor while hovered, and a click
// sends WM_COMMAND (id, STN_CLICKED) to the parent.
constexpr int kLinkMarker = 1012;
constexpr ui::UINT STN_CLICKED = 0;

class CMyText : public QWidget, public CSkinnedControl {
public:
    explicit CMyText(QWidget* parent = nullptr);

    void SetTextAndBackground(const QString& text, const QImage& background,
                              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter,
                              int marker = 0);
    // Changes the text (the status lines change it often) and rebuilds the picture.
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    void SetTextColour(QRgb colour);
    bool IsLink() const { return m_bLink; }

protected:
    void RenderPictures() override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QRgb m_colour = kWhite;
    bool m_bLink = false;
    QImage m_picture;
};

class CGroupBox : public QWidget, public CSkinnedControl {
public:
    explicit CGroupBox(QWidget* parent = nullptr);

    void SetTextAndBackground(const QString& text, const QImage& background);
    QString GetWindowText() const { return m_text; }

protected:
    void RenderPictures() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QImage m_picture;
};

}  // namespace skin
