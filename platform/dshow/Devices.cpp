/*
 * Keeps the process-wide device list and device-change notices in one DeviceState guarded by a
 * recursive mutex. Virtual devices are parsed once from an environment variable, then changed by
 * AddVirtualDevice and RemoveVirtualDevice. Real V4L2 cameras and Pulse sources are probed through
 * a GStreamer device monitor on each EnumerateDevices call. While windows are registered and real
 * devices are enabled, a long-lived monitor's bus sync handler turns additions and removals into
 * WM_DEVICECHANGE events. These are posted to each live window registered for the category, as are
 * virtual additions and removals.
 */
#include "platform/dshow/Devices.h"

#include <gst/gst.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>

#include "platform/dshow/GstRef.h"
#include "platform/dshow/Log.h"

namespace dshow {

namespace {

// A window's wish for the events of one category. The handle is a number
// never given out twice, so a stale handle cannot name a later registration.
struct Registration {
    QPointer<QObject> window;  // null once the window is destroyed
    DeviceCategory category;
    // Taken from lastHandle after incrementing it, so the first registration gets 1.
    std::uintptr_t handle;
};

struct DeviceState {
    std::recursive_mutex lock;
    // Virtual devices are read from the environment on first use and again only after
    // ResetVirtualDevices.
    bool virtualLoaded = false;
    std::vector<DeviceRef> virtualDevices;
    // When false, enumeration lists only virtual devices and no monitor runs.
    bool realEnabled = true;
    std::vector<Registration> registrations;
    std::uintptr_t lastHandle = 0;
    GstRef<GstDeviceMonitor> monitor;  // running while windows are registered
    bool monitorStarting = false;      // devices present at start are no arrivals
    // Paths of real devices seen so far, by node or device name, so that a
    // removal can name the device whose sysfs entry is already gone.
    QHash<QString, QString> knownPaths;

