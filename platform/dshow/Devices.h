#pragma once
// The cameras and microphones the capture graphs can open: real ones found by
// GStreamer's device monitor (V4L2 cameras, PulseAudio/PipeWire sources) and
// virtual ones (test pictures and tones) declared in LUMETTA_VIRTUAL_DEVICES or
// added in-process. Arrival and removal of either kind reach every registered
// window as WM_DEVICECHANGE with a device-interface record carrying the path.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "platform/dshow/Types.h"
#include "platform/ui/Messages.h"

typedef struct _GstDevice GstDevice;

namespace dshow {

struct FrameSize {
    SubType subtype = SubType::I420;
    int width = 0;
    int height = 0;
};

struct DeviceRecord {
    DeviceCategory category = DeviceCategory::VideoInput;
    QString friendlyName;
    QString devicePath;
    std::vector<FrameSize> sizes;  // cameras: one entry per format, in the device's order
    bool hasPreviewPin = true;     // cameras: a preview output besides the capture output
    bool moving = true;            // virtual cameras: a moving picture, else a still one
    bool isVirtual = true;
    QString node;                          // real cameras: the /dev/video node
    std::shared_ptr<GstDevice> gstDevice;  // real devices: the monitor's device
};
using DeviceRef = std::shared_ptr<const DeviceRecord>;

// LUMETTA_VIRTUAL_DEVICES: entries separated by ";", fields by "|":
//   video|<friendly name>|<device path>|<W>x<H>[,<W>x<H>...][|<flags>]
// where flags is a comma list of "nopreview" (capture output only) and
// "still" (colour bars that do not move).
//   audio|<friendly name>|<device path>
// Malformed entries are skipped.
std::vector<DeviceRecord> ParseVirtualDevices(const QString& text);

// In-process changes (tests, demo). Adding a path that exists replaces it.
// Both notify the registered windows.
void AddVirtualDevice(const DeviceRecord& device);
bool RemoveVirtualDevice(const QString& devicePath);
// Forgets every virtual device without notifying, and reads the variable again.
void ResetVirtualDevices();
// Real devices are probed unless switched off (tests on machines with cameras).
void SetRealDevicesEnabled(bool enabled);

// The present devices of a category: virtual ones first, in declaration order.
std::vector<DeviceRef> EnumerateDevices(DeviceCategory category);
// Called when a virtual device goes: its running sources fail as a pulled
// camera would.
void OnVirtualDeviceRemoved(const QString& devicePath);
// Whether the device of this record is still present.
bool IsDevicePresent(const DeviceRecord& device);

// Device notifications, delivered as window messages on the window's thread.
constexpr ui::UINT WM_DEVICECHANGE = 0x0219;
constexpr ui::WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr ui::WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr std::uint32_t DBT_DEVTYP_DEVICEINTERFACE = 5;

struct DEV_BROADCAST_HDR {
    std::uint32_t dbch_size = 0;
    std::uint32_t dbch_devicetype = 0;
};
// lParam of WM_DEVICECHANGE points at one of these while the message is handled.
struct DEV_BROADCAST_DEVICEINTERFACE : DEV_BROADCAST_HDR {
    DeviceCategory dbcc_classguid = DeviceCategory::VideoInput;
    QString dbcc_name;  // the device path
};

using HDEVNOTIFY = void*;
// One registration per window and category: registering again returns the
// same handle, and one UnregisterDeviceNotification ends it. A destroyed
// window gets nothing and is forgotten at the next registration.
HDEVNOTIFY RegisterDeviceNotification(QObject* window, DeviceCategory category);
bool UnregisterDeviceNotification(HDEVNOTIFY handle);

// Makes sure GStreamer is initialised; false when it cannot be.
bool EnsureGStreamer();

}  // namespace dshow
