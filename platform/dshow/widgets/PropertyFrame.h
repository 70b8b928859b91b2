#pragma once
// A camera's own property sheet: one slider (or check box) per control the
// device reports, applied to the device at once.

#include <QDialog>

#include "platform/dshow/Sources.h"

class QWidget;

namespace dshow {

class DevicePropertySheet : public QDialog {
    Q_OBJECT
public:
    DevicePropertySheet(QWidget* owner, const QString& caption,
                        std::shared_ptr<DeviceControls> controls);

private:
    std::shared_ptr<DeviceControls> m_controls;
};

// Shows the sheet modally at (x, y) and returns when the user closes it. With
// a dialog responder set (tests), the responder gets a "propertypages" request
// whose text is the device's friendly name instead.
HRESULT OleCreatePropertyFrame(QWidget* owner, int x, int y, const QString& caption,
                               const FilterRef& filter);

}  // namespace dshow