    // A program may end with windows still registered; a running monitor
    // must be stopped before it is released.
    ~DeviceState() {
        if (monitor != nullptr) {
            gst_device_monitor_stop(monitor.get());
        }
    }
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

// The message event carries the record that lParam points at, so the pointer is
// valid for exactly as long as the window handles the message.
class DeviceChangeEvent : public ui::MessageEvent {
public:
    DeviceChangeEvent(ui::WPARAM eventType, DeviceCategory category, const QString& path)
        : ui::MessageEvent(WM_DEVICECHANGE, eventType, 0) {
        // The record mirrors the broadcast layout: its size, the interface type, the category as
        // class id and the device path as name.
        record.dbch_size = sizeof(record);
        record.dbch_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        record.dbcc_classguid = category;
        record.dbcc_name = path;
        lParam = reinterpret_cast<ui::LPARAM>(&record);
    }
    DEV_BROADCAST_DEVICEINTERFACE record;
};

void Notify(ui::WPARAM eventType, DeviceCategory category, const QString& path) {
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    for (const Registration& registration : state.registrations) {
        // Destroyed windows are skipped. Each live window registered for the category gets its own
        // event, which Qt's queue owns and delivers on the window's thread, so Notify may be
        // called from a GStreamer thread.
        if (registration.window && registration.category == category) {
            QCoreApplication::postEvent(registration.window,
                                        new DeviceChangeEvent(eventType, category, path));
        }
    }
}

bool ParseSize(const QString& text, FrameSize& size) {
    // For example, " 640X480 " splits into "640" and "480" and succeeds, while "640x", "640x480x2"
    // and "0x480" fail. Width and height are written even when the result is false.
    const QStringList parts = text.trimmed().toLower().split(QLatin1Char('x'));
    bool okWidth = false;
    bool okHeight = false;
    if (parts.size() != 2) {
        return false;
    }
    size.width = parts[0].toInt(&okWidth);
    size.height = parts[1].toInt(&okHeight);
    return okWidth && okHeight && size.width > 0 && size.height > 0;
}

void LoadVirtualDevicesLocked(DeviceState& state) {
    if (state.virtualLoaded) {
        return;
    }
    // The flag is set before parsing, so an empty or unparsable variable is not read again until
    // ResetVirtualDevices.
    state.virtualLoaded = true;
    for (const DeviceRecord& device :
         ParseVirtualDevices(qEnvironmentVariable("LUMETTA_VIRTUAL_DEVICES"))) {
        state.virtualDevices.push_back(std::make_shared<const DeviceRecord>(device));
    }
}

// --- real devices -------------------------------------------------------

QString ReadSysfsText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Empty when the file cannot be opened. The text is trimmed and lower-cased, so an id read
    // with a trailing newline embeds cleanly in a path.
    return QString::fromUtf8(file.readAll()).trimmed().toLower();
}

QString PropertyText(GstDevice* device, const char* name) {
    const GstRef<GstStructure> props(gst_device_get_properties(device));
    QString value;
    if (props != nullptr) {
        if (const char* text = gst_structure_get_string(props.get(), name)) {
            value = QString::fromUtf8(text);
        }
    }
    return value;
}

QString CameraNode(GstDevice* device) {
    // Tries api.v4l2.path first, then device.path. The result is empty when neither is set, which
    // makes MakeRealRecord reject the camera.
    QString node = PropertyText(device, "api.v4l2.path");
    return node.isEmpty() ? PropertyText(device, "device.path") : node;
}

// "usb#vid_xxxx&pid_xxxx#<port>#/dev/videoN" for USB cameras (the ids come from
// the USB device above the video node in sysfs), "v4l2#/dev/videoN" otherwise.
QString CameraPath(const QString& node) {
    // For /dev/video0 this resolves /sys/class/video4linux/video0/device to an interface directory
    // such as .../1-2:1.0, whose parent holds idVendor and idProduct. The result is then
    // "usb#vid_abcd&pid_1234#1-2:1.0#/dev/video0". A missing sysfs entry or missing ids, as for a
    // non-USB camera or a removed one, give "v4l2#/dev/video0".
    const QString sysDevice =
        QFileInfo(
            QStringLiteral("/sys/class/video4linux/%1/device").arg(QFileInfo(node).fileName()))
            .canonicalFilePath();
    if (!sysDevice.isEmpty()) {
        const QString usbDevice = QFileInfo(sysDevice).absolutePath();
        const QString vid = ReadSysfsText(usbDevice + QStringLiteral("/idVendor"));
        const QString pid = ReadSysfsText(usbDevice + QStringLiteral("/idProduct"));
        if (!vid.isEmpty() && !pid.isEmpty()) {
            return QStringLiteral("usb#vid_%1&pid_%2#%3#%4")
                .arg(vid, pid, QFileInfo(sysDevice).fileName(), node);
        }
    }
    return QStringLiteral("v4l2#") + node;
}

std::vector<FrameSize> CameraSizes(GstDevice* device) {
    std::vector<FrameSize> sizes;
    const GstRef<GstCaps> caps(gst_device_get_caps(device));
    if (caps == nullptr) {
        return sizes;
    }
    // Each caps structure gives at most one size, so the same width and height can appear once per
    // format.
    for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i) {
        const GstStructure* s = gst_caps_get_structure(caps.get(), i);
        FrameSize size;
        if (!gst_structure_get_int(s, "width", &size.width) ||
            !gst_structure_get_int(s, "height", &size.height)) {
            continue;  // ranges and formats without a fixed size have no VideoInfo entry
        }
        if (gst_structure_has_name(s, "image/jpeg")) {
            size.subtype = SubType::MJPG;
        } else if (gst_structure_has_name(s, "video/x-raw")) {
            const char* format = gst_structure_get_string(s, "format");
            // Any raw format other than YUY2 is listed as I420. Media other than JPEG and raw
            // video are skipped.
            size.subtype = (format && g_str_equal(format, "YUY2")) ? SubType::YUY2 : SubType::I420;
        } else {
            continue;
        }
        sizes.push_back(size);
    }
    return sizes;
}

// Only V4L2 cameras and PulseAudio/PipeWire-Pulse sources: other providers list
// the same hardware a second time.
bool MakeRealRecord(GstDevice* device, DeviceRecord& record) {
    // The GObject type name selects the provider, and the category is set from it. Callers compare
    // that category with the one they asked for.
    const char* typeName = G_OBJECT_TYPE_NAME(device);
    record.friendlyName =
        QString::fromUtf8(GstRef<gchar>(gst_device_get_display_name(device)).get());
    record.isVirtual = false;
    record.gstDevice = Hold(device);  // shared by the copies of the record
    if (g_str_equal(typeName, "GstV4l2Device")) {
        record.category = DeviceCategory::VideoInput;
        record.node = CameraNode(device);
        record.devicePath = CameraPath(record.node);
        record.sizes = CameraSizes(device);
        record.hasPreviewPin = false;  // V4L2 cameras have one stream
        // A camera without a node is not listed.
        return !record.node.isEmpty();
    }
    if (g_str_equal(typeName, "GstPulseDevice")) {
        record.category = DeviceCategory::AudioInput;
        // The property is looked up first, so g_object_get is never asked for a property the class
        // lacks. Without an internal name, the display name stands in as node.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name") != nullptr) {
            gchar* internalName = nullptr;
            g_object_get(device, "internal-name", &internalName, nullptr);
            record.node = QString::fromUtf8(GstRef<gchar>(internalName).get());
        }
        if (record.node.isEmpty()) {
            record.node = record.friendlyName;
        }
        record.devicePath = QStringLiteral("pulse#") + record.node;
        return true;
    }
    return false;
}

