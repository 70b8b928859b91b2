/*
 * Tests for the virtual device layer: the parser for device-list text, listing devices by category
 * through a system device enumerator and monikers, binding a moniker to a capture filter, and the
 * device-change messages sent to registered windows. Devices come from two places: the
 * LUMETTA_VIRTUAL_DEVICES variable, read by ResetVirtualDevices, or AddVirtualDevice and
 * RemoveVirtualDevice called on the VirtualDeviceTest fixture. Notifications arrive as
 * ui::MessageEvent events, so the tests pump the event loop with WaitFor or processEvents before
 * reading what a DeviceWindow holds.
 */
#include <QCoreApplication>
#include <QPointer>

#include "platform/dshow/Moniker.h"
#include "platform/dshow/VirtualDeviceFixture.h"

using namespace dshow;
using namespace testing_support;

namespace {

// One parser input and what the first parsed device must look like. The first-device fields are
// only checked when devices is above zero.
struct ParseCase {
    const char* text;
    int devices;
    const char* firstName;
    size_t firstSizes;
    bool firstPreview;
};

// The cases show the rules. Entries are separated by ';', and a space after it is allowed. Fields
// are kind|name|path|sizes|flags. Sizes are comma-separated, and the x may be upper case. Flags
// "still" and "nopreview" are both accepted, and only the latter clears hasPreviewPin. Any of
// these drops the whole entry: a half size such as "640x", an empty name, an unknown kind or too
// few fields.
TEST(ParseVirtualDevices, ReadsEntriesAndSkipsMalformedOnes) {
    const ParseCase cases[] = {
        {"video|Cam|usb#1|640x480,320x240", 1, "Cam", 2, true},
        {"video|Cam|usb#1|640x480|nopreview", 1, "Cam", 1, false},
        {"video|Cam|usb#1|640X480|still,nopreview", 1, "Cam", 1, false},
        {"video|Cam|usb#1|", 1, "Cam", 0, true},  // a camera without sizes is still declared
        {"audio|Mic|pulse#1; video|Cam|usb#2|160x120", 2, "Mic", 0, true},
        {"video|Cam|usb#1|640x", 0, "", 0, true},
        {"video||usb#1|640x480", 0, "", 0, true},
        {"speaker|Box|x", 0, "", 0, true},
        {"video|Cam", 0, "", 0, true},
        {"", 0, "", 0, true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<DeviceRecord> devices = ParseVirtualDevices(QString::fromUtf8(c.text));
        // ASSERT_EQ returns from the whole test on a count mismatch, so devices[0] is never read
        // from a shorter vector.
        ASSERT_EQ(static_cast<int>(devices.size()), c.devices);
        if (c.devices > 0) {
            EXPECT_EQ(devices[0].friendlyName, QString::fromUtf8(c.firstName));
            EXPECT_EQ(devices[0].sizes.size(), c.firstSizes);
            EXPECT_EQ(devices[0].hasPreviewPin, c.firstPreview);
        }
    }
}

// Gives the tests below the VirtualDeviceTest setup through TEST_F.
class DevicesTest : public VirtualDeviceTest {};

// The audio entry between the two cameras is skipped by the video enumerator, and the cameras come
// back in the order the variable lists them.
TEST_F(DevicesTest, EnvironmentDevicesAreListedByCategoryInOrder) {
    qputenv(
        "LUMETTA_VIRTUAL_DEVICES",
        "video|First|usb#vid_5c1f&pid_a100#1|640x480;audio|Mic|pulse#m;video|Second|usb#2|320x240");
    // Called after qputenv so the device list is built from the variable just set.
    ResetVirtualDevices();
    std::shared_ptr<SystemDeviceEnum> deviceEnum;
    ASSERT_EQ(CreateSystemDeviceEnum(deviceEnum), S_OK);

    std::shared_ptr<EnumMoniker> cameras;
    // This call passes CDEF_DEVMON_PNP_DEVICE and the audio call below passes 0; both find their
    // devices.
    ASSERT_EQ(deviceEnum->CreateClassEnumerator(DeviceCategory::VideoInput, cameras,
                                                CDEF_DEVMON_PNP_DEVICE),
              S_OK);
    QStringList names;
    MonikerRef moniker;
    // Next yields S_OK while monikers remain; any other result ends the loop.
    while (cameras->Next(moniker) == S_OK) {
        std::shared_ptr<PropertyBag> bag;
        ASSERT_EQ(moniker->BindToStorage(bag), S_OK);
        QString name;
        QString path;
        EXPECT_EQ(bag->Read(QStringLiteral("FriendlyName"), name), S_OK);
        EXPECT_EQ(bag->Read(QStringLiteral("DevicePath"), path), S_OK);
        EXPECT_FALSE(path.isEmpty());
        QString other;
        // The bag holds only the name and path here, so a CLSID read must fail; only failure is
        // checked, not which code.
        EXPECT_TRUE(FAILED(bag->Read(QStringLiteral("CLSID"), other)));
        names << name;
    }
    EXPECT_EQ(names, QStringList({"First", "Second"}));

    std::shared_ptr<EnumMoniker> microphones;
    ASSERT_EQ(deviceEnum->CreateClassEnumerator(DeviceCategory::AudioInput, microphones, 0), S_OK);
    ASSERT_EQ(microphones->Next(moniker), S_OK);
    // The single audio entry is used up, so a second Next answers S_FALSE.
    EXPECT_EQ(microphones->Next(moniker), S_FALSE);
    // The environment is shared by the whole process, so the variable is cleared before the next
    // test.
    qunsetenv("LUMETTA_VIRTUAL_DEVICES");
}

// With no devices, CreateClassEnumerator answers S_FALSE and hands back no enumerator, so callers
// must check the result before using it.
TEST_F(DevicesTest, EmptyCategoryAnswersSFalse) {
    std::shared_ptr<SystemDeviceEnum> deviceEnum;
    ASSERT_EQ(CreateSystemDeviceEnum(deviceEnum), S_OK);
    std::shared_ptr<EnumMoniker> cameras;
    EXPECT_EQ(deviceEnum->CreateClassEnumerator(DeviceCategory::VideoInput, cameras, 0), S_FALSE);
    EXPECT_EQ(cameras, nullptr);
}

TEST_F(DevicesTest, FilterOffersOneVideoInfoTypePerSizeInDeviceOrder) {
    // The repeated 640x480 is kept rather than merged, giving three sizes.
    AddVirtualDevice(Camera("Cam", "usb#1", {{640, 480}, {320, 240}, {640, 480}}));
    // front() is the only video device added in this test.
    Moniker moniker(EnumerateDevices(DeviceCategory::VideoInput).front());
    FilterRef filter;
    ASSERT_EQ(moniker.BindToObject(filter), S_OK);
    ASSERT_EQ(filter->EnumPins().size(), 2u);
    EXPECT_EQ(filter->EnumPins()[0]->Category(), PinCategory::Capture);
    // The capture pin comes first and the preview pin second.
    EXPECT_EQ(filter->EnumPins()[1]->Category(), PinCategory::Preview);
    const std::vector<AM_MEDIA_TYPE> types = filter->EnumPins()[0]->EnumMediaTypes();
    // One media type per listed size, in the device's order, duplicates included.
    ASSERT_EQ(types.size(), 3u);
    const int expected[][2] = {{640, 480}, {320, 240}, {640, 480}};
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(types[i].formattype, FormatType::VideoInfo);
        EXPECT_EQ(types[i].video.bmiHeader.biWidth, expected[i][0]);
        EXPECT_EQ(types[i].video.bmiHeader.biHeight, expected[i][1]);
    }
}

TEST_F(DevicesTest, MonikerOfRemovedDeviceNoLongerBinds) {
    AddVirtualDevice(Camera("Cam", "usb#1", {{160, 120}}));
    // The moniker is made while the device exists; binding is tried only after removal.
    Moniker moniker(EnumerateDevices(DeviceCategory::VideoInput).front());
    ASSERT_TRUE(RemoveVirtualDevice(QStringLiteral("usb#1")));
    // Removal is by device path and succeeds once; a second removal of the same path answers
    // false.
    EXPECT_FALSE(RemoveVirtualDevice(QStringLiteral("usb#1")));
    FilterRef filter;
    EXPECT_EQ(moniker.BindToObject(filter), VFW_E_NO_CAPTURE_HARDWARE);
    // A failed bind leaves the filter null.
    EXPECT_EQ(filter, nullptr);
}

// Records the device-change messages a window receives, reading the record
// while the message is being handled, as a window procedure does.
class DeviceWindow : public QObject {
public:
    // The fields are copied out of the message so they stay readable after the handler returns.
    struct Received {
        ui::WPARAM event;
        std::uint32_t deviceType;
        QString path;
    };
    // Appended in the order the messages are handled.
    std::vector<Received> received;

protected:
    bool event(QEvent* e) override {
        // Events other than window messages go to QObject unchanged.
        if (e->type() != ui::MessageEvent::EventType()) {
            return QObject::event(e);
        }
        auto* message = static_cast<ui::MessageEvent*>(e);
        if (message->message == WM_DEVICECHANGE) {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(message->lParam);
            // The static_cast from the header pointer needs DEV_BROADCAST_DEVICEINTERFACE to
            // derive from DEV_BROADCAST_HDR; the interface name is read through it.
            const auto* record = static_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(header);
            received.push_back({message->wParam, header->dbch_devicetype, record->dbcc_name});
        }
        // Every window message counts as handled, WM_DEVICECHANGE or not.
        return true;
    }
};

TEST_F(DevicesTest, ArrivalAndRemovalReachRegisteredWindows) {
    DeviceWindow window;
    auto* other = new DeviceWindow;
    HDEVNOTIFY handle = RegisterDeviceNotification(&window, DeviceCategory::VideoInput);
    // This registration's window is deleted before any device changes, so its handle is kept only
    // to unregister it later.
    HDEVNOTIFY gone = RegisterDeviceNotification(other, DeviceCategory::VideoInput);
    delete other;  // a destroyed window simply gets nothing
    ASSERT_NE(handle, nullptr);

    AddVirtualDevice(Camera("Cam", "usb#vid_5c1f&pid_a200#7", {{160, 120}}));
    // The microphone's arrival is not sent to the video-only window.
    AddVirtualDevice(Microphone("Mic", "pulse#mic"));  // another category: not sent
    RemoveVirtualDevice(QStringLiteral("usb#vid_5c1f&pid_a200#7"));
    // WaitFor pumps events until the arrival and the removal have both been handled.
    ASSERT_TRUE(WaitFor([&] { return window.received.size() >= 2; }));

    EXPECT_EQ(window.received[0].event, DBT_DEVICEARRIVAL);
    EXPECT_EQ(window.received[1].event, DBT_DEVICEREMOVECOMPLETE);
    for (const auto& r : window.received) {
        EXPECT_EQ(r.deviceType, DBT_DEVTYP_DEVICEINTERFACE);
        EXPECT_EQ(r.path, QStringLiteral("usb#vid_5c1f&pid_a200#7"));
    }

    EXPECT_TRUE(UnregisterDeviceNotification(handle));
    // A handle whose window was destroyed still unregisters successfully.
    EXPECT_TRUE(UnregisterDeviceNotification(gone));
    // A handle unregisters only once; the second attempt answers false.
    EXPECT_FALSE(UnregisterDeviceNotification(handle));
    AddVirtualDevice(Camera("Cam", "usb#8", {{160, 120}}));
    // Gives any queued message a chance to arrive; the count must stay at two because this arrival
    // comes after unregistering.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.received.size(), 2u);
}

TEST_F(DevicesTest, RegisteringAWindowAgainKeepsOneRegistration) {
    DeviceWindow window;
    DeviceWindow microphones;
    HDEVNOTIFY first = RegisterDeviceNotification(&window, DeviceCategory::VideoInput);
    // The capture window registers again on every refresh of its device list.
    for (int i = 0; i < 3; ++i) {
        // Registering the same window and category again returns the first handle instead of
        // making a new one.
        EXPECT_EQ(RegisterDeviceNotification(&window, DeviceCategory::VideoInput), first);
    }
    // Another category of the same window, or another window, is another registration.
    HDEVNOTIFY audio = RegisterDeviceNotification(&window, DeviceCategory::AudioInput);
    EXPECT_NE(audio, first);
    HDEVNOTIFY other = RegisterDeviceNotification(&microphones, DeviceCategory::AudioInput);
    EXPECT_NE(other, audio);

    AddVirtualDevice(Camera("Cam", "usb#1", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#1"));
    // Waits on the other window, then processEvents lets this window's queued messages land too.
    ASSERT_TRUE(WaitFor([&] { return microphones.received.size() >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.received.size(), 2u);  // one camera arrival, one microphone arrival
    EXPECT_EQ(window.received[0].path, QStringLiteral("usb#1"));
    EXPECT_EQ(window.received[1].path, QStringLiteral("pulse#1"));

    // One unregistration ends it, however often the window registered.
    EXPECT_TRUE(UnregisterDeviceNotification(first));
    // The video registration is gone after one call, though the window registered four times.
    EXPECT_FALSE(UnregisterDeviceNotification(first));
    AddVirtualDevice(Camera("Cam", "usb#2", {{160, 120}}));
    AddVirtualDevice(Microphone("Mic", "pulse#2"));
    ASSERT_TRUE(WaitFor([&] { return microphones.received.size() >= 2; }));
    QCoreApplication::processEvents();
    // Only the microphone arrival reaches the window, because its audio registration still stands:
    // the total becomes three.
    ASSERT_EQ(window.received.size(), 3u);
    EXPECT_EQ(window.received[2].path, QStringLiteral("pulse#2"));
    EXPECT_TRUE(UnregisterDeviceNotification(audio));
    EXPECT_TRUE(UnregisterDeviceNotification(other));
}

TEST_F(DevicesTest, NewWindowWhereADestroyedOneLivedIsRegisteredAfresh) {
    // A window made where a destroyed one lived has the same address; the
    // destroyed window's registration must not stand in for its own.
    alignas(DeviceWindow) unsigned char storage[sizeof(DeviceWindow)];
    // Placement new puts both windows at the same address in storage.
    auto* destroyed = new (storage) DeviceWindow;
    HDEVNOTIFY old = RegisterDeviceNotification(destroyed, DeviceCategory::VideoInput);
    // The explicit destructor call ends the first window without freeing storage, so the second
    // can be built there.
    destroyed->~DeviceWindow();
    auto* window = new (storage) DeviceWindow;
    HDEVNOTIFY fresh = RegisterDeviceNotification(window, DeviceCategory::VideoInput);
    EXPECT_NE(fresh, nullptr);
    // A new handle shows that registration goes by window identity, not address alone.
    EXPECT_NE(fresh, old);

    AddVirtualDevice(Camera("Cam", "usb#1", {{160, 120}}));
    // Exactly one message arrives: this window's own registration delivers it once.
    EXPECT_TRUE(WaitFor([&] { return window->received.size() == 1; }));
    EXPECT_TRUE(UnregisterDeviceNotification(fresh));
    window->~DeviceWindow();  // the storage goes with this function
}

}  // namespace
