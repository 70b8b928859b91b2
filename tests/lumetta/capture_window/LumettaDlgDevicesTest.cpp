// Cameras plugged in and pulled out while the capture window previews,
// records, counts down or takes a burst: what the window does and logs.

#include <QThread>
#include <QTimer>

#include "RecordingFixture.h"

namespace capture_window_test {
namespace {

using dshow::AddVirtualDevice;
using dshow::RemoveVirtualDevice;
using testing_support::Camera;

// Channel name passed to LogOf; the handler's log lines are filtered by this method name.
const QString kHandler = QStringLiteral("CLumettaDlg::OnReceiveDeviceChangeNotification");
// Two distinct device paths, used to add and later remove each virtual camera on its own.
const QString kFirstPath = QStringLiteral("usb#vid_1234&pid_0001#1");
const QString kSecondPath = QStringLiteral("usb#vid_1234&pid_0002#1");

// The exact lines expected for one camera arrival, compared verbatim, so they must match the
// handler's text character for character.
const QStringList kArrivalLog = {"befor GetVideoCaptureDevices(strArr);",
                                 "OnReceiveDeviceChangeNotification entered",
                                 "DBT_DEVICEARRIVAL entered",
                                 "DBT_DEVTYP_DEVICEINTERFACE entered",
                                 "switch( pHeader->dbch_devicetype ) closed",
                                 "DBT_DEVICEARRIVAL closed",
                                 "OnReceiveDeviceChangeNotification closed"};
// The removal sequence differs from arrival: it has no switch line and closes the interface entry
// rather than the removal entry.
const QStringList kRemovalLog = {
    "befor GetVideoCaptureDevices(strArr);", "OnReceiveDeviceChangeNotification entered",
    "DBT_DEVICEREMOVECOMPLETE entered",      "DBT_DEVTYP_DEVICEINTERFACE entered",
    "DBT_DEVTYP_DEVICEINTERFACE closed",     "OnReceiveDeviceChangeNotification closed"};

class DeviceChanges : public RecordingTest {
protected:
    // Opens the window with these cameras (the first stored as the user's).
    void OpenWith(const std::vector<std::pair<QString, QString>>& cameras) {
        // Every camera offers only 320x240, and a microphone is always added so non-camera devices
        // are present too.
        for (const auto& [name, path] : cameras) {
            AddVirtualDevice(Camera(name, path, {{320, 240}}));
        }
        AddVirtualDevice(testing_support::Microphone("Desk Mic", "virtual#mic"));
        InstallData({{kCurrentDeviceSection, "Webcam_Name",
                      cameras.empty() ? QString() : cameras.front().first}});
        Open();
    }