const char* MonitorClasses(DeviceCategory category) {
    return category == DeviceCategory::VideoInput ? "Video/Source" : "Audio/Source";
}

std::vector<DeviceRef> ProbeRealDevices(DeviceCategory category) {
    std::vector<DeviceRef> devices;
    // A throwaway monitor, separate from the long-lived one in DeviceState, released on return.
    const GstRef<GstDeviceMonitor> monitor(gst_device_monitor_new());
    // PipeWire's provider hides the V4L2 and Pulse ones; we want those.
    gst_device_monitor_set_show_all_devices(monitor.get(), TRUE);
    gst_device_monitor_add_filter(monitor.get(), MonitorClasses(category), nullptr);
    const GstRef<GList> list(gst_device_monitor_get_devices(monitor.get()));
    for (GList* item = list.get(); item != nullptr; item = item->next) {
        DeviceRecord record;
        // Only records whose provider category matches the request are kept.
        if (MakeRealRecord(GST_DEVICE(item->data), record) && record.category == category) {
            devices.push_back(std::make_shared<const DeviceRecord>(std::move(record)));
        }
    }
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    // Each probe records node-to-path pairs, so a later removal of a listed device is reported
    // under the path it was listed with.
    for (const DeviceRef& device : devices) {
        state.knownPaths.insert(device->node, device->devicePath);
    }
    return devices;
}

GstBusSyncReply OnMonitorMessage(GstBus*, GstMessage* message, gpointer) {
    const GstRef<GstMessage> dropped(message);  // the handler owns what it drops
    const bool added = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED;
    const bool removed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED;
    if (added || removed) {
        GstDevice* parsed = nullptr;
        if (added) {
            gst_message_parse_device_added(message, &parsed);
        } else {
            gst_message_parse_device_removed(message, &parsed);
        }
        const GstRef<GstDevice> device(parsed);
        DeviceRecord record;
        bool starting = false;
        {
            DeviceState& state = State();
            std::lock_guard<std::recursive_mutex> guard(state.lock);
            // The flag is copied under the lock and the lock released, so building the record,
            // which reads sysfs, runs unlocked.
            starting = state.monitorStarting;
        }
        if (device != nullptr && !starting && MakeRealRecord(device.get(), record)) {
            QString path = record.devicePath;
            {
                DeviceState& state = State();
                std::lock_guard<std::recursive_mutex> guard(state.lock);
                if (added) {
                    state.knownPaths.insert(record.node, path);
                } else {
                    // On removal the sysfs entry may already be gone, so CameraPath would give the
                    // v4l2# form. The path stored on arrival or at a probe is used instead, with
                    // the computed one as fallback.
                    path = state.knownPaths.value(record.node, path);
                }
            }
            Notify(added ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, record.category, path);
        }
    }
    return GST_BUS_DROP;
}

