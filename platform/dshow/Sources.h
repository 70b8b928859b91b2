#pragma once
// Capture source filters bound from device monitors, and the smart tee that
// splits a capture output when a camera has no preview output of its own.

#include <mutex>

#include "platform/dshow/DeviceControls.h"
#include "platform/dshow/Devices.h"
#include "platform/dshow/Filter.h"

namespace dshow {

// Format control of a camera's outputs (frame size and interval).
class StreamConfig {
public:
    virtual ~StreamConfig() = default;
    virtual HRESULT GetFormat(AM_MEDIA_TYPE& type) = 0;
    virtual HRESULT SetFormat(const AM_MEDIA_TYPE& type) = 0;
};
using IAMStreamConfig = StreamConfig;

class VideoSourceFilter : public BaseFilter, public StreamConfig {
public:
    explicit VideoSourceFilter(DeviceRef device);
    ~VideoSourceFilter() override;

    const DeviceRecord& Device() const { return *m_device; }
    bool IsSource() const override { return true; }
    HRESULT CanRun() const override;
    bool Build(GstBin* bin) override;
    GstRef<GstPad> OutputPad(Pin& pin) override;
    void Teardown() override;

    // The format both outputs deliver: the first size the device lists at
    // about 30 frames per second until SetFormat changes it.
    HRESULT GetFormat(AM_MEDIA_TYPE& type) override;
    // Sizes the device does not list are refused with VFW_E_INVALIDMEDIATYPE;
    // an interval of 0 keeps the current one.
    HRESULT SetFormat(const AM_MEDIA_TYPE& type) override;

    // The camera's own controls (property sheet).
    DeviceControls& Controls() { return *m_controls; }

private:
    bool BuildVirtual(GstBin* bin);
    bool BuildReal(GstBin* bin);

    DeviceRef m_device;
    std::shared_ptr<DeviceControls> m_controls;
    std::mutex m_formatLock;
    FrameSize m_size;
    REFERENCE_TIME m_interval = 333333;
    GstElement* m_tee = nullptr;
    GstElement* m_balance = nullptr;  // attached to m_controls while built
};

// ISpecifyPropertyPages of a filter: a camera's controls, or none when the
// filter is no camera or its camera has none. The sheet showing them is in
// platform/dshow/widgets/PropertyFrame.h.
std::shared_ptr<DeviceControls> GetPropertyPages(const FilterRef& filter);

class AudioSourceFilter : public BaseFilter {
public:
    explicit AudioSourceFilter(DeviceRef device);
    ~AudioSourceFilter() override;
    const DeviceRecord& Device() const { return *m_device; }
    bool IsSource() const override { return true; }
    HRESULT CanRun() const override;
    bool Build(GstBin* bin) override;
    GstRef<GstPad> OutputPad(Pin& pin) override;
    void Teardown() override;

private:
    DeviceRef m_device;
    GstElement* m_tee = nullptr;
};

// Splits one video stream into a "Capture" and a "Preview" output.
class SmartTee : public BaseFilter {
public:
    SmartTee();
    bool Build(GstBin* bin) override;
    GstRef<GstPad> InputPad(Pin& pin) override;
    GstRef<GstPad> OutputPad(Pin& pin) override;
    void Teardown() override { m_tee = nullptr; }

private:
    GstElement* m_tee = nullptr;
};

// Frames per second for an interval in 100-ns units, as an exact fraction.
void IntervalToFramerate(REFERENCE_TIME interval, int& numerator, int& denominator);

}  // namespace dshow
