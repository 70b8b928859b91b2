#pragma once
// Shared by the capture tests: devices to declare, what a graph posts and
// holds, and a fixture that starts every test with only the virtual devices
// it declares. The Qt application and the bounded wait come from support/qt.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/dshow/Devices.h"
#include "platform/dshow/GstRef.h"
#include "platform/ui/Messages.h"
#include "support/qt/Wait.h"

namespace testing_support {

inline dshow::DeviceRecord Camera(const QString& name, const QString& path,
                                  std::vector<std::pair<int, int>> sizes, bool preview = true,
                                  bool moving = true) {
    dshow::DeviceRecord device;
    device.category = dshow::DeviceCategory::VideoInput;
    device.friendlyName = name;
    device.devicePath = path;
    for (const auto& [width, height] : sizes) {
        device.sizes.push_back({dshow::SubType::I420, width, height});
    }
    device.hasPreviewPin = preview;
    device.moving = moving;
    return device;
}

inline dshow::DeviceRecord Microphone(const QString& name, const QString& path) {
    dshow::DeviceRecord device;
    device.category = dshow::DeviceCategory::AudioInput;
    device.friendlyName = name;
    device.devicePath = path;
    return device;
}

// Counts the graph events (WM_APP + 1) posted to it.
class GraphEventWindow : public QObject {
public:
    int graphEvents = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() == ui::MessageEvent::EventType() &&
            static_cast<ui::MessageEvent*>(e)->message == ui::WM_APP + 1) {
            ++graphEvents;
            return true;
        }
        return QObject::event(e);
    }
};

// The elements an iterator of a bin walks over; the bin keeps holding them.
inline std::vector<GstElement*> Elements(GstIterator* iterator) {
    const dshow::GstRef<GstIterator> owned(iterator);
    std::vector<GstElement*> elements;
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        elements.push_back(GST_ELEMENT(g_value_get_object(&item)));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return elements;
}

// True once the object has been finalised (no reference left anywhere).
class FinalizeWatch {
public:
    explicit FinalizeWatch(gpointer object) { g_weak_ref_init(&m_ref, object); }
    ~FinalizeWatch() { g_weak_ref_clear(&m_ref); }
    bool Finalized() {
        const std::unique_ptr<void, dshow::ObjectUnref> object(g_weak_ref_get(&m_ref));
        return object == nullptr;
    }

private:
    GWeakRef m_ref;
};

class VirtualDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        qunsetenv("LUMETTA_VIRTUAL_DEVICES");
        dshow::SetRealDevicesEnabled(false);
        dshow::ResetVirtualDevices();
    }
    void TearDown() override { dshow::ResetVirtualDevices(); }
};

}  // namespace testing_support