void StartMonitorLocked(DeviceState& state) {
    if (state.monitor != nullptr || !state.realEnabled) {
        return;
    }
    state.monitor.reset(gst_device_monitor_new());
    gst_device_monitor_set_show_all_devices(state.monitor.get(), TRUE);
    gst_device_monitor_add_filter(state.monitor.get(), "Video/Source", nullptr);
    gst_device_monitor_add_filter(state.monitor.get(), "Audio/Source", nullptr);
    // The sync handler is installed before start so that no message is missed. The temporary bus
    // reference is released once the call returns.
    gst_bus_set_sync_handler(GstRef<GstBus>(gst_device_monitor_get_bus(state.monitor.get())).get(),
                             OnMonitorMessage, nullptr, nullptr);
    // The state lock is held across start. Messages the handler sees while the flag is set
    // describe devices already present and are dropped without a notice.
    state.monitorStarting = true;
    gst_device_monitor_start(state.monitor.get());  // no provider may start here: then no events
    state.monitorStarting = false;
}

void StopMonitorLocked(DeviceState& state) {
    if (state.monitor != nullptr) {
        gst_device_monitor_stop(state.monitor.get());
        state.monitor.reset();
    }
}

}  // namespace

bool EnsureGStreamer() {
    // Initialised once per process. A failure is cached too, so later calls return false without
    // retrying and the warning is logged once.
    static const bool ready = [] {
        GError* parsed = nullptr;
        const bool started = gst_init_check(nullptr, nullptr, &parsed);
        const GstRef<GError> error(parsed);
        if (!started) {
            qCWarning(lcDshow) << "cannot start GStreamer:" << (error ? error->message : "");
        }
        return started;
    }();
    return ready;
}

std::vector<DeviceRecord> ParseVirtualDevices(const QString& text) {
    std::vector<DeviceRecord> devices;
    for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = entry.split(QLatin1Char('|'));
        // Entries are separated by ';' and fields by '|': kind, name and path, then for video
        // optional sizes and flags. An entry is dropped if it has fewer than three fields, a blank
        // name or path, or a kind other than audio or video.
        if (fields.size() < 3 || fields[1].trimmed().isEmpty() || fields[2].trimmed().isEmpty()) {
            continue;
        }
        DeviceRecord device;
        device.friendlyName = fields[1].trimmed();
        device.devicePath = fields[2].trimmed();
        const QString kind = fields[0].trimmed().toLower();
        if (kind == QLatin1String("audio")) {
            device.category = DeviceCategory::AudioInput;
        } else if (kind == QLatin1String("video")) {
            bool valid = true;
            const QString sizes = fields.value(3);
            for (const QString& text : sizes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                FrameSize size;
                // One bad size drops the whole entry. For example,
                // "video|Cam|cam1|640x480,320x240|nopreview" gives a camera with two sizes and
                // hasPreviewPin cleared, while a size of "640x" drops it.
                valid = valid && ParseSize(text, size);
                device.sizes.push_back(size);
            }
            const QStringList flags = fields.value(4).toLower().split(QLatin1Char(','));
            for (const QString& flag : flags) {
                // "nopreview" clears hasPreviewPin and "still" clears moving. Other flags change
                // nothing, and neither field is ever set to true here.
                device.hasPreviewPin =
                    device.hasPreviewPin && flag.trimmed() != QLatin1String("nopreview");
                device.moving = device.moving && flag.trimmed() != QLatin1String("still");
            }
            if (!valid) {
                continue;
            }
        } else {
            continue;
        }
        devices.push_back(std::move(device));
    }
    return devices;
}

void AddVirtualDevice(const DeviceRecord& device) {
    DeviceState& state = State();
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        // Loading first puts the environment's devices in place. A device with the same path then
        // replaces that entry, rather than a later lazy load adding a second entry with the path.
        LoadVirtualDevicesLocked(state);
        // The record is copied and marked virtual whatever the caller's flag says.
        auto record = std::make_shared<DeviceRecord>(device);
        record->isVirtual = true;
        auto& list = state.virtualDevices;
        auto it = std::find_if(list.begin(), list.end(), [&](const DeviceRef& d) {
            return d->devicePath == device.devicePath;
        });
        if (it != list.end()) {
            *it = record;
        } else {
            list.push_back(record);
        }
    }
    // Sent after the lock is released. Replacing an existing path is still reported as an arrival.
    Notify(DBT_DEVICEARRIVAL, device.category, device.devicePath);
}

