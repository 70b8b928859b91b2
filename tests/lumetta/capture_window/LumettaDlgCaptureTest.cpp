// Photos and bursts from the capture window, end to end in the process: the
// countdown, the shutter sound, the numbered files from a real virtual
// camera, the review, and the commands afterwards.

#include <QDirIterator>
#include <mutex>

#include "WindowFixture.h"
#include "lumetta/capture_window/BurstWorker.h"
#include "platform/dshow/Sound.h"

namespace capture_window_test {
namespace {

using dshow::AddVirtualDevice;

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Collects the burst's progress lines as the window shows them: each progress
// message is handled here, then the status line is read.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(CLumettaDlg& window) : m_window(window) {
        window.installEventFilter(this);
    }
    QStringList lines;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (target == &m_window && event->type() == ui::MessageEvent::EventType() &&
            static_cast<ui::MessageEvent*>(event)->message == UWM_BURST_PROGRESS) {
            static_cast<QObject&>(m_window).event(event);
            lines << m_window.StatusLine()->GetWindowText();
            return true;
        }
        return false;
    }

private:
    CLumettaDlg& m_window;
};

class Photos : public WindowTest {
protected:
    void OpenWithCamera(const std::vector<std::tuple<QString, QString, QString>>& changes = {}) {
        AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
        InstallData(changes);
        Open();
        ASSERT_TRUE(m_window->IsPreviewOn());
        // Nothing is taken before the camera has delivered a frame.
        ASSERT_TRUE(
            WaitFor([this] { return m_window->Engine().Grabber().grabber->FramesSeen() > 0; }));
    }

    // Takes one photo; true when a review opened. The commands and the
    // preview are back afterwards either way.
    bool TakePhoto() {
        const size_t before = m_modals.size();
        Click(CLumettaDlg::IDC_SNAP);
        const bool reviewed = m_modals.size() > before && m_modals.back().kind == "review";
        EXPECT_TRUE(WaitForPreview());
        return reviewed;
    }

    // Runs a burst and waits for its end (the review, or the commands back
    // after an abandoned one).
    void RunBurst() {
        Click(CLumettaDlg::IDC_BURST);
        EXPECT_TRUE(WaitFor([this] {
            return !m_window->IsBurstRunning() && m_window->isVisible() &&
                   m_window->StatusLine()->GetWindowText().isEmpty() &&
                   EnabledControls() == kEveryCommand;
        }));
        EXPECT_TRUE(WaitForPreview());
    }

    std::vector<int> RecordedWaits() {
        std::lock_guard lock(m_waitLock);
        return m_waits;
    }
    void RecordWaits() {
        m_window->m_burstWait = [this](int ms) {
            std::lock_guard lock(m_waitLock);
            m_waits.push_back(ms);
        };
    }

private:
    std::mutex m_waitLock;
    std::vector<int> m_waits;
};

TEST_F(Photos, APhotoIsTakenAfterTheCountdownAndTheSoundThenReviewed) {
    OpenWithCamera();
    m_countdownTickMs = CShowTimerDlg::kTickMs;  // the real countdown, once
    m_window->m_countdownTickMs = m_countdownTickMs;
    const QString first = PhotoFolder() + QStringLiteral("/OrlaWebcamPicture_0000.jpg");
    struct Shutter {
        bool played = false;
        bool photoBefore = true;
        bool photoAfter = true;
        bool countdownSeen = false;
    } shutter;
    m_window->m_playShutter = [&](const QString& file) {
        shutter.countdownSeen = !m_modals.empty() && m_modals.back().kind == "countdown";
        shutter.photoBefore = QFile::exists(first);
        shutter.played = dshow::PlaySound(file, true);
        shutter.photoAfter = QFile::exists(first);
    };

    ASSERT_TRUE(TakePhoto());
    ASSERT_EQ(m_modals.size(), 2u);
    EXPECT_EQ(m_modals[0].kind, QStringLiteral("countdown"));
    EXPECT_EQ(m_modals[1].files, QStringList{first});
    EXPECT_TRUE(m_modals[1].windowHidden);
    // The sound played to its end with no photo yet: the frame is the one
    // after the click.
    EXPECT_TRUE(shutter.countdownSeen);
    EXPECT_TRUE(shutter.played);
    EXPECT_FALSE(shutter.photoBefore);
    EXPECT_FALSE(shutter.photoAfter);

    QImageReader reader(first);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(1280, 960));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(EnabledControls(), kEveryCommand);
    EXPECT_TRUE(WaitFor([&] { return FramesPainted() >= 2; }));
}

