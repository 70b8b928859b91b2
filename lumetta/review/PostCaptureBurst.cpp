// The burst's thumbnail grid: layout, selection with the mouse, the tool tip
// and Select All.

#include <QGroupBox>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/review/PostCaptureDlg.h"
#include "lumetta/skin/Checkbox.h"

namespace {

// Three columns and rows hold up to nine pictures; a longer burst gets as
// many columns as rows, enough for all of them.
int GridSide(int count) {
    // A count of 0 to 9 gives 3; 10 gives 4, since 3*3 < 10 <= 4*4.
    int side = 3;
    while (side * side < count) {
        ++side;
    }
    return side;
}

}  // namespace

void CPostCaptureDlg::DrawBurstGrid(QPainter& graphics) {
    const QRect frame = FramePlacement();
    const int left = frame.left();
    const int top = frame.top();
    const int right = frame.left() + frame.width();
    const int bottom = frame.top() + frame.height();
    const int side = GridSide(static_cast<int>(m_files.size()));
    // With three a side: w = (right - left - 120) / 3, h = (bottom - top - 140) / 3.
    const int w = (right - left - 30 * (side + 1)) / side;
    const int h = (bottom - top - 100 - 20 * (side - 1)) / side;
    int x = left + 30;
    int y = top + 30;
    // Rebuilt on every layout; ThumbnailAt and paintEvent rely on these rectangles matching what
    // was drawn.
    m_thumbRects.assign(static_cast<size_t>(m_files.size()), QRect());
    for (int i = 0; i < m_files.size(); ++i) {
        m_thumbRects[static_cast<size_t>(i)] = QRect(x, y, w, h);
        // Each file is decoded again on each layout; a file that fails to load leaves a blank
        // cell, but its rectangle is still recorded and stays clickable.
        const QImage photo(m_files[i]);
        if (!photo.isNull() && w > 0 && h > 0) {
            graphics.drawImage(QRect(x, y, w, h), photo);
        }
        // Wrapping depends on width, not on side: another cell must fit with 60 pixels to spare.
        // With left 0, right 400 and side 3, w is 93 and x goes 30, 153, 276, then wraps because
        // 276+186+60 > 400.
        if (right < x + 2 * w + 60) {
            x = left + 30;
            y = y + h + 20;
        } else {
            x = x + w + 30;
        }
    }
}

int CPostCaptureDlg::ThumbnailAt(const QPoint& point) const {
    if (m_mode != CAPTURE_BURST) {
        return -1;
    }
    // Stops at the shorter of the rectangle list and the file list, so a stale layout can't index
    // past either.
    for (int i = 0; i < static_cast<int>(m_thumbRects.size()) && i < m_files.size(); ++i) {
        if (m_thumbRects[static_cast<size_t>(i)].contains(point)) {
            return i;
        }
    }
    return -1;
}

// Other buttons, and clicks outside every thumbnail, go to the base window unchanged.
void CPostCaptureDlg::mousePressEvent(QMouseEvent* event) {
    const int index =
        event->button() == Qt::LeftButton ? ThumbnailAt(event->position().toPoint()) : -1;
    if (index < 0) {
        ui::Window::mousePressEvent(event);
        return;
    }
    ToggleThumbnail(index);
    event->accept();
}

void CPostCaptureDlg::ToggleThumbnail(int index) {
    const QString& file = m_files[index];
    // Paths match without regard to case, and removeIf drops every entry equal to the file, so
    // duplicates go too.
    if (m_selected.contains(file, Qt::CaseInsensitive)) {
        m_selected.removeIf(
            [&](const QString& entry) { return entry.compare(file, Qt::CaseInsensitive) == 0; });
    } else {
        m_selected.append(file);
    }
    // Select All is only ever cleared here; selecting every thumbnail by hand does not check it.
    if (m_selected.size() < m_files.size() && m_pSelectAll->GetCheck()) {
        m_pSelectAll->SetCheck(false);
        m_pSelectAll->update();
    }
    // Repaints the cell with one extra pixel around it, so the 2-pixel border drawn in paintEvent
    // is also erased.
    update(m_thumbRects[static_cast<size_t>(index)].adjusted(-1, -1, 2, 2));
}

void CPostCaptureDlg::OnSelectAll() {
    m_selected.clear();
    // The checkbox already holds its new state, so checked selects all files and unchecked leaves
    // the list empty.
    if (m_pSelectAll->GetCheck()) {
        m_selected = m_files;
    }
    update(m_pFrame->geometry());
}

void CPostCaptureDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_mode == CAPTURE_BURST) {
        TrackToolTip(event->position().toPoint());
    }
    ui::Window::mouseMoveEvent(event);
}

void CPostCaptureDlg::leaveEvent(QEvent* event) {
    if (m_mode == CAPTURE_BURST) {
        HideToolTip();
        unsetCursor();
    }
    ui::Window::leaveEvent(event);
}

void CPostCaptureDlg::TrackToolTip(const QPoint& at) {
    const int index = ThumbnailAt(at);
    if (index < 0) {
        setCursor(Qt::ArrowCursor);
        HideToolTip();
        return;
    }
    setCursor(Qt::PointingHandCursor);
    // The tip is shown only on entering a different thumbnail, and Qt hides it when the cursor
    // leaves the frame rectangle.
    if (index != m_lastTip && m_bToolTipActive) {
        m_lastTip = index;
        QToolTip::showText(mapToGlobal(at), m_toolTipText, this, m_pFrame->geometry());
    }
}

void CPostCaptureDlg::HideToolTip() {
    if (m_lastTip >= 0) {
        QToolTip::hideText();
    }
    // Resetting to -1 lets the same thumbnail show its tip again after the cursor comes back.
    m_lastTip = -1;
}