bool RemoveVirtualDevice(const QString& devicePath) {
    DeviceState& state = State();
    DeviceCategory category = DeviceCategory::VideoInput;
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        LoadVirtualDevicesLocked(state);
        auto& list = state.virtualDevices;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const DeviceRef& d) { return d->devicePath == devicePath; });
        if (it == list.end()) {
            // An unknown path changes nothing and sends no notice.
            return false;
        }
        category = (*it)->category;
        list.erase(it);
    }
    // Both calls run after the lock is released.
    OnVirtualDeviceRemoved(devicePath);
    Notify(DBT_DEVICEREMOVECOMPLETE, category, devicePath);
    return true;
}

void ResetVirtualDevices() {
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    state.virtualDevices.clear();
    // No notices are sent; the next access reloads from the environment.
    state.virtualLoaded = false;
}

void SetRealDevicesEnabled(bool enabled) {
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    state.realEnabled = enabled;
    if (!enabled) {
        StopMonitorLocked(state);
    } else if (!state.registrations.empty() && EnsureGStreamer()) {
        StartMonitorLocked(state);
    }
}

std::vector<DeviceRef> EnumerateDevices(DeviceCategory category) {
    std::vector<DeviceRef> devices;
    bool real = false;
    {
        DeviceState& state = State();
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        LoadVirtualDevicesLocked(state);
        for (const DeviceRef& device : state.virtualDevices) {
            if (device->category == category) {
                devices.push_back(device);
            }
        }
        real = state.realEnabled;
    }
    // Virtual devices are listed first. Real ones are probed after the lock is released, and
    // ProbeRealDevices takes the lock only to record paths.
    if (real && EnsureGStreamer()) {
        for (DeviceRef& device : ProbeRealDevices(category)) {
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

bool IsDevicePresent(const DeviceRecord& device) {
    if (!device.isVirtual) {
        // A real audio source is always reported present. A real camera is present while its node
        // file exists, and a virtual device while its path is in the current list.
        return device.category == DeviceCategory::AudioInput || QFile::exists(device.node);
    }
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    return std::any_of(state.virtualDevices.begin(), state.virtualDevices.end(),
                       [&](const DeviceRef& d) { return d->devicePath == device.devicePath; });
}

HDEVNOTIFY RegisterDeviceNotification(QObject* window, DeviceCategory category) {
    if (window == nullptr) {
        return nullptr;
    }
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    auto& list = state.registrations;
    // Destroyed windows are forgotten here; compared by their live pointer, a
    // new window made at a destroyed one's address is not taken for it.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Registration& r) { return r.window.isNull(); }),
               list.end());
    // A window registering again keeps its one registration, so it still
    // hears of each device change once.
    auto it = std::find_if(list.begin(), list.end(), [&](const Registration& r) {
        return r.window.data() == window && r.category == category;
    });
    if (it == list.end()) {
        // A new registration takes the next handle. Since the first is 1, the returned handle is
        // never null for a non-null window.
        list.push_back({window, category, ++state.lastHandle});
        it = std::prev(list.end());
    }
    // The monitor is started, or left running, even when the window was already registered.
    if (EnsureGStreamer()) {
        StartMonitorLocked(state);
    }
    return reinterpret_cast<HDEVNOTIFY>(it->handle);
}

bool UnregisterDeviceNotification(HDEVNOTIFY handle) {
    DeviceState& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.lock);
    auto& list = state.registrations;
    auto it = std::find_if(list.begin(), list.end(), [&](const Registration& r) {
        return reinterpret_cast<HDEVNOTIFY>(r.handle) == handle;
    });
    // An unknown or already removed handle returns false.
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    // The monitor stops once no registration has a live window left, so registrations of destroyed
    // windows do not keep it running.
    if (std::none_of(list.begin(), list.end(),
                     [](const Registration& r) { return !r.window.isNull(); })) {
        StopMonitorLocked(state);
    }
    return true;
}

}  // namespace dshow
