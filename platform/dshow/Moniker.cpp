/*
 * Serves the device enumerator: CreateSystemDeviceEnum requires GStreamer, CreateClassEnumerator
 * takes a snapshot of a category's devices as monikers, EnumMoniker hands them out in order, and
 * each moniker reads its device record or binds it to a new source filter.
 */
#include "platform/dshow/Moniker.h"

#include "platform/dshow/Sources.h"

namespace dshow {

HRESULT PropertyBag::Read(const QString& name, QString& value) const {
    if (name == QLatin1String("FriendlyName")) {
        value = m_device->friendlyName;
        return S_OK;
    }
    if (name == QLatin1String("DevicePath")) {
        value = m_device->devicePath;
        return S_OK;
    }
    return E_INVALIDARG;
}

HRESULT Moniker::BindToStorage(std::shared_ptr<PropertyBag>& bag) const {
    bag = std::make_shared<PropertyBag>(m_device);
    return S_OK;
}

HRESULT Moniker::BindToObject(FilterRef& filter) const {
    filter.reset();
    // Presence is checked at bind time because the device list is a snapshot taken earlier.
    if (!IsDevicePresent(*m_device)) {
        return VFW_E_NO_CAPTURE_HARDWARE;
    }
    // Any category other than VideoInput binds to an audio source.
    if (m_device->category == DeviceCategory::VideoInput) {
        filter = std::make_shared<VideoSourceFilter>(m_device);
    } else {
        filter = std::make_shared<AudioSourceFilter>(m_device);
    }
    return S_OK;
}

HRESULT EnumMoniker::Next(MonikerRef& moniker) {
    // Past the end the index stays put, so Next keeps returning S_FALSE until Reset.
    if (m_next >= m_monikers.size()) {
        moniker.reset();
        return S_FALSE;
    }
    moniker = m_monikers[m_next++];
    return S_OK;
}

HRESULT SystemDeviceEnum::CreateClassEnumerator(DeviceCategory category,
                                                std::shared_ptr<EnumMoniker>& enumerator,
                                                unsigned) {
    enumerator.reset();
    std::vector<MonikerRef> monikers;
    for (DeviceRef& device : EnumerateDevices(category)) {
        monikers.push_back(std::make_shared<Moniker>(std::move(device)));
    }
    // S_FALSE counts as success, so callers must check the enumerator for null, not only
    // SUCCEEDED.
    if (monikers.empty()) {
        return S_FALSE;
    }
    enumerator = std::make_shared<EnumMoniker>(std::move(monikers));
    return S_OK;
}

HRESULT CreateSystemDeviceEnum(std::shared_ptr<SystemDeviceEnum>& enumerator) {
    enumerator.reset();
    if (!EnsureGStreamer()) {
        return E_FAIL;
    }
    enumerator = std::make_shared<SystemDeviceEnum>();
    return S_OK;
}

}  // namespace dshow