    // Counts the handler's closing lines so far; callers read it before acting and then wait for
    // one more.
    int Notifications() const {
        return static_cast<int>(LogOf(kHandler).count("OnReceiveDeviceChangeNotification closed"));
    }
    // Waits until the window has handled this many notifications in all.
    bool WaitForNotifications(int count) {
        // Returns WaitFor's result, so callers can ASSERT that the notification arrived.
        return WaitFor([&] { return Notifications() >= count; });
    }
    // Counts successful preview starts, which lets tests prove that a change did not restart the
    // preview.
    int PreviewStarts() const {
        return static_cast<int>(
            LogOf("CLumettaDlg::StartStreaming").count("Preview True of start Streaming"));
    }
    // With no camera the list is not empty but holds the single entry "No camera found", as the
    // tests expect.
    QStringList ListedDevices() const {
        QStringList names;
        for (int i = 0; i < m_window->DeviceList()->GetCount(); ++i) {
            names << m_window->DeviceList()->GetItemText(i);
        }
        return names;
    }
};

TEST_F(DeviceChanges, PullingTheCameraWhileRecordingStopsWithoutAReviewAndKeepsTheFile) {
    struct Case {
        const char* name;
        bool otherCamera;
        QStringList listed;  // afterwards
    } cases[] = {
        {"another camera remains", true, {"Other Cam"}},
        {"the last camera", false, {"No camera found"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one test, so devices, window, modals and the video folder are reset
        // first; otherwise the expected _0000 name would not hold.
        dshow::ResetVirtualDevices();
        m_window.reset();
        m_modals.clear();
        QDir(VideoFolder()).removeRecursively();
        std::vector<std::pair<QString, QString>> cameras = {{"Desk Cam", kFirstPath}};
        if (c.otherCamera) {
            cameras.push_back({"Other Cam", kSecondPath});
        }
        OpenWith(cameras);
        Click(CLumettaDlg::IDC_RECORD);
        ASSERT_TRUE(m_window->IsRecording());
        // The seconds actually recorded are kept to check the saved file's length later.
        const double seconds = RecordFor(1.5);
        // Taken before the removal, so the wait below is for this removal's notification and not
        // an earlier one.
        const int before = Notifications();
        RemoveVirtualDevice(kFirstPath);
        ASSERT_TRUE(WaitForNotifications(before + 1));

        ExpectNotRecording();
        EXPECT_TRUE(m_modals.empty());
        EXPECT_EQ(ListedDevices(), c.listed);
        if (c.otherCamera) {
            EXPECT_TRUE(WaitForPreview());
            EXPECT_TRUE(m_window->IsPreviewOn());
            EXPECT_EQ(m_window->Engine().DeviceName(), QStringLiteral("Other Cam"));
        } else {
            EXPECT_FALSE(m_window->IsPreviewOn());
            // With no camera left, only the closing and minimizing controls stay enabled.
            EXPECT_EQ(EnabledControls(),
                      (std::vector<int>{CLumettaDlg::IDC_CLOSE, CLumettaDlg::IDC_MINIMIZE_BOX,
                                        CLumettaDlg::IDC_CLOSE_BOX}));
        }
        // What was recorded until the camera went is a whole file.
        const QString file = VideoFolder() + "/OrlaWebcamVideo_0000.avi";
        EXPECT_EQ(m_window->RecordFile(), file);
        // Without a review, the file still ends up as a whole, playable recording of about the
        // recorded length.
        ExpectPlayable(file, seconds, true);
    }
}

TEST_F(DeviceChanges, PullingTheCameraDuringTheCountdownTakesNoPicture) {
    for (bool otherCamera : {true, false}) {
        SCOPED_TRACE(otherCamera ? "another camera remains" : "the last camera");
        dshow::ResetVirtualDevices();
        m_window.reset();
        m_modals.clear();
        std::vector<std::pair<QString, QString>> cameras = {{"Desk Cam", kFirstPath}};
        if (otherCamera) {
            cameras.push_back({"Other Cam", kSecondPath});
        }
        // Slows the countdown ticks, and is set before the window opens.
        m_countdownTickMs = 300;
        OpenWith(cameras);
        // Pulled once the countdown runs; it still ends by itself.
        QTimer::singleShot(0, [&] { RemoveVirtualDevice(kFirstPath); });
        Click(CLumettaDlg::IDC_SNAP);
        ASSERT_EQ(m_modals.size(), 1u);
        EXPECT_EQ(m_modals[0].kind, QStringLiteral("countdown"));
        // The countdown still closes by itself, but no picture is written once its camera is gone.
        EXPECT_FALSE(QFileInfo::exists(PhotoFolder() + "/OrlaWebcamPicture_0000.jpg"));
        if (otherCamera) {
            EXPECT_TRUE(WaitForPreview());
            EXPECT_EQ(m_window->Engine().DeviceName(), QStringLiteral("Other Cam"));
        } else {
            EXPECT_TRUE(WaitFor([&] { return ListedDevices() == QStringList{"No camera found"}; }));
        }
    }
}

TEST_F(DeviceChanges, PullingTheCameraDuringABurstReviewsThePicturesTakenSoFar) {
    OpenWith({{"Desk Cam", kFirstPath}, {"Other Cam", kSecondPath}});
    SetSetting(kBurstSection, "BurstImage_Count", "5");
    SetSetting(kBurstSection, "Burst_Delay", "1");
    m_window->m_playShutter = [](const QString&) {};
    // A frame must have arrived first, or the burst would have nothing to take.
    ASSERT_TRUE(WaitFor([this] { return m_window->Engine().Grabber().grabber->FramesSeen() > 0; }));
    // Atomic because the wait hook can be called from a thread other than the test body.
    std::atomic<int> waits{0};
    // The camera goes during the second wait; the burst sees it before its
    // third picture.
    m_window->m_burstWait = [&](int) {
        if (++waits == 2) {
            RemoveVirtualDevice(kFirstPath);
            // Blocks the second wait for up to 6000 × 10 ms while the burst still runs, so the
            // burst notices the removal before its third picture, and stops early once the burst
            // ends.
            for (int i = 0; i < 6000 && m_window->IsBurstRunning(); ++i) {
                QThread::msleep(10);
            }
        }
    };
    Click(CLumettaDlg::IDC_BURST);
    ASSERT_TRUE(WaitFor([&] { return m_modals.size() == 2u; }));
    EXPECT_EQ(m_modals[1].kind, QStringLiteral("review"));
    // Only the two pictures taken before the second wait are reviewed.
    EXPECT_EQ(m_modals[1].files, QStringList({PhotoFolder() + "/OrlaWebcamPicture_0000.jpg",
                                              PhotoFolder() + "/OrlaWebcamPicture_0001.jpg"}));
    EXPECT_TRUE(WaitForPreview());
    EXPECT_EQ(m_window->Engine().DeviceName(), QStringLiteral("Other Cam"));
}

// Cameras that are not in use come and go without touching the preview;
// the first camera to come starts it, and the last to go ends it.
TEST_F(DeviceChanges, TheDeviceListFollowsTheCamerasAndThePreviewOnlyWhereItMust) {
    OpenWith({});
    ASSERT_EQ(ListedDevices(), QStringList{"No camera found"});

    // The first camera: the list shows it and the preview starts once the
    // deferred start has come.
    AddVirtualDevice(Camera("Desk Cam", kFirstPath, {{320, 240}}));
    ASSERT_TRUE(WaitForNotifications(1));
    EXPECT_EQ(ListedDevices(), QStringList{"Desk Cam"});
    // The preview start is deferred through this timer rather than done inside the notification.
    EXPECT_TRUE(m_window->HasTimer(CLumettaDlg::kPreviewTimer));
    ASSERT_TRUE(WaitForPreview());
    EXPECT_TRUE(m_window->IsPreviewOn());
    EXPECT_EQ(PreviewStarts(), 1);
    // Saved to show later that removing an unused camera keeps the same graph rather than
    // rebuilding it.
    const auto graph = m_window->Engine().Graph();

    // A second camera: listed, the stored one keeps its running preview.
    AddVirtualDevice(Camera("Other Cam", kSecondPath, {{320, 240}}));
    ASSERT_TRUE(WaitForNotifications(2));
    EXPECT_EQ(ListedDevices(), QStringList({"Desk Cam", "Other Cam"}));
    EXPECT_EQ(m_window->DeviceListText(), QStringLiteral("Desk Cam"));
    // An unused camera arriving arms no deferred start.
    EXPECT_FALSE(m_window->HasTimer(CLumettaDlg::kPreviewTimer));
    EXPECT_EQ(EnabledControls().size(), 8u);
    const int painted = FramesPainted();
    // Frames keep being painted, so the running preview was not interrupted.
    EXPECT_TRUE(WaitFor([&] { return FramesPainted() > painted + 2; }));

    // That camera pulled out again: the same.
    RemoveVirtualDevice(kSecondPath);
    ASSERT_TRUE(WaitForNotifications(3));
    EXPECT_EQ(ListedDevices(), QStringList{"Desk Cam"});
    // Same graph and still one start: the preview on the stored camera was left alone.
    EXPECT_EQ(m_window->Engine().Graph(), graph);
    EXPECT_EQ(PreviewStarts(), 1);
    EXPECT_TRUE(m_window->IsPreviewOn());

    // A microphone is no camera: nothing changes.
    AddVirtualDevice(testing_support::Microphone("Other Mic", "virtual#mic2"));

    // The last camera pulled out: no camera, only closing reacts.
    RemoveVirtualDevice(kFirstPath);
    ASSERT_TRUE(WaitForNotifications(4));
    EXPECT_EQ(ListedDevices(), QStringList{"No camera found"});
    EXPECT_FALSE(m_window->IsPreviewOn());
    // Once the last camera goes, only the closing and minimizing controls react.
    EXPECT_EQ(EnabledControls(),
              (std::vector<int>{CLumettaDlg::IDC_CLOSE, CLumettaDlg::IDC_MINIMIZE_BOX,
                                CLumettaDlg::IDC_CLOSE_BOX}));
    EXPECT_EQ(PreviewStarts(), 1);
}

TEST_F(DeviceChanges, TheStoredCameraPluggedInTakesThePreviewOver) {
    OpenWith({{"Other Cam", kSecondPath}});
    // The stored choice is changed to a camera that is not plugged in yet.
    SetSetting(kCurrentDeviceSection, "Webcam_Name", "Desk Cam");
    AddVirtualDevice(Camera("Desk Cam", kFirstPath, {{320, 240}}));
    ASSERT_TRUE(WaitForNotifications(1));
    // Plugging in the stored camera moves the selection to it from the camera that was previewing.
    EXPECT_EQ(m_window->DeviceListText(), QStringLiteral("Desk Cam"));
    ASSERT_TRUE(WaitForPreview());
    EXPECT_EQ(m_window->Engine().DeviceName(), QStringLiteral("Desk Cam"));
}

// Every notification is traced, in this order, whatever it brings.
TEST_F(DeviceChanges, EveryNotificationIsLoggedInItsOrder) {
    OpenWith({{"Desk Cam", kFirstPath}});
    struct Case {
        const char* name;
        std::function<void()> act;
        QStringList logged;
    } cases[] = {
        {"arrival",
         [] {
             AddVirtualDevice(Camera("Other Cam", kSecondPath, {{320, 240}}));
         },
         kArrivalLog},
        {"removal", [] { RemoveVirtualDevice(kSecondPath); }, kRemovalLog},
        {"another event",
         [&] { ui::SendMessage(m_window.get(), dshow::WM_DEVICECHANGE, 0x0007, 0); },
         {"befor GetVideoCaptureDevices(strArr);", "OnReceiveDeviceChangeNotification entered",
          "OnReceiveDeviceChangeNotification closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Snapshot of the log so far, so only the lines this case adds are compared.
        const QStringList before = LogOf(kHandler);
        c.act();
        // Three lines is the shortest expected sequence. The second wait ensures the whole
        // sequence, ending in the closing line, is logged before comparing.
        ASSERT_TRUE(WaitFor([&] { return LogOf(kHandler).size() >= before.size() + 3; }));
        ASSERT_TRUE(WaitFor([&] {
            return LogOf(kHandler).last() ==
                   QStringLiteral("OnReceiveDeviceChangeNotification closed");
        }));
        EXPECT_EQ(LogOf(kHandler).mid(before.size()), c.logged);
    }
}

}  // namespace
}  // namespace capture_window_test
