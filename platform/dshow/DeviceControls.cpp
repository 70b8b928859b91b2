/*
 * Builds the picture controls for a device. A real camera's controls are read and written directly
 * through V4L2 ioctls on its device node at each call. A virtual camera's controls are kept in
 * memory and pushed as videobalance properties to every element attached while a pipeline runs.
 * MakeDeviceControls returns a new V4L2 object on each call. It shares one virtual object per
 * device path for as long as any holder keeps it, so a value set through one filter reaches the
 * others.
 */
#include "platform/dshow/DeviceControls.h"

#include <fcntl.h>
#include <gst/gst.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QHash>
#include <algorithm>

#include "platform/dshow/GstRef.h"

namespace dshow {

namespace {

// A virtual camera's controls drive a videobalance element; the stored values
// are in the element's units times 100.
class VirtualControls : public DeviceControls {
public:
    VirtualControls() {
        // Ids 1 to 4 double as indexes into ApplyLocked's property table. The neutral stored
        // values 0 and 100 become 0.0 and 1.0 on the element.
        m_controls = {
            {1, QStringLiteral("Brightness"), -100, 100, 1, 0, 0, false},
            {2, QStringLiteral("Contrast"), 0, 200, 1, 100, 100, false},
            {3, QStringLiteral("Saturation"), 0, 200, 1, 100, 100, false},
            {4, QStringLiteral("Hue"), -100, 100, 1, 0, 0, false},
        };
    }

    std::vector<DeviceControl> List() override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_controls;
    }

    bool Set(quint32 id, int value) override {
        std::lock_guard<std::mutex> guard(m_lock);
        for (DeviceControl& control : m_controls) {
            if (control.id == id) {
                // An out-of-range value is refused and leaves the stored value unchanged. For
                // example, Set(2, 150) stores 150 and sets contrast to 1.5 on each attached
                // element, while Set(2, 250) returns false.
                if (value < control.minimum || value > control.maximum) {
                    return false;
                }
                control.value = value;
                ApplyLocked(control);
                return true;
            }
        }
        return false;
    }

    void Attach(GstElement* balance) override {
        std::lock_guard<std::mutex> guard(m_lock);
        // Held by reference: a value set after the pipeline is gone but
        // before the filter detaches lands on a live element.
        m_balances.push_back(Hold(balance));
        // A newly attached element gets every stored value at once, so a pipeline started after
        // earlier changes starts with them.
        for (const DeviceControl& control : m_controls) {
            ApplyLocked(control);
        }
    }

    void Detach(GstElement* balance) override {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it =
            std::find_if(m_balances.begin(), m_balances.end(),
                         [balance](const GstRef<GstElement>& b) { return b.get() == balance; });
        // Only the first entry holding this element is removed, so an element attached twice stays
        // until it is detached twice.
        if (it != m_balances.end()) {
            m_balances.erase(it);
        }
    }

private:
    void ApplyLocked(const DeviceControl& control) {
        // Index 0 is unused so that a control id indexes its property directly.
        static const char* const properties[] = {"", "brightness", "contrast", "saturation", "hue"};
        if (control.id < 1 || control.id > 4) {
            return;
        }
        for (const GstRef<GstElement>& balance : m_balances) {
            g_object_set(balance.get(), properties[control.id], control.value / 100.0, nullptr);
        }
    }

    std::mutex m_lock;
    std::vector<DeviceControl> m_controls;
    std::vector<GstRef<GstElement>> m_balances;  // one per running pipeline of the device
};

// A real camera's V4L2 controls, read and written on its device node; the
// driver applies them to the running stream.
class V4l2Controls : public DeviceControls {
public:
    explicit V4l2Controls(QString node) : m_node(std::move(node)) {}

    std::vector<DeviceControl> List() override {
        std::vector<DeviceControl> controls;
        const int fd = open(m_node.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
        // A node that cannot be opened gives an empty list, not an error.
        if (fd < 0) {
            return controls;
        }
        v4l2_queryctrl query{};
        // Starting from the NEXT_CTRL flag alone asks the driver for its first control.
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (ioctl(fd, VIDIOC_QUERYCTRL, &query) == 0) {
            // Disabled and read-only controls are skipped, as are types other than integer,
            // boolean and menu. A control whose current value cannot be read is also left out, and
            // a step of 0 is listed as 1.
            const bool usable =
                !(query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY)) &&
                (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN ||
                 query.type == V4L2_CTRL_TYPE_MENU);
            v4l2_control current{};
            current.id = query.id;
            if (usable && ioctl(fd, VIDIOC_G_CTRL, &current) == 0) {
                controls.push_back(
                    {query.id, QString::fromUtf8(reinterpret_cast<const char*>(query.name)),
                     query.minimum, query.maximum, std::max(query.step, 1), query.default_value,
                     current.value, query.type == V4L2_CTRL_TYPE_BOOLEAN});
            }
            // Keeping the flag on the returned id asks for the control after it; the loop ends
            // when the driver reports no more.
            query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        }
        close(fd);
        return controls;
    }

    bool Set(quint32 id, int value) override {
        const int fd = open(m_node.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        v4l2_control control{};
        control.id = id;
        control.value = value;
        // There is no range check here: the driver decides. Any ioctl failure, including an
        // unknown id, returns false.
        const bool done = ioctl(fd, VIDIOC_S_CTRL, &control) == 0;
        close(fd);
        return done;
    }

private:
    QString m_node;
};

}  // namespace

std::shared_ptr<DeviceControls> MakeDeviceControls(const DeviceRecord& device) {
    if (!device.isVirtual) {
        // Real controls live in the driver, so a new object per call still sees the same values.
        return std::make_shared<V4l2Controls>(device.node);
    }
    static std::mutex lock;
    static QHash<QString, std::weak_ptr<DeviceControls>> byPath;
    std::lock_guard<std::mutex> guard(lock);
    // The map holds weak pointers. Once every holder releases a virtual device's controls, the
    // next call starts again from the defaults and replaces the expired entry.
    std::shared_ptr<DeviceControls> controls = byPath.value(device.devicePath).lock();
    if (!controls) {
        controls = std::make_shared<VirtualControls>();
        byPath.insert(device.devicePath, controls);
    }
    return controls;
}

}  // namespace dshow
