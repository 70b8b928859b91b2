#include "platform/ui/Controls.h"

#include <QVariant>

#include "platform/ui/Dpi.h"

namespace ui {

namespace {
constexpr const char* kIdProperty = "ui_control_id";
}

void SetControlId(QWidget* control, int id) {
    if (control != nullptr) {
        control->setProperty(kIdProperty, id);
    }
}

int ControlId(const QWidget* control) {
    return control == nullptr ? 0 : control->property(kIdProperty).toInt();
}

QWidget* GetDlgItem(const QWidget* parent, int id) {
    if (parent == nullptr) {
        return nullptr;
    }
    const auto children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (ControlId(child) == id) {
            return child;
        }
    }
    return nullptr;
}

void PlaceControl(QWidget* control, int id, int left, int top, int width, int height) {
    SetControlId(control, id);
    control->setGeometry(DluRect(left, top, width, height));
}

LRESULT SendCommand(QWidget* control, UINT code) {
    if (control == nullptr || control->parentWidget() == nullptr) {
        return 0;
    }
    const WPARAM wParam = MAKEWPARAM(static_cast<UINT>(ControlId(control)), code);
    return SendMessage(control->parentWidget(), WM_COMMAND, wParam,
                       reinterpret_cast<LPARAM>(control));
}

LRESULT SendScroll(QWidget* control, UINT message, UINT code, int position) {
    if (control == nullptr || control->parentWidget() == nullptr) {
        return 0;
    }
    const WPARAM wParam = MAKEWPARAM(code, static_cast<UINT>(position));
    return SendMessage(control->parentWidget(), message, wParam, reinterpret_cast<LPARAM>(control));
}

}  // namespace ui
