#pragma once
// Controls of a window, found by the numeric id of their template row, and the
// standard notifications they send to their parent (WM_COMMAND with the id and
// the notification code, scroll messages), numbered as the windows' logic knows
// them.

#include <QWidget>

#include "platform/ui/Messages.h"

namespace ui {

constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;

constexpr UINT BN_CLICKED = 0;

// Scroll requests of WM_VSCROLL (low word of wParam; the high word carries the
// position for SB_THUMBTRACK and SB_THUMBPOSITION).
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

// What a track bar did, sent as WM_HSCROLL (low word of wParam; the high word
// carries the position, lParam the track bar). The user's every move ends
// with TB_ENDTRACK: a released thumb, a key let go, a turn of the wheel.
constexpr UINT TB_LINEUP = 0;    // one step towards the minimum
constexpr UINT TB_LINEDOWN = 1;  // one step towards the maximum
constexpr UINT TB_PAGEUP = 2;
constexpr UINT TB_PAGEDOWN = 3;
constexpr UINT TB_THUMBPOSITION = 4;  // the thumb was let go here
constexpr UINT TB_THUMBTRACK = 5;     // the thumb is being dragged
constexpr UINT TB_TOP = 6;
constexpr UINT TB_BOTTOM = 7;
constexpr UINT TB_ENDTRACK = 8;

constexpr WPARAM MAKEWPARAM(UINT low, UINT high) {
    return static_cast<WPARAM>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
constexpr UINT LOWORD(WPARAM value) {
    return static_cast<UINT>(value & 0xFFFF);
}
constexpr UINT HIWORD(WPARAM value) {
    return static_cast<UINT>((value >> 16) & 0xFFFF);
}

// A control's id (0 when it has none).
void SetControlId(QWidget* control, int id);
int ControlId(const QWidget* control);
// The direct child of parent with this id, or nullptr.
QWidget* GetDlgItem(const QWidget* parent, int id);

// Gives a control its id and its place from a template row in dialog units.
void PlaceControl(QWidget* control, int id, int left, int top, int width, int height);

// A new control of the given class, child of parent, placed as above.
template <typename Control>
Control* MakeControl(QWidget* parent, int id, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    PlaceControl(control, id, left, top, width, height);
    return control;
}

// Sends WM_COMMAND (id, code) to the control's parent, lParam = the control.
LRESULT SendCommand(QWidget* control, UINT code);
// Sends a scroll message (WM_HSCROLL, WM_VSCROLL) with (code, position) to
// the control's parent, lParam = the control; the parent finds its id with
// ControlId.
LRESULT SendScroll(QWidget* control, UINT message, UINT code, int position);

}  // namespace ui
