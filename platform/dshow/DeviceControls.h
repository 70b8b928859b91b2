#pragma once
// A camera's own picture controls, changed live while it runs: the V4L2
// controls of a real camera, brightness/contrast/saturation/hue of a virtual
// one. The values belong to the device, so every filter bound to the same
// device sees the same values.

#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dshow/Devices.h"

typedef struct _GstElement GstElement;

namespace dshow {

struct DeviceControl {
    quint32 id = 0;
    QString name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
    bool isBoolean = false;
};

class DeviceControls {
public:
    virtual ~DeviceControls() = default;
    virtual std::vector<DeviceControl> List() = 0;
    // False when the device refuses the value or the control does not exist.
    virtual bool Set(quint32 id, int value) = 0;
    // The element a virtual camera's picture passes through while a pipeline
    // runs. Several filters may be bound to one device (the preview's, the
    // probes of a listing, the property sheet's), so each detaches only the
    // element it attached; the controls reach every attached element.
    virtual void Attach(GstElement*) {}
    virtual void Detach(GstElement*) {}
};

std::shared_ptr<DeviceControls> MakeDeviceControls(const DeviceRecord& device);

}  // namespace dshow
