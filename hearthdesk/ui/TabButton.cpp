/*
 * Draws and drives one tab button. RenderStatePictures pre-composes the four looks from the
 * control's background slice, the shared tab pictures and this tab's up and down icons. paintEvent
 * copies the look chosen from the owner's selection and the hover flag, then adds a focus frame.
 * event intercepts Tab, Backtab and the arrows, which move between tabs and into the selected page
 * through the owning CTabControlDialog.
 */
#include "hearthdesk/ui/TabButton.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include "hearthdesk/ui/TabControlDialog.h"
#include "hearthdesk/ui/TextFit.h"
#include "platform/ui/Controls.h"

namespace hearthdesk {

void DrawCentred(QPainter& painter, int width, int y, const QImage& picture, int centreWidth) {
    if (picture.isNull()) {
        return;
    }
    // The picture's left edge is width / 2 - byWidth / 2: a 100-pixel button and byWidth 40 put it
    // at 30. tabSelected is centred by the down icon's width so that it lines up with that icon.
    const int byWidth = centreWidth < 0 ? picture.width() : centreWidth;
    painter.drawImage(width / 2 - byWidth / 2, y, picture);
}

void DrawCentredLabel(QPainter& painter, int width, int y, const QString& text) {
    const QFontMetrics metrics(painter.font());
    // drawText takes the baseline, so ascent is added to put the text's top at y.
    const int x = static_cast<int>(width * 0.5) - metrics.horizontalAdvance(text) / 2;
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1, Qt::DotLine));
    // The frame is inset 2 pixels at the left and top and 3 at the right and bottom, because a
    // 1-pixel pen around a rectangle covers one extra pixel on its right and bottom.
    painter.drawRect(rect.adjusted(2, 2, -3, -3));
    painter.restore();
}

CTabButton::CTabButton(CTabControlDialog* owner, int index, const QString& label,
                       const QString& description, QImage iconUp, QImage iconDown)
    : QAbstractButton(owner),
      m_owner(owner),
      m_index(index),
      m_description(description),
      m_iconUp(std::move(iconUp)),
      m_iconDown(std::move(iconDown)) {
    setText(label);
    ui::SetControlId(this, kFirstTabId + index);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void CTabButton::SetColors(const QColor& selectedText, const QColor& plainText) {
    m_selectedTextColor = selectedText;
    m_textColor = plainText;
}

void CTabButton::RenderStatePictures(const QImage& background, const QImage& tabSelected,
                                     const QImage& tabMouseOver, const QFont& font) {
    const int width = size().width();
    const int labelTop = m_iconUp.height();  // 0 without the picture
    for (int state = 0; state < kStateCount; ++state) {
        QImage& picture = m_pictures[state];
        // Each look starts from its own copy, so the shared background is never drawn on.
        picture = background.copy();
        QPainter painter(&picture);
        if (state == SelectedHover) {
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        }
        painter.setFont(font);
        // Layers from bottom to top are the selected picture, the hover picture, the icon and the
        // label. The plain look uses the up icon and the plain text colour; the other looks use
        // the down icon and the selected colour.
        if (state == Selected || state == SelectedHover) {
            DrawCentred(painter, width, 0, tabSelected, m_iconDown.width());
        }
        if (state == Hover || state == SelectedHover) {
            DrawCentred(painter, width, 0, tabMouseOver);
        }
        DrawCentred(painter, width, 0, state == Plain ? m_iconUp : m_iconDown);
        painter.setPen(state == Plain ? m_textColor : m_selectedTextColor);
        DrawCentredLabel(painter, width, labelTop, ElidedLine(font, text(), width));
    }
}

CTabButton::State CTabButton::StateFor(bool selected, bool hover) {
    if (selected) {
        return hover ? SelectedHover : Selected;
    }
    return hover ? Hover : Plain;
}

CTabButton::State CTabButton::CurrentState() const {
    return StateFor(m_owner->SelectedIndex() == m_index, m_bHover);
}

void CTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_pictures[CurrentState()]);
    if (hasFocus()) {
        DrawFocusMark(painter, rect(), CurrentState() == Plain ? m_textColor : m_selectedTextColor);
    }
}

void CTabButton::mouseMoveEvent(QMouseEvent* event) {
    // Repaints only on the first move after entering; leaveEvent clears the flag.
    if (!m_bHover) {
        m_bHover = true;
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CTabButton::leaveEvent(QEvent* event) {
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool CTabButton::event(QEvent* event) {
    // Tab and the arrows are taken here, before the window's own focus
    // navigation sees them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers())) {
            return true;
        }
    }
    return QAbstractButton::event(event);
}

bool CTabButton::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    switch (key) {
        // Up, Tab and Backtab go into the selected page: to its first reachable task, or to its
        // last for Backtab and Shift+Tab.
        case Qt::Key_Backtab:
            m_owner->FocusTask(false);
            return true;
        case Qt::Key_Tab:
            m_owner->FocusTask(!shift);
            return true;
        case Qt::Key_Up:
            m_owner->FocusTask(true);
            return true;
        case Qt::Key_Left:
            // Left and Right stop at the first and last tab without wrapping, yet still consume
            // the key.
            if (m_index > 0) {
                m_owner->SelectTab(m_index - 1);
                m_owner->FocusSelectedTab();
            }
            return true;
        case Qt::Key_Right:
            if (m_index + 1 < m_owner->TabCount()) {
                m_owner->SelectTab(m_index + 1);
                m_owner->FocusSelectedTab();
            }
            return true;
        case Qt::Key_Down:
            // SelectTab ignores this when the tab is already selected.
            m_owner->SelectTab(m_index);
            m_owner->FocusSelectedTab();
            return true;
        default:
            return false;
    }
}

}  // namespace hearthdesk
