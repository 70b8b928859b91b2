/*
 * Stores each control's numeric id as a Qt dynamic property and finds direct children by it.
 * Controls are placed from template rows in dialog units. WM_COMMAND and scroll notices go to the
 * control's parent through SendMessage, and without a control or parent they are logged and return
 * 0.
 */
#include "platform/ui/Controls.h"

#include <QVariant>

#include "platform/ui/Dpi.h"
#include "platform/ui/Log.h"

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
    // A control never given an id has no such property, and the invalid QVariant converts to 0, so
    // id 0 cannot be told from no id.
    return control == nullptr ? 0 : control->property(kIdProperty).toInt();
}

QWidget* GetDlgItem(const QWidget* parent, int id) {
    if (parent == nullptr) {
        return nullptr;
    }
    // Only direct children are searched; with duplicate ids the first child findChildren lists is
    // returned.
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

namespace {
// A control's notice goes to its parent; without one it reaches nobody.
bool HasParent(const QWidget* control, const char* what) {
    if (control == nullptr || control->parentWidget() == nullptr) {
        qCWarning(lcUi).noquote()
            << QStringLiteral("cannot send %1 of control %2: no control or no parent window")
                   .arg(QLatin1String(what))
                   .arg(ControlId(control));
        return false;
    }
    return true;
}
}  // namespace

LRESULT SendCommand(QWidget* control, UINT code) {
    if (!HasParent(control, "a command")) {
        return 0;
    }
    // The id takes the low word and the code the high word, each masked to 16 bits: id 1001 with
    // BN_CLICKED (0) gives wParam 1001.
    const WPARAM wParam = MAKEWPARAM(static_cast<UINT>(ControlId(control)), code);
    return SendMessage(control->parentWidget(), WM_COMMAND, wParam,
                       reinterpret_cast<LPARAM>(control));
}

LRESULT SendScroll(QWidget* control, UINT message, UINT code, int position) {
    if (!HasParent(control, "a scroll")) {
        return 0;
    }
    const WPARAM wParam = MAKEWPARAM(code, static_cast<UINT>(position));
    return SendMessage(control->parentWidget(), message, wParam, reinterpret_cast<LPARAM>(control));
}

}  // namespace ui