// Which name the next photo gets, from what the folder holds.
TEST_F(Photos, EachPhotoTakesTheNumberAfterTheHighestInTheFolder) {
    struct Case {
        QStringList present;
        bool trailingSeparator;
        QStringList taken;  // by two photos in a row
    } cases[] = {
        {{}, false, {"OrlaWebcamPicture_0000.jpg", "OrlaWebcamPicture_0001.jpg"}},
        {{"OrlaWebcamPicture_0010.jpg", "OrlaWebcamPicture_0003.jpg"},
         false,
         {"OrlaWebcamPicture_0011.jpg", "OrlaWebcamPicture_0012.jpg"}},
        {{"OrlaWebcamPicture_9999.jpg"},
         false,
         {"OrlaWebcamPicture_10000.jpg", "OrlaWebcamPicture_10001.jpg"}},
        {{}, true, {"OrlaWebcamPicture_0000.jpg", "OrlaWebcamPicture_0001.jpg"}},
    };
    OpenWithCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present.join(' ').toStdString() + (c.trailingSeparator ? " with /" : ""));
        QDir(PhotoFolder()).removeRecursively();
        QDir().mkpath(PhotoFolder());
        int age = 0;
        for (const QString& name : c.present) {
            // The older file has the higher number: dates do not count.
            const QString path = PhotoFolder() + '/' + name;
            testing_support::WriteFile(path, "jpeg");
            QFile(path).setFileTime(QDateTime::currentDateTime().addDays(--age),
                                    QFileDevice::FileModificationTime);
        }
        m_window->SettingsStore().SetValue(
            kSnapShotSection, "StillImage_TargetPath",
            m_home + (c.trailingSeparator ? "/Pictures/" : "/Pictures"));
        m_window->SettingsStore().Reload();
        m_modals.clear();
        for (const QString& name : c.taken) {
            ASSERT_TRUE(TakePhoto());
            EXPECT_EQ(m_modals.back().files, QStringList{PhotoFolder() + '/' + name});
        }
        QStringList expected = c.present + c.taken;
        expected.sort();
        EXPECT_EQ(FilesIn(PhotoFolder()), expected);
    }
}

TEST_F(Photos, ABurstTakesConsecutivePicturesWithItsProgressAndWaits) {
    OpenWithCamera({{kBurstSection, "BurstImage_Count", "5"}, {kBurstSection, "Burst_Delay", "2"}});
    QDir().mkpath(PhotoFolder());
    testing_support::WriteFile(PhotoFolder() + "/OrlaWebcamPicture_0041.jpg", "jpeg");
    RecordWaits();
    ProgressWatch progress(*m_window);

    RunBurst();
    ASSERT_EQ(m_modals.size(), 2u);
    EXPECT_EQ(m_modals[0].kind, QStringLiteral("countdown"));
    EXPECT_EQ(m_modals[1].kind, QStringLiteral("review"));
    QStringList expected;
    for (int n = 42; n <= 46; ++n) {
        expected << PhotoFolder() +
                        QStringLiteral("/OrlaWebcamPicture_%1.jpg").arg(n, 4, 10, QLatin1Char('0'));
    }
    EXPECT_EQ(m_modals[1].files, expected);
    EXPECT_TRUE(m_modals[1].windowHidden);
    for (const QString& file : expected) {
        EXPECT_EQ(QImageReader(file).size(), QSize(1280, 960)) << file.toStdString();
    }
    EXPECT_EQ(progress.lines,
              QStringList({"Burst ...  [ 1/5 ]", "Burst ...  [ 2/5 ]", "Burst ...  [ 3/5 ]",
                           "Burst ...  [ 4/5 ]", "Burst ...  [ 5/5 ]"}));
    EXPECT_EQ(RecordedWaits(), (std::vector<int>{2000, 2000, 2000, 2000}));
    EXPECT_FALSE(m_window->StatusLine()->isVisible());
}

// Burst values typed into the file by hand: counts below 1 take one
// picture, a count above the settings window's 9 is kept up to 25, and a
// delay above its one digit is taken as 9 seconds.
TEST_F(Photos, BurstValuesOutsideTheirRangeAreClamped) {
    struct Case {
        const char* count;
        const char* delay;
        int pictures;
        int waitMs;
    } cases[] = {
        {"-3", "1", 1, 0},        {"abc", "1", 1, 0},      {"0", "1", 1, 0},
        {"12", "0", 12, 0},       {"1000000", "0", 25, 0}, {"2", "-1", 2, 0},
        {"2", "999999", 2, 9000}, {"3abc", "2x", 3, 2000},
    };
    OpenWithCamera();
    m_window->m_playShutter = [](const QString&) {};
    RecordWaits();
    size_t waitsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " pictures, " << c.delay << " s");
        m_window->SettingsStore().SetValue(kBurstSection, "BurstImage_Count", c.count);
        m_window->SettingsStore().SetValue(kBurstSection, "Burst_Delay", c.delay);
        m_window->SettingsStore().Reload();
        m_modals.clear();
        RunBurst();
        ASSERT_EQ(m_modals.size(), 2u);
        EXPECT_EQ(m_modals[1].files.size(), c.pictures);
        const std::vector<int> waits = RecordedWaits();
        EXPECT_EQ(std::vector<int>(waits.begin() + waitsBefore, waits.end()),
                  std::vector<int>(c.pictures - 1, c.waitMs));
        waitsBefore = waits.size();
    }
}

