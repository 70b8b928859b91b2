#pragma once
// One tab along the bottom of the main window. Its four looks (plain, hover,
// selected, selected with hover) are rendered once; drawing copies one.

#include <QAbstractButton>
#include <QImage>
#include <array>

namespace hearthdesk {

class CTabControlDialog;

// Control identifiers: tab button i, task button k of a page, the footer.
constexpr int kFirstTabId = 2000;
constexpr int kFirstTaskId = 2100;
constexpr int kFooterId = 0xFFFF;

class CTabButton : public QAbstractButton {
public:
    enum State { Plain, Hover, Selected, SelectedHover, kStateCount };

    CTabButton(CTabControlDialog* owner, int index, const QString& label,
               const QString& description, QImage iconUp, QImage iconDown);

    int Index() const { return m_index; }
    QSize IconSize() const { return m_iconUp.size(); }
    void SetColors(const QColor& selectedText, const QColor& plainText);
    // Renders the four looks over background (the part of the tab control's
    // picture under the button), with the window's tab pictures and font.
    void RenderStatePictures(const QImage& background, const QImage& tabSelected,
                             const QImage& tabMouseOver, const QFont& font);

    // The look drawn now, from the selection and the hover flag.
    static State StateFor(bool selected, bool hover);
    State CurrentState() const;
    const QImage& StatePicture(State state) const { return m_pictures[state]; }
    bool IsHover() const { return m_bHover; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    CTabControlDialog* m_owner;
    int m_index;
    QString m_description;
    QImage m_iconUp, m_iconDown;
    QColor m_selectedTextColor, m_textColor;
    bool m_bHover = false;
    std::array<QImage, kStateCount> m_pictures;
};

// Draws picture at its natural size, top at y, centred in a button of width
// by the width `centreWidth` (the picture's own width unless given).
void DrawCentred(QPainter& painter, int width, int y, const QImage& picture, int centreWidth = -1);
// Draws text with its top at y, centred on x = width / 2.
void DrawCentredLabel(QPainter& painter, int width, int y, const QString& text);
// The mark of the button that has the keyboard focus: a dotted frame inside
// its edges.
void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& color);

}  // namespace hearthdesk
