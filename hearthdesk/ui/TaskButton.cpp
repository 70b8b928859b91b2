/*
 * Draws and drives one task button of a page. RenderStatePictures pre-composes the plain, hover
 * and disabled looks over a background slice, and paintEvent copies the one that matches isEnabled
 * and the hover flag. A click hands the task's data and wait record to RunTaskCommand. When the
 * wait completion message arrives, event passes it with its stage to OnTaskProcessDone. Arrow and
 * Tab keys move between the page's reachable tasks and out to the tab button at either end.
 */
#include "hearthdesk/ui/TaskButton.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>

#include "hearthdesk/ui/GenericDialog.h"
#include "hearthdesk/ui/TabButton.h"
#include "hearthdesk/ui/TextFit.h"
#include "platform/ui/Controls.h"

namespace hearthdesk {

QString ToolTipText(const QString& description) {
    // Short descriptions pass unchanged; longer ones are cut to kToolTipMaxLength characters,
    // ellipsis included.
    if (description.size() <= kToolTipMaxLength) {
        return description;
    }
    const QChar ellipsis(0x2026);
    // Room for the words and the ellipsis.
    const QString room = description.left(kToolTipMaxLength - 1);
    qsizetype cut = room.size();
    // A cut inside a word moves back to the last space, but a space only at index 0, or none,
    // keeps the hard cut. With limit 10, "open the garage door" gives the room "open the " and a
    // cut at 8, so the result is "open the…".
    if (!description[cut].isSpace()) {
        const qsizetype space = room.lastIndexOf(u' ');
        if (space > 0) {
            cut = space;
        }
    }
    return room.left(cut).trimmed() + ellipsis;
}

TaskButton::TaskButton(GenericDialog* page, int index, TaskButtonData data, QImage icon,
                       LauncherWindow& launcher)
    : QAbstractButton(page),
      m_page(page),
      m_data(std::move(data)),
      m_icon(std::move(icon)),
      m_launcher(launcher) {
    ui::SetControlId(this, kFirstTaskId + index);
    // Both colours are the palette's button text colour until SetColors is called.
    const QColor buttonText =
        QGuiApplication::palette().color(QPalette::Active, QPalette::ButtonText);
    m_labelColor = m_highlightColor = buttonText;
    setText(m_data.label);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setEnabled(!m_data.disabled);
    connect(this, &QAbstractButton::clicked, this, [this] { OnClicked(); });
}

// Only the pointers are kept and dereferenced at render time; a null pointer leaves the painter's
// current font.
void TaskButton::SetFonts(const QFont* label, const QFont* label2, const QFont* description) {
    m_pLabelFont = label;
    m_pLabelFont2 = label2;
    m_pDescriptionFont = description;
}

void TaskButton::SetColors(const QColor& label, const QColor& highlight) {
    m_labelColor = label;
    m_highlightColor = highlight;
}

void TaskButton::SetUseToolTip(bool useToolTip) {
    m_bUseToolTip = useToolTip;
    setToolTip(useToolTip ? ToolTipText(m_data.description) : QString());
}

void TaskButton::RenderStatePictures(const QImage& background, const QImage& taskMouseOver) {
    // The looks are cleared first, so a button without an icon paints only its focus mark.
    for (QImage& picture : m_pictures) {
        picture = QImage();
    }
    if (m_icon.isNull()) {
        return;
    }
    const int w = width();
    const int h = height();
    // A disabled task shows its picture in grey and its texts faint.
    QImage greyIcon = m_icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < greyIcon.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(greyIcon.scanLine(y));
        for (int x = 0; x < greyIcon.width(); ++x) {
            const int grey = qGray(row[x]);
            row[x] = qRgba(grey, grey, grey, qAlpha(row[x]));
        }
    }
    for (int state = 0; state < kStateCount; ++state) {
        QImage& picture = m_pictures[state];
        picture = background.copy();
        QPainter painter(&picture);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        if (state == Disabled) {
            // The disabled look draws everything at 45% opacity over the background.
            painter.setOpacity(0.45);
        }
        // The icon is centred 10 pixels from the top, the label 15 below the icon's height and the
        // description 35 below it. A 48-pixel icon puts the label at 63 and the description at 83.
        painter.drawImage(w / 2 - m_icon.width() / 2, 10, state == Disabled ? greyIcon : m_icon);
        if (state == Hover && !taskMouseOver.isNull()) {
            // The hover picture is stretched over the whole button, above the icon.
            painter.drawImage(QRect(0, 0, w, h), taskMouseOver);
        }
        const QColor color = state == Hover ? m_highlightColor : m_labelColor;
        painter.setPen(color);
        if (m_pLabelFont != nullptr) {
            painter.setFont(*m_pLabelFont);
        }
        // Labels longer than the button are cut rather than drawn past it.
        DrawCentredLabel(painter, w, m_icon.height() + 15,
                         ElidedLine(painter.font(), m_data.label, w));
        if (!m_bUseToolTip) {
            if (m_pDescriptionFont != nullptr) {
                painter.setFont(*m_pDescriptionFont);
            }
            // Only the lines that fit on the button show; the last one says
            // when there is more.
            const int top = m_icon.height() + 35;
            DrawDescription(painter, QRect(0, top, w - 10, h - top), m_data.description);
        }
    }
}

TaskButton::State TaskButton::CurrentState() const {
    if (!isEnabled()) {
        return Disabled;
    }
    return m_bHover ? Hover : Plain;
}

void TaskButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& picture = m_pictures[CurrentState()];
    if (!picture.isNull()) {
        painter.drawImage(0, 0, picture);
    }
    if (hasFocus()) {
        DrawFocusMark(painter, rect(), m_labelColor);
    }
}

void TaskButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_bHover) {
        m_bHover = true;
        // The task under the mouse takes the keyboard focus, so Enter runs it.
        setFocus(Qt::MouseFocusReason);
        update();
    }
    QAbstractButton::mouseMoveEvent(event);
}

void TaskButton::leaveEvent(QEvent* event) {
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool TaskButton::event(QEvent* event) {
    if (event->type() == ui::MessageEvent::EventType()) {
        auto* message = static_cast<ui::MessageEvent*>(event);
        // Only the completion message is taken; other messages fall through to normal handling.
        if (message->message == WaitThreadDoneMessage()) {
            OnTaskProcessDone(message->wParam, m_data, this, m_waitRecord, m_launcher);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (HandleKey(key->key(), key->modifiers())) {
            return true;
        }
    }
    return QAbstractButton::event(event);
}

bool TaskButton::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    bool forward;
    switch (key) {
        case Qt::Key_Tab:
            forward = !modifiers.testFlag(Qt::ShiftModifier);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            forward = true;
            break;
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Up:
            forward = false;
            break;
        default:
            return false;
    }
    // The window's own navigation would also reach hidden pages' neighbours:
    // the buttons of other tabs, where Enter would switch tabs.
    if (TaskButton* next = m_page->NeighbourTask(this, forward)) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    } else {
        // At either end of the page the focus returns to the selected tab's button; the key is
        // consumed either way.
        m_page->FocusSelectedTab();
    }
    return true;
}

void TaskButton::OnClicked() {
    RunTaskCommand(m_data, this, m_waitRecord, m_launcher);
}

}  // namespace hearthdesk
