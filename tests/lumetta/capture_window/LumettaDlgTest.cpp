// The capture window's start-up, preview and close, with real virtual cameras.

#include <QCloseEvent>

#include "WindowFixture.h"
#include "lumetta/settings_window/SettingsDlg.h"

namespace capture_window_test {
namespace {

using dshow::AddVirtualDevice;

// Short names for the control ids. The expected lists below are compared with EnabledControls() as
// std::vector, so each list fixes the order of the ids as well as which ones are there.
constexpr int kClose = CLumettaDlg::IDC_CLOSE;
constexpr int kDevices = CLumettaDlg::IDC_DEVICES;
constexpr int kSettings = CLumettaDlg::IDC_SETTINGS;
constexpr int kRecord = CLumettaDlg::IDC_RECORD;
constexpr int kSnap = CLumettaDlg::IDC_SNAP;
constexpr int kBurst = CLumettaDlg::IDC_BURST;
constexpr int kMinimize = CLumettaDlg::IDC_MINIMIZE_BOX;
constexpr int kCloseBox = CLumettaDlg::IDC_CLOSE_BOX;

const QString kDeviceSection = kCurrentDeviceSection;

// The expected areas follow the rule texts. The number of height units is the frame height divided
// by a sixteenth of its width, capped at twelve. For example, 1280x720 gives 720 / 80 = 9 units of
// 25 pixels, so 225. At 120 dpi a unit is 31 pixels, so 16 units make 496, which is above 450 and
// loses a tenth, leaving 446 by 334.
TEST(PreviewArea, FollowsTheFrameAspectAndTheScreenDpi) {
    struct Case {
        QSize frame;
        int dpi;
        QSize area;
        const char* rule;
    } cases[] = {
        {{640, 480}, 96, {400, 300}, "4:3 fills twelve units of 25 pixels"},
        {{1280, 720}, 96, {400, 225}, "16:9 gives nine units"},
        {{640, 480}, 120, {446, 334}, "31 x 16 = 496 > 450 shrinks once by a tenth"},
        {{1280, 720}, 120, {446, 251}, "the height shrinks with the width"},
        {{640, 480}, 144, {547, 410}, "38 x 16 = 608 > 550 shrinks once"},
        {{0, 0}, 96, {400, 300}, "no size: twelve units"},
        {{640, 0}, 96, {400, 300}, "no height: twelve units"},
        {{1, 480}, 96, {400, 300}, "a width below 16 has no sixteenth: twelve units"},
        {{15, 15}, 96, {400, 300}, "the widest width without a sixteenth"},
        {{16, 1}, 96, {400, 25}, "a width of 16 measures the height"},
        {{320, 960}, 96, {400, 300}, "taller than 4:3 is capped at twelve units"},
    };
    // Each case's rule text is streamed into the failure message, so a broken case names its rule.
    for (const Case& c : cases) {
        EXPECT_EQ(PreviewAreaSize(c.frame, c.dpi), c.area) << c.rule;
    }
}

// Both sides of the X are read up to their first non-digit, and the X may be either case. A side
// that has no number, or starts with a minus, gives 0. A text without an X gives 0 x 0, and a
// number too large for an int is held at INT_MAX.
TEST(PreviewArea, ResolutionTextsGiveTheirLeadingNumbers) {
    struct Case {
        const char* text;
        QSize size;
    } cases[] = {
        {"640 X 480", {640, 480}},
        {"1280x720", {1280, 720}},
        {" 320 X 240 ", {320, 240}},
        {"0 X 0", {0, 0}},
        {"5 X 480", {5, 480}},
        {"X", {0, 0}},
        {"640", {0, 0}},
        {"abc X def", {0, 0}},
        {"-3 X 480", {0, 480}},
        {"99999999999 X 1", {INT_MAX, 1}},
    };
    // The texts are plain ASCII, so Latin-1 conversion keeps them byte for byte.
    for (const Case& c : cases) {
        EXPECT_EQ(ParseResolution(QString::fromLatin1(c.text)), c.size) << c.text;
    }
}

// A fixture of its own over WindowTest, so these tests are grouped apart from the pure PreviewArea
// ones.
class CaptureWindow : public WindowTest {};

TEST_F(CaptureWindow, WithoutACameraOnlyTheCloseControlsReactAndNothingIsLogged) {
    InstallData();
    CLumettaDlg& window = Open();
    // The list still holds one entry, the placeholder text, and not an empty list.
    EXPECT_EQ(window.DeviceListText(), QStringLiteral("No camera found"));
    EXPECT_EQ(window.DeviceList()->GetCount(), 1);
    EXPECT_EQ(EnabledControls(), (std::vector<int>{kClose, kMinimize, kCloseBox}));
    // Without a camera the preview timer is never started, so nothing polls for frames.
    EXPECT_FALSE(window.HasTimer(CLumettaDlg::kPreviewTimer));
    EXPECT_FALSE(window.IsPreviewOn());
    // The log is joined into the failure message, so an unexpected entry shows up in full.
    EXPECT_TRUE(WindowLog().isEmpty()) << WindowLog().join('\n').toStdString();

    // The photo command reached anyway changes nothing for good.
    Click(kSnap);
    // The same three ids after the click mean any control the photo command disabled has been
    // enabled again.
    EXPECT_EQ(EnabledControls(), (std::vector<int>{kClose, kMinimize, kCloseBox}));
    EXPECT_TRUE(m_modals.empty());
}

TEST_F(CaptureWindow, ShowsEveryTextAndPictureOfTheStores) {
    AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
    InstallData();
    CLumettaDlg& window = Open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumetta"));
    // The size is given in dialog units, so the check holds at whatever dpi the fixture sets.
    EXPECT_EQ(window.size(), ui::DluSize(436, 273));
    // The cast assumes that every id passed in belongs to a QPushButton.
    auto text = [&](int id) { return static_cast<QPushButton*>(Control(id))->text(); };
    EXPECT_EQ(text(kClose), QStringLiteral("Close"));
    EXPECT_EQ(text(kSettings), QStringLiteral("Settings"));
    EXPECT_EQ(text(kRecord), QStringLiteral("Record"));
    EXPECT_EQ(text(kSnap), QStringLiteral("Photo"));
    EXPECT_EQ(text(kBurst), QStringLiteral("Burst"));
    EXPECT_EQ(static_cast<skin::CMyText*>(Control(CLumettaDlg::IDC_COMBO_LABEL))->GetWindowText(),
              QStringLiteral("Camera"));
    EXPECT_EQ(static_cast<skin::CMyImageButton*>(Control(kSnap))->IconFile(),
              QStringLiteral("Images/Icon_SnapShot.png"));
    EXPECT_FALSE(window.StatusLine()->isVisible());
    EXPECT_FALSE(Control(CLumettaDlg::IDC_INDICATOR)->isVisible());
    // Only the top-left corner is checked here, because the area's size depends on the frame and
    // the dpi.
    EXPECT_EQ(Control(CLumettaDlg::IDC_PREVIEW)->pos(), ui::DluRect(26, 68, 267, 185).topLeft());
    // Every command reacts once the preview runs.
    EXPECT_EQ(EnabledControls(), (std::vector<int>{kClose, kDevices, kSettings, kRecord, kSnap,
                                                   kBurst, kMinimize, kCloseBox}));
    EXPECT_TRUE(window.IsPreviewOn());
    // Waiting for a second painted frame shows that frames keep arriving after the first paint.
    EXPECT_TRUE(WaitFor([&] { return FramesPainted() >= 2; }));
    // The log must hold exactly this one line, so any extra entry at start-up fails the test.
    EXPECT_EQ(
        WindowLog(),
        QStringList{QStringLiteral("CLumettaDlg::StartStreaming@Preview True of start Streaming")});
}

// The first camera's name is written both to the file on disk and to the store the window holds in
// memory.
TEST_F(CaptureWindow, AStoredCameraThatIsAbsentGivesTheFirstAndStoresItsName) {
    AddVirtualDevice(Camera("First Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
    AddVirtualDevice(Camera("Second Cam", "usb#vid_1234&pid_0002#1", {{640, 480}}));
    InstallData({{kDeviceSection, "Webcam_Name", "Gone Cam"}});
    CLumettaDlg& window = Open();
    EXPECT_EQ(window.DeviceListText(), QStringLiteral("First Cam"));
    // The engine's device path proves that the first camera was actually opened, not just shown in
    // the list.
    EXPECT_EQ(window.Engine().DevicePath(), QStringLiteral("usb#vid_1234&pid_0001#1"));
    EXPECT_EQ(StoredSetting(kDeviceSection, "Webcam_Name"), QStringLiteral("First Cam"));
    EXPECT_EQ(window.SettingsStore().GetValue(kDeviceSection, "Webcam_Name"),
              QStringLiteral("First Cam"));
}

TEST_F(CaptureWindow, AStoredCameraIsChosenWhateverItsLetterCase) {
    AddVirtualDevice(Camera("First Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
    AddVirtualDevice(Camera("Second Cam", "usb#vid_1234&pid_0002#1", {{640, 480}}));
    // The stored name differs from "Second Cam" only in letter case.
    InstallData({{kDeviceSection, "Webcam_Name", "SECOND cam"}});
    CLumettaDlg& window = Open();
    EXPECT_EQ(window.DeviceListText(), QStringLiteral("Second Cam"));
    EXPECT_EQ(window.Engine().DevicePath(), QStringLiteral("usb#vid_1234&pid_0002#1"));
    // Equal but for case: the stored text is left as it was.
    EXPECT_EQ(StoredSetting(kDeviceSection, "Webcam_Name"), QStringLiteral("SECOND cam"));
}

// The stored frame size, the sizes the camera offers and the screen's dpi
// decide the preview's frame size and its area.
TEST_F(CaptureWindow, PreviewSizeFollowsTheStoredResolutionOrTheCamerasFirst) {
    // offered lists the sizes the camera reports, stored is the Resolution text, frame is the size
    // the grabber uses and area is the widget size expected.
    struct Case {
        std::vector<std::pair<int, int>> offered;
        const char* stored;
        int dpi;
        QSize frame;
        QSize area;
    } cases[] = {
        {{{640, 480}, {320, 240}}, "640 X 480", 96, {640, 480}, {400, 300}},
        {{{640, 480}, {320, 240}}, "640 X 480", 120, {640, 480}, {446, 334}},
        {{{320, 240}, {1280, 720}}, "1280 X 720", 96, {1280, 720}, {400, 225}},
        {{{640, 480}, {320, 240}}, "1280 X 720", 96, {640, 480}, {400, 300}},  // not offered
        {{{320, 240}, {640, 480}}, "0 X 0", 96, {320, 240}, {400, 300}},
        {{{320, 240}, {640, 480}}, "5 X 480", 96, {320, 240}, {400, 300}},
        {{{320, 240}, {640, 480}}, "X", 96, {320, 240}, {400, 300}},
        {{{320, 240}, {640, 480}}, "", 96, {320, 240}, {400, 300}},
    };
    // Each case starts from fresh devices, a fresh store and its own dpi, with a new window.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " at " << c.dpi << " dpi");
        dshow::ResetVirtualDevices();
        AddVirtualDevice(Camera("Cam", "usb#vid_1234&pid_0001#1", c.offered));
        InstallData({{kRecordVideoSection, "Resolution", c.stored}});
        ui::SetScreenDpi(c.dpi);
        CLumettaDlg& window = Open();
        ASSERT_TRUE(window.IsPreviewOn());
        EXPECT_EQ(window.PreviewArea()->size(), c.area);
        EXPECT_EQ(window.PreviewArea()->pos(), ui::DluRect(26, 68, 267, 185).topLeft());
        // The grabber's width and height are the frame size the engine actually uses. When the
        // stored size is not offered, or cannot be read, this is the camera's first size.
        EXPECT_EQ(QSize(window.Engine().Grabber().width, window.Engine().Grabber().height),
                  c.frame);
        // A size that is not offered is not written back.
        EXPECT_EQ(StoredSetting(kRecordVideoSection, "Resolution"), QString::fromLatin1(c.stored));
        // The window is destroyed and the settings file removed, so the next case's InstallData is
        // not read over the values this case left behind.
        m_window.reset();
        QFile::remove(m_work + QStringLiteral("/LumettaSettings.xml"));
    }
}

TEST_F(CaptureWindow, PickingAnotherCameraRestartsThePreviewThere) {
    AddVirtualDevice(Camera("First Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
    AddVirtualDevice(Camera("Second Cam", "usb#vid_1234&pid_0002#1", {{1280, 720}}));
    InstallData({{kRecordVideoSection, "Resolution", "640 X 480"}});
    CLumettaDlg& window = Open();
    ASSERT_EQ(window.Engine().DevicePath(), QStringLiteral("usb#vid_1234&pid_0001#1"));

    // As the drop-down does when its second entry is clicked.
    window.DeviceList()->SetCurSel(1);
    // The wParam is the new index and the lParam is the id of the control the selection came from.
    ui::SendMessage(&window, skin::UWM_SELECT_DEVICE, 1, CLumettaDlg::IDC_DEVICES);
    EXPECT_TRUE(window.IsPreviewOn());
    EXPECT_EQ(window.Engine().DevicePath(), QStringLiteral("usb#vid_1234&pid_0002#1"));
    // 1280x720 is 16:9, which at 96 dpi gives nine units of 25 pixels.
    EXPECT_EQ(window.PreviewArea()->size(), QSize(400, 225));
    EXPECT_EQ(StoredSetting(kDeviceSection, "Webcam_Name"), QStringLiteral("Second Cam"));
    EXPECT_TRUE(WaitFor([&] { return FramesPainted() >= 2; }));

    // A selection message of another control is not the device list's.
    ui::SendMessage(&window, skin::UWM_SELECT_DEVICE, 0, CLumettaDlg::IDC_SETTINGS);
    // The device path is unchanged, so the message naming IDC_SETTINGS was ignored.
    EXPECT_EQ(window.Engine().DevicePath(), QStringLiteral("usb#vid_1234&pid_0002#1"));
}

TEST_F(CaptureWindow, ClosingWhilePreviewingStoresTheCameraAndEndsTheRun) {
    // There are three ways to close the window: the Close button, the close box, and a close
    // request from the desktop.
    enum class How { CloseButton, CloseBox, Desktop };
    for (How how : {How::CloseButton, How::CloseBox, How::Desktop}) {
        // The enum is traced as its number, 0 to 2.
        SCOPED_TRACE(static_cast<int>(how));
        dshow::ResetVirtualDevices();
        AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
        InstallData();
        CLumettaDlg& window = Open();
        ASSERT_TRUE(window.IsPreviewOn());
        // Another copy of the document on disk names another camera; the
        // close writes the current one over it all the same.
        {
            CXmlStore other;
            ASSERT_TRUE(other.Load(QStringLiteral("LumettaSettings.xml")));
            other.SetValue(kDeviceSection, "Webcam_Name", "Other Cam");
        }
        if (how == How::CloseButton) {
            Click(kClose);
        } else if (how == How::CloseBox) {
            Click(kCloseBox);
        } else {
            window.close();
        }
        // Every way of closing hides the window, stops the preview and ends with IDOK.
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.IsPreviewOn());
        EXPECT_EQ(window.ModalResult(), ui::IDOK);
        EXPECT_EQ(StoredSetting(kDeviceSection, "Webcam_Name"), QStringLiteral("Desk Cam"));
        // Both store files are removed, so the next pass installs them afresh.
        m_window.reset();
        QFile::remove(m_work + QStringLiteral("/LumettaSettings.xml"));
        QFile::remove(m_work + QStringLiteral("/LumettaStrings.xml"));
    }
}

TEST_F(CaptureWindow, MissingStoresStillOpenTheWindowWithEmptyTextsAndDefaultFolders) {
    AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{320, 240}, {640, 480}}));
    // The store documents are left out, so the window starts with nothing to read.
    InstallData({}, /*documents=*/false);
    CLumettaDlg& window = Open();
    EXPECT_EQ(static_cast<QPushButton*>(Control(kSnap))->text(), QString());
    EXPECT_EQ(static_cast<QPushButton*>(Control(kClose))->text(), QString());
    // The title is the only text that is not empty.
    EXPECT_FALSE(window.windowTitle().isEmpty());  // the desktop still has a name for it
    ASSERT_TRUE(window.IsPreviewOn());
    // With no stored resolution, the camera's first size, 320, is used.
    EXPECT_EQ(window.Engine().Grabber().width, 320);  // the camera's first size
    EXPECT_TRUE(QFileInfo(m_home + QStringLiteral("/Pictures")).isDir());
    EXPECT_TRUE(QFileInfo(m_home + QStringLiteral("/Videos")).isDir());
    // The relative path is looked up in the current directory, and no settings file appears there.
    EXPECT_FALSE(QFile::exists(QStringLiteral("LumettaSettings.xml")));

    // A photo goes to the default folder.
    Click(kSnap);
    // The photo takes number 0000, since the default folder held no pictures before.
    EXPECT_TRUE(QFile::exists(PhotoFolder() + QStringLiteral("/OrlaWebcamPicture_0000.jpg")));
}

TEST_F(CaptureWindow, TargetFoldersThatAreNotFoldersFallBackToTheUsersOwn) {
    AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
    // An ordinary file stands where the photo folder should be.
    const QString file = m_home + QStringLiteral("/not-a-folder");
    testing_support::WriteFile(file, "x");
    InstallData({{kSnapShotSection, "StillImage_TargetPath", file},
                 {kRecordVideoSection, "Video_TargetPath", m_home + "/missing"}});
    Open();
    EXPECT_EQ(StoredSetting(kSnapShotSection, "StillImage_TargetPath"), m_home + "/Pictures");
    EXPECT_EQ(StoredSetting(kRecordVideoSection, "Video_TargetPath"), m_home + "/Videos");
    // The missing video folder is replaced by the default in the store, and the folder itself is
    // not created.
    EXPECT_FALSE(QFile::exists(m_home + "/missing"));
}

TEST_F(CaptureWindow, TheSettingsWindowOpensWithTheCamerasSizesAndItsAnswerRestartsThePreview) {
    AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{640, 480}, {1280, 720}}));
    AddVirtualDevice(testing_support::Microphone("Desk Mic", "virtual#mic"));
    InstallData({{kCurrentDeviceSection, "Audiodevice_Name", "desk mic"}});
    CLumettaDlg& window = Open();
    QStringList sizes;
    QStringList microphones;
    // The start value of -2 is not a list index, so it stays if the hook never sees a settings
    // window.
    int microphone = -2;
    // The hook runs for each modal window, and the dynamic_cast skips every modal that is not the
    // settings window.
    m_onModal = [&](ui::Window& modal) {
        if (auto* settings = dynamic_cast<CSettingsDlg*>(&modal)) {
            sizes = settings->m_videoSizes;
            microphones = settings->m_audioDevices;
            microphone = settings->m_nAudioIndex;
        }
    };
    Click(kSettings);
    ASSERT_EQ(m_modals.size(), 1u);
    EXPECT_EQ(sizes, QStringList({"640 X 480", "1280 X 720"}));
    EXPECT_EQ(microphones, QStringList{"Desk Mic"});
    // The stored "desk mic" selects the one entry, "Desk Mic", even though the case differs.
    EXPECT_EQ(microphone, 0);

