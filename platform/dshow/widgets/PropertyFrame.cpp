/*
 * Builds a dialog from a camera filter's control list and shows it modally, or hands the request
 * to a dialog responder instead. Each widget writes its control's new value to the device on every
 * change. The dialog holds the controls pointer, which also keeps the filter alive while it is
 * open.
 */
#include "platform/dshow/widgets/PropertyFrame.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "platform/dshow/Log.h"
#include "platform/ui/Dialogs.h"

namespace dshow {

DevicePropertySheet::DevicePropertySheet(QWidget* owner, const QString& caption,
                                         std::shared_ptr<DeviceControls> controls)
    : QDialog(owner), m_controls(std::move(controls)) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // One form row per listed control, in list order. The id is captured by value, so each handler
    // writes its own control.
    for (const DeviceControl& control : m_controls->List()) {
        const quint32 id = control.id;
        if (control.isBoolean) {
            auto* box = new QCheckBox(this);
            box->setChecked(control.value != 0);
            // Connected after the initial state is set, so opening the sheet writes nothing to the
            // device; each toggle writes 1 or 0.
            connect(box, &QCheckBox::toggled, this,
                    [this, id](bool on) { m_controls->Set(id, on ? 1 : 0); });
            form->addRow(control.name, box);
            continue;
        }
        auto* row = new QHBoxLayout;
        auto* slider = new QSlider(Qt::Horizontal, this);
        auto* value = new QLabel(QString::number(control.value), this);
        // Range, step and value come straight from the control. An out-of-range value is clamped
        // by the slider, and because the slider is connected afterwards, that clamping writes
        // nothing.
        slider->setRange(control.minimum, control.maximum);
        slider->setSingleStep(control.step);
        slider->setValue(control.value);
        slider->setMinimumWidth(200);
        value->setMinimumWidth(40);
        // Fires on every step of a drag, so the device follows the slider live and the label shows
        // the same number.
        connect(slider, &QSlider::valueChanged, this, [this, id, value](int v) {
            m_controls->Set(id, v);
            value->setText(QString::number(v));
        });
        row->addWidget(slider);
        row->addWidget(value);
        form->addRow(control.name, row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close emits rejected, which ends the dialog. Changes were already applied, so there is
    // nothing to undo.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

HRESULT OleCreatePropertyFrame(QWidget* owner, int x, int y, const QString& caption,
                               const FilterRef& filter) {
    // Null covers both non-camera filters and cameras without controls. When it is not null, the
    // filter is a VideoSourceFilter, so the cast below cannot fail.
    std::shared_ptr<DeviceControls> controls = GetPropertyPages(filter);
    if (!controls) {
        qCWarning(lcDshow).noquote() << "cannot show a property sheet:"
                                     << (filter ? Describe(*filter) : QStringLiteral("no filter"))
                                     << "is no camera with controls";
        return E_NOINTERFACE;
    }
    auto* source = dynamic_cast<VideoSourceFilter*>(filter.get());
    // An empty caption falls back to the device's friendly name.
    const QString title = caption.isEmpty() ? source->Device().friendlyName : caption;
    // With a responder set, the sheet is never built and S_OK comes back at once.
    if (ui::HasDialogResponder()) {
        ui::AskResponder(
            {QStringLiteral("propertypages"), title, source->Device().friendlyName, 0});
        return S_OK;
    }
    // A dialog on the stack: exec blocks until the user closes it.
    DevicePropertySheet sheet(owner, title, controls);
    sheet.move(x, y);
    sheet.exec();
    return S_OK;
}

}  // namespace dshow
