#pragma once
// The system device enumerator: one moniker per device of a category, a
// property bag with "FriendlyName" and "DevicePath", and binding to a filter.

#include <QVariant>

#include "platform/dshow/Devices.h"
#include "platform/dshow/Filter.h"

namespace dshow {

class PropertyBag {
public:
    explicit PropertyBag(DeviceRef device) : m_device(std::move(device)) {}
    // "FriendlyName" and "DevicePath"; E_INVALIDARG for other names.
    HRESULT Read(const QString& name, QString& value) const;

private:
    DeviceRef m_device;
};
using IPropertyBag = PropertyBag;

class Moniker {
public:
    explicit Moniker(DeviceRef device) : m_device(std::move(device)) {}
    HRESULT BindToStorage(std::shared_ptr<PropertyBag>& bag) const;
    // A new capture filter for the device; VFW_E_NO_CAPTURE_HARDWARE when the
    // device is gone or is not usable.
    HRESULT BindToObject(FilterRef& filter) const;
    const DeviceRecord& Device() const { return *m_device; }

private:
    DeviceRef m_device;
};
using IMoniker = Moniker;
using MonikerRef = std::shared_ptr<Moniker>;

class EnumMoniker {
public:
    explicit EnumMoniker(std::vector<MonikerRef> monikers) : m_monikers(std::move(monikers)) {}
    // S_OK with the next moniker, S_FALSE at the end.
    HRESULT Next(MonikerRef& moniker);
    void Reset() { m_next = 0; }

private:
    std::vector<MonikerRef> m_monikers;
    size_t m_next = 0;
};
using IEnumMoniker = EnumMoniker;

class SystemDeviceEnum {
public:
    // S_FALSE and no enumerator when the category is empty.
    HRESULT CreateClassEnumerator(DeviceCategory category, std::shared_ptr<EnumMoniker>& enumerator,
                                  unsigned flags);
};
using ICreateDevEnum = SystemDeviceEnum;

HRESULT CreateSystemDeviceEnum(std::shared_ptr<SystemDeviceEnum>& enumerator);

}  // namespace dshow