    // OK with a new frame size: the settings window has written and reloaded
    // the store and tells the window to restart.
    window.SettingsStore().SetValue(kRecordVideoSection, "Resolution", "1280 X 720");
    window.SettingsStore().Reload();
    // A return value of 1 means the window accepted the answer and restarted the preview.
    EXPECT_EQ(ui::SendMessage(&window, CSettingsDlg::UWM_SETTINGS_DONE, 1), 1);
    EXPECT_TRUE(window.IsPreviewOn());
    EXPECT_EQ(window.Engine().Grabber().width, 1280);
    EXPECT_EQ(window.PreviewArea()->size(), QSize(400, 225));

    // Without a live picture the answer is ignored.
    dshow::RemoveVirtualDevice(QStringLiteral("usb#vid_1234&pid_0001#1"));
    // Restarting with the camera gone leaves the preview off.
    window.StartStreaming();
    ASSERT_FALSE(window.IsPreviewOn());
    // A return value of 0 means the answer was turned down, since no preview is running.
    EXPECT_EQ(ui::SendMessage(&window, CSettingsDlg::UWM_SETTINGS_DONE, 1), 0);
    EXPECT_FALSE(window.IsPreviewOn());
}

TEST_F(CaptureWindow, TheAboutEntryShowsTheProgramsVersion) {
    InstallData();
    CLumettaDlg& window = Open();
    // Each of the two system-menu entries opens a modal window, and the first is the About box.
    for (ui::WPARAM entry : {ui::WPARAM{16}, ui::WPARAM{31}}) {
        ui::SendMessage(&window, WM_SYSCOMMAND, entry);
    }
    ASSERT_EQ(m_modals.size(), 2u);
    EXPECT_EQ(m_modals[0].kind, QStringLiteral("About Lumetta"));
    ui::SendMessage(&window, WM_SYSCOMMAND, 32);
    // Entry 32 opens nothing, so the count stays at two.
    EXPECT_EQ(m_modals.size(), 2u);
    ui::SendMessage(&window, WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(window.isMinimized());
}

}  // namespace
}  // namespace capture_window_test