// Saves that fail end the action without a review, and the commands come
// back; nothing already on disk is touched.
TEST_F(Photos, AFailedSaveEndsTheCaptureWithTheCommandsBack) {
    OpenWithCamera({{kBurstSection, "BurstImage_Count", "3"}, {kBurstSection, "Burst_Delay", "0"}});
    m_window->m_playShutter = [](const QString&) {};
    // A folder where the next picture would go takes no file of that name.
    QDir().mkpath(PhotoFolder() + "/OrlaWebcamPicture_0000.jpg");
    for (int command : {CLumettaDlg::IDC_SNAP, CLumettaDlg::IDC_BURST}) {
        SCOPED_TRACE(command);
        m_modals.clear();
        if (command == CLumettaDlg::IDC_SNAP) {
            EXPECT_FALSE(TakePhoto());
        } else {
            RunBurst();
        }
        ASSERT_EQ(m_modals.size(), 1u);
        EXPECT_EQ(m_modals[0].kind, QStringLiteral("countdown"));
        EXPECT_EQ(EnabledControls(), kEveryCommand);
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_TRUE(QFileInfo(PhotoFolder() + "/OrlaWebcamPicture_0000.jpg").isDir());
        EXPECT_EQ(FilesIn(PhotoFolder()), QStringList());
    }
    EXPECT_TRUE(
        WindowLog().contains("CLumettaDlg::StartCaptureAction@The photo could not be saved"));
}

// A photo folder that cannot be made or written is named to the user, and
// the commands come back.
TEST_F(Photos, APhotoFolderThatTakesNoFilesIsNamed) {
    struct Case {
        const char* name;
        QString target;
        QString photoFolder;
    } cases[] = {
        {"a file where the photo folder goes", m_home + "/blocked",
         m_home + "/blocked/OrlaWebcamPhotos"},
        {"a folder nobody may write, not even root", QStringLiteral("/proc"),
         QStringLiteral("/proc/OrlaWebcamPhotos")},
    };
    QDir().mkpath(m_home + "/blocked");
    testing_support::WriteFile(m_home + "/blocked/OrlaWebcamPhotos", "a file");
    OpenWithCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_window->SettingsStore().SetValue(kSnapShotSection, "StillImage_TargetPath", c.target);
        m_window->SettingsStore().Reload();
        m_modals.clear();
        m_dialogs.clear();
        for (int command : {CLumettaDlg::IDC_SNAP, CLumettaDlg::IDC_BURST}) {
            Click(command);
            EXPECT_EQ(EnabledControls(), kEveryCommand);
        }
        ASSERT_EQ(m_dialogs.size(), 2u);
        EXPECT_TRUE(m_dialogs[0].text.contains(c.photoFolder)) << m_dialogs[0].text.toStdString();
        EXPECT_EQ(m_dialogs[0].caption, QStringLiteral("Lumetta"));
        EXPECT_EQ(m_dialogs[0].type, ui::MB_OK | ui::MB_ICONERROR);
        for (const ModalRecord& modal : m_modals) {
            EXPECT_EQ(modal.kind, QStringLiteral("countdown"));
        }
    }
    EXPECT_EQ(QFile(m_home + "/blocked/OrlaWebcamPhotos").size(), 6);
    EXPECT_TRUE(WindowLog().contains(
        "CLumettaDlg::StartCaptureAction@The photo folder cannot be created or written"));
}

TEST_F(Photos, WithoutALivePreviewTheCommandsStartNothingAndComeBack) {
    // A camera that cannot deliver its stored size fails to start.
    AddVirtualDevice(Camera("Desk Cam", "usb#vid_1234&pid_0001#1", {{640, 480}}));
    InstallData();
    Open();
    dshow::RemoveVirtualDevice(QStringLiteral("usb#vid_1234&pid_0001#1"));
    m_window->StartStreaming();
    ASSERT_FALSE(m_window->IsPreviewOn());
    EXPECT_TRUE(
        WindowLog().contains("CLumettaDlg::StartStreaming@Preview False of start Streaming"));
    for (int command : {CLumettaDlg::IDC_SNAP, CLumettaDlg::IDC_BURST}) {
        Click(command);
        EXPECT_EQ(EnabledControls(), kEveryCommand);
    }
    EXPECT_TRUE(m_modals.empty());
    EXPECT_FALSE(QFileInfo::exists(PhotoFolder()));
}

}  // namespace
}  // namespace capture_window_test
