// The settings window against real store files: what it shows, what OK
// writes and in which order, and what Cancel, Enter and Escape leave alone.

#include "lumetta/settings_window/SettingsDlg.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace {

// Section paths in the settings store, backslash-separated. Each test writes and reads values
// through them. The credentials section is used exactly as it is spelled, since it has to match
// the key in the copied file.
const QString kRecordVideo = QStringLiteral("VideoCapture\\Settings\\Record_Video");
const QString kCurrentDevice = QStringLiteral("VideoCapture\\Settings\\CurrentDevice");
const QString kSnapShot = QStringLiteral("VideoCapture\\Settings\\SnapShot");
const QString kBurst = QStringLiteral("VideoCapture\\Settings\\Burst");
const QString kCredentials = QStringLiteral("VideoCapture\\Settings\\FBCreadentials");

using Write = std::tuple<QString, QString, QString>;  // section, name, value

// The window with its writes recorded as they go to the store.
class RecordingSettingsDlg : public CSettingsDlg {
public:
    using CSettingsDlg::CSettingsDlg;
    // Every WriteSetting call in call order, as (section, name, value). Scrambled values are
    // recorded only as a marker, so no test compares the secret itself.
    std::vector<Write> writes;

protected:
    // Records first and then passes the same arguments on, so the store still receives every value
    // and tests can check both the sequence and the file.
    void WriteSetting(const QString& keyPath, const QString& valueName, const QString& value,
                      bool scrambled) override {
        writes.emplace_back(keyPath, valueName, scrambled ? QStringLiteral("<scrambled>") : value);
        CSettingsDlg::WriteSetting(keyPath, valueName, value, scrambled);
    }
};

// Stands for the capture window: records what the settings window tells it.
class Owner : public ui::Window {
public:
    // The wParam of each UWM_SETTINGS_DONE in arrival order. In these tests 1 follows an OK that
    // needs a restart, 0 follows Advanced, and the list stays empty when nothing is asked for.
    std::vector<ui::WPARAM> settingsDone;
    // Optional callback run while the message is being delivered, so a test can look at the dialog
    // at that moment.
    std::function<void(ui::WPARAM)> onSettingsDone;

protected:
    // Only the settings-done message is taken, answered with 0; every other message goes to the
    // base window procedure.
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == CSettingsDlg::UWM_SETTINGS_DONE) {
            settingsDone.push_back(wParam);
            if (onSettingsDone) {
                onSettingsDone(wParam);
            }
            return 0;
        }
        return ui::Window::WindowProc(message, wParam, lParam);
    }
};

// Each test gets its own temporary folder holding copies of both data files, HOME and
// XDG_CONFIG_HOME redirected into it, and a dialog responder that records every request.
class SettingsDlgTest : public testing::Test {
protected:
    void SetUp() override {
        // Both files are copied from LUMETTA_DATA_DIR and set to 0644. The 0600 checked after a
        // password save therefore cannot come from the copy.
        for (const char* name : {"LumettaSettings.xml", "LumettaStrings.xml"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(LUMETTA_DATA_DIR "/") + QLatin1String(name),
                                    dir.filePath(QLatin1String(name))));
            QFile::setPermissions(
                dir.filePath(QLatin1String(name)),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        // The user's own folders, where unusable ones fall back to.
        m_savedHome = qgetenv("HOME");
        // Both variables are restored in TearDown. A null XDG value means it was unset, and it is
        // unset again there.
        m_savedConfig = qgetenv("XDG_CONFIG_HOME");
        // Fallback folders are created inside the temporary folder, as home/Videos and
        // home/Pictures, never in the real user's folders.
        qputenv("HOME", QFile::encodeName(dir.filePath("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("home/.config")));
        // Both target folders start as dir/media. OK writes that value back unless a test types
        // another, and the folder picker is expected to open on it.
        Store("Video_TargetPath", dir.filePath("media"), kRecordVideo);
        Store("StillImage_TargetPath", dir.filePath("media"), kSnapShot);
        // The shown owner is the dialog's parent and the receiver of its settings-done messages.
        owner.resize(300, 200);
        owner.show();
        // Every request is recorded. The folder picker answers with folderAnswer, where empty
        // leaves the field unchanged in these tests, and any other request is answered with IDOK.
        ui::SetDialogResponder([this](const ui::DialogRequest& request) -> QVariant {
            requests.push_back(request);
            if (request.kind == u"folder") {
                return folderAnswer;
            }
            return ui::IDOK;
        });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they are cleared before it goes away.
        ui::SetDialogResponder({});
        ui::SetModalHook({});
        qputenv("HOME", m_savedHome);
        m_savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME")
                               : qputenv("XDG_CONFIG_HOME", m_savedConfig);
    }

    QString SettingsFile() const { return dir.filePath("LumettaSettings.xml"); }

    // Writes a value into the settings file before the window opens.
    void Store(const QString& name, const QString& value, const QString& section) {
        CXmlStore store;
        ASSERT_TRUE(store.Load(SettingsFile()));
        ASSERT_TRUE(store.SetValue(section, name, value, name == u"FBPassword"));
    }

    // What the file holds now, read by a store of its own.
    QString Stored(const QString& section, const QString& name, bool scrambled = false) const {
        // A fresh store per call, so it sees only what reached the file and nothing held in the
        // dialog's own stores. The cache is built only after a successful load.
        CXmlStore store;
        if (store.Load(SettingsFile())) {
            store.BuildCache();
        }
        return store.GetValue(section, name, scrambled);
    }

    // Opens the window as the capture window does, runs `act` once it is up,
    // then presses OK (or nothing when `act` ended it); returns its result.
    int Run(const std::function<void(RecordingSettingsDlg&)>& act, int press = ui::IDOK) {
        CXmlStore settings, strings;
        settings.Load(SettingsFile());
        settings.BuildCache();
        strings.Load(dir.filePath("LumettaStrings.xml"));
        strings.BuildCache();
        RecordingSettingsDlg dialog(settings, strings, &owner);
        // These three fields stand for what the capture engine reports. Tests change the fixture
        // fields before calling Run.
        dialog.m_videoSizes = videoSizes;
        dialog.m_audioDevices = audioDevices;
        dialog.m_nAudioIndex = audioIndex;
        ui::SetModalHook([&](ui::Window&) {
            act(dialog);
            if (dialog.IsRunningModal() && press != 0) {
                Click(dialog, press == ui::IDOK ? CSettingsDlg::IDC_OK : CSettingsDlg::IDC_CANCEL);
            }
        });
        const int result = dialog.RunModal();
        // Copied because the dialog is local and is destroyed when Run returns.
        writes = dialog.writes;
        // Delivers the posted restart request, so owner.settingsDone is complete by the time Run
        // returns.
        QCoreApplication::processEvents();  // the posted restart request
        return result;
    }

    template <typename T>
    static T* Item(CSettingsDlg& dialog, int id) {
        // dynamic_cast yields null when the id is missing or names a control of another type. The
        // failure is reported with the id, and null is returned.
        auto* control = dynamic_cast<T*>(ui::GetDlgItem(&dialog, id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    static void Click(CSettingsDlg& dialog, int id) {
        // A real mouse click through QTest, so the dialog's own click handling runs.
        QTest::mouseClick(ui::GetDlgItem(&dialog, id), Qt::LeftButton);
    }
    static void Type(CSettingsDlg& dialog, int id, const QString& text) {
        // setText changes the text without key events, so no key handling is involved.
        Item<skin::CInputText>(dialog, id)->setText(text);
    }
    // An item picked from a combo's drop-down: the combo selects it and tells
    // its parent, as its list does.
    static void Pick(CSettingsDlg& dialog, int id, const QString& text) {
        // Items are matched by exact text. The message carries the index as wParam and the combo's
        // id as lParam. With no match, a failure is added and nothing is selected.
        auto* combo = Item<skin::CComboEx>(dialog, id);
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (combo->GetItemText(i) == text) {
                combo->SetCurSel(i);
                ui::SendMessage(&dialog, skin::UWM_SELECT_DEVICE, i, id);
                return;
            }
        }
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    QTemporaryDir dir;
    Owner owner;
    // "320 X 240" sits at index 1, which the case-insensitive matching tests select.
    QStringList videoSizes{"640 X 480", "320 X 240", "1280 X 720"};
    QStringList audioDevices{"Mic A", "Mic B"};
    // Index 1 selects "Mic B" from audioDevices.
    int audioIndex = 1;
    QString folderAnswer;
    std::vector<ui::DialogRequest> requests;
    std::vector<Write> writes;
    QByteArray m_savedHome, m_savedConfig;
};

TEST_F(SettingsDlgTest, OpensWithTheStoredValuesAndTheHandedOverLists) {
    // The lowercase "x" still matches "320 X 240" at index 1.
    Store("Resolution", "320 x 240", kRecordVideo);  // matched ignoring case
    Store("BurstImage_Count", "5", kBurst);
    Store("Video_PreSet", "1", kRecordVideo);
    Store("Video_Duration", "15", kRecordVideo);
    Store("FBUserName", "ann", kCredentials);
    Store("FBPassword", "s3cret pass", kCredentials);
    Run(
        [&](RecordingSettingsDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Settings");
            EXPECT_EQ(Item<skin::CMyText>(dialog, 1019)->GetWindowText(), "Video folder");
            EXPECT_EQ(Item<skin::CGroupBox>(dialog, 1033)->GetWindowText(), "Social network");
            EXPECT_EQ(Item<skin::CButtonEx>(dialog, CSettingsDlg::IDC_VIDEO_BROWSE)->text(), "...");
            auto* sizes = Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_RESOLUTION);
            EXPECT_EQ(sizes->GetCount(), 3);
            EXPECT_EQ(sizes->GetCurSel(), 1);
            EXPECT_TRUE(sizes->isEnabled());
            EXPECT_EQ(Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_FORMAT)->text(), "AVI");
            EXPECT_EQ(Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_AUDIO)->text(), "Mic B");
            auto* burst = Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_BURST_COUNT);
            // The burst list has 8 entries, and the stored "5" is shown.
            EXPECT_EQ(burst->GetCount(), 8);
            EXPECT_EQ(burst->text(), "5");
            EXPECT_TRUE(Item<skin::CCheckbox>(dialog, CSettingsDlg::IDC_PRESET)->GetCheck());
            auto* minutes = Item<skin::CInputText>(dialog, CSettingsDlg::IDC_MINUTES);
            EXPECT_TRUE(minutes->isEnabled());
            EXPECT_EQ(minutes->text(), "15");
            // Length limits: 2 characters for minutes, 1 for burst delay and 50 for the password.
            EXPECT_EQ(minutes->maxLength(), 2);
            EXPECT_EQ(Item<skin::CInputText>(dialog, CSettingsDlg::IDC_BURST_DELAY)->maxLength(),
                      1);
            auto* password = Item<skin::CInputText>(dialog, CSettingsDlg::IDC_PASSWORD);
            // The password that Store saved scrambled is shown as it was typed, and echoed as a
            // password field.
            EXPECT_EQ(password->text(), "s3cret pass");
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            EXPECT_EQ(password->maxLength(), 50);
            EXPECT_EQ(Item<skin::CInputText>(dialog, CSettingsDlg::IDC_USER_NAME)->text(), "ann");
        },
        ui::IDCANCEL);
}

TEST_F(SettingsDlgTest, ListsAndSelectionsAtOpening) {
    struct Case {
        const char* rule;
        QString storedSize, storedFormat, storedBurst;
        QStringList sizes;
        int audioIndex;
        int sizeSel;
        QString format;
        bool sizeEnabled;
        int burstSel;
        QString audio;
    };
    // The burst list runs from "2" at index 0 to "9" at index 7, so "12" selects -1. An audio
    // index of 5 with two microphones shows no text. An empty size list leaves size, format and
    // audio empty, with selection -1.
    const Case cases[] = {
        {"an unknown stored size selects the first", "800 X 600", "avi", "2", videoSizes, 0, 0,
         "AVI", true, 0, "Mic A"},
        {"any format but avi is WMV, with the size list disabled", "640 X 480", "wmv", "9",
         videoSizes, 0, 0, "WMV", false, 7, "Mic A"},
        {"a stored burst count of 12 selects nothing", "640 X 480", "AVI", "12", videoSizes, 5, 0,
         "AVI", true, -1, ""},
        {"without a live picture the three lists stay empty",
         "640 X 480",
         "avi",
         "3",
         {},
         0,
         -1,
         "",
         true,
         1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Store("Resolution", c.storedSize, kRecordVideo);
        Store("VideoFormat", c.storedFormat, kRecordVideo);
        Store("BurstImage_Count", c.storedBurst, kBurst);
        // Both fields persist into later cases, so every case sets them.
        videoSizes = c.sizes;
        audioIndex = c.audioIndex;
        Run(
            [&](RecordingSettingsDlg& dialog) {
                auto* sizes = Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_RESOLUTION);
                EXPECT_EQ(sizes->GetCurSel(), c.sizeSel);
                EXPECT_EQ(sizes->isEnabled(), c.sizeEnabled);
                EXPECT_EQ(Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_FORMAT)->text(), c.format);
                EXPECT_EQ(Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_BURST_COUNT)->GetCurSel(),
                          c.burstSel);
                EXPECT_EQ(Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_AUDIO)->text(), c.audio);
                // The audio list is filled only when a size list was handed over; with none it has
                // 0 items.
                EXPECT_EQ(Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_AUDIO)->GetCount(),
                          c.sizes.isEmpty() ? 0 : 2);
            },
            ui::IDCANCEL);
    }
}

TEST_F(SettingsDlgTest, TheCheckBoxDecidesTheRecordingMinutes) {
    struct Case {
        const char* rule;
        QString storedPreset;
        bool toggle;
        QString minutes;
        bool minutesEnabled;  // after the toggle
        QString duration, preset;
    };
    // An unchecked box stores duration 1 whatever minutes were typed, and preset 0. A checked box
    // stores the typed minutes and preset 1.
    const Case cases[] = {
        {"unchecked with 15 minutes stores 1 and 0", "1", true, "15", false, "1", "0"},
        {"checked keeps the minutes", "0", true, "15", true, "15", "1"},
        {"left unchecked", "0", false, "7", false, "1", "0"},
        {"left checked", "1", false, "7", true, "7", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Store("Video_PreSet", c.storedPreset, kRecordVideo);
        EXPECT_EQ(Run([&](RecordingSettingsDlg& dialog) {
                      // Minutes are typed before the toggle, so the unchecked cases prove the
                      // typed value is discarded.
                      Type(dialog, CSettingsDlg::IDC_MINUTES, c.minutes);
                      if (c.toggle)
                          Click(dialog, CSettingsDlg::IDC_PRESET);
                      EXPECT_EQ(
                          Item<skin::CInputText>(dialog, CSettingsDlg::IDC_MINUTES)->isEnabled(),
                          c.minutesEnabled);
                  }),
                  ui::IDOK);
        EXPECT_EQ(Stored(kRecordVideo, "Video_Duration"), c.duration);
        EXPECT_EQ(Stored(kRecordVideo, "Video_PreSet"), c.preset);
    }
}

TEST_F(SettingsDlgTest, MinutesLeftEmptyOrZeroBecomeOne) {
    struct {
        QString typed, shown;
    } const cases[] = {{"", "01"}, {"0", "01"}, {"00", "01"}, {"5", "5"}, {"10", "10"}};
    Store("Video_PreSet", "1", kRecordVideo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Run(
            [&](RecordingSettingsDlg& dialog) {
                auto* minutes = Item<skin::CInputText>(dialog, CSettingsDlg::IDC_MINUTES);
                minutes->setText(c.typed);
                // A synthetic focus-out sent directly to the field; focus does not actually move.
                QFocusEvent left(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(minutes, &left);
                EXPECT_EQ(minutes->text(), c.shown);
            },
            ui::IDCANCEL);
    }
}

TEST_F(SettingsDlgTest, FoldersAreStoredWithoutTrailingSeparatorsAndTheirSubFoldersMade) {
    const QString videos = dir.filePath("Media Videos"), photos = dir.filePath("deep/er/Photos");
    Run([&](RecordingSettingsDlg& dialog) {
        // One trailing "/" and a doubled "//" must both be stripped before storing.
        Type(dialog, CSettingsDlg::IDC_VIDEO_FOLDER, videos + "/");
        Type(dialog, CSettingsDlg::IDC_PHOTO_FOLDER, photos + "//");
    });
    EXPECT_EQ(Stored(kRecordVideo, "Video_TargetPath"), videos);
    EXPECT_EQ(Stored(kSnapShot, "StillImage_TargetPath"), photos);
    // The fixed subfolder is created inside each chosen folder, including the missing parents
    // "deep" and "er".
    EXPECT_TRUE(QFileInfo(videos + "/OrlaWebcamVideos").isDir());
    EXPECT_TRUE(QFileInfo(photos + "/OrlaWebcamPhotos").isDir());
    EXPECT_TRUE(requests.empty());  // nothing to tell
}

TEST_F(SettingsDlgTest, AFolderThatCannotBeMadeFallsBackToTheUsersOwnAndSaysSo) {
    // An empty regular file, so any path below it cannot be created.
    ASSERT_TRUE(QFile(dir.filePath("plain")).open(QIODevice::WriteOnly));
    const QString blocked = dir.filePath("plain/sub");  // under a file: never a folder
    Run([&](RecordingSettingsDlg& dialog) {
        Type(dialog, CSettingsDlg::IDC_VIDEO_FOLDER, blocked);
        Type(dialog, CSettingsDlg::IDC_PHOTO_FOLDER, blocked);
    });
    const QString home = dir.filePath("home");
    // Both values fall back under the HOME set in SetUp, and the fallback folders are created.
    EXPECT_EQ(Stored(kRecordVideo, "Video_TargetPath"), home + "/Videos");
    EXPECT_EQ(Stored(kSnapShot, "StillImage_TargetPath"), home + "/Pictures");
    EXPECT_TRUE(QFileInfo(home + "/Videos").isDir());
    EXPECT_TRUE(QFileInfo(home + "/Pictures").isDir());
    // One message per failed folder, video first. Each names the subfolder that could not be made
    // and its replacement.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, "message");
    EXPECT_TRUE(requests[0].text.contains(blocked + "/OrlaWebcamVideos"));
    EXPECT_TRUE(requests[0].text.contains(home + "/Videos"));
    EXPECT_TRUE(requests[1].text.contains(blocked + "/OrlaWebcamPhotos"));
    EXPECT_TRUE(requests[1].text.contains(home + "/Pictures"));
}

TEST_F(SettingsDlgTest, TheFolderPickerReplacesTheTextUnlessCancelled) {
    const QString start = dir.filePath("media");
    struct Case {
        int button, edit;
        QString answer, expected;
    };
    const Case cases[] = {
        {CSettingsDlg::IDC_VIDEO_BROWSE, CSettingsDlg::IDC_VIDEO_FOLDER, "/srv/v", "/srv/v"},
        {CSettingsDlg::IDC_PHOTO_BROWSE, CSettingsDlg::IDC_PHOTO_FOLDER, "/srv/p", "/srv/p"},
        {CSettingsDlg::IDC_VIDEO_BROWSE, CSettingsDlg::IDC_VIDEO_FOLDER, "", start},
    };
    for (const Case& c : cases) {
        requests.clear();
        folderAnswer = c.answer;
        Run(
            [&](RecordingSettingsDlg& dialog) {
                Click(dialog, c.button);
                EXPECT_EQ(Item<skin::CInputText>(dialog, c.edit)->text(), c.expected);
            },
            ui::IDCANCEL);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, "folder");
        EXPECT_EQ(requests[0].caption, "Select the folder");
        // The picker opens on the field's current folder with a fixed caption.
        EXPECT_EQ(requests[0].text, start);
    }
}

TEST_F(SettingsDlgTest, SwitchingToWmvFixesTheSizeAndAsksForARestartWhenItChanged) {
    struct Case {
        const char* rule;
        QString storedSize;
        QStringList picks;
        bool restart;
        QString size, format;
    };
    // Picking WMV forces "320 X 240" and disables the size list. The restart request follows a
    // changed size: in the second case only the format changes, the size matches ignoring case, so
    // no request is sent and the stored spelling is kept.
    const Case cases[] = {
        {"WMV from 640 x 480", "640 X 480", {"WMV"}, true, "320 X 240", "WMV"},
        {"WMV with 320 x 240 stored in other case",
         "320 x 240",
         {"WMV"},
         false,
         "320 x 240",
         "WMV"},
        {"back to AVI keeps the shown size", "640 X 480", {"WMV", "AVI"}, true, "320 X 240", "AVI"},
        {"another size on AVI", "640 X 480", {"1280 X 720"}, true, "1280 X 720", "AVI"},
        {"nothing changed", "640 X 480", {}, false, "640 X 480", "AVI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        Store("Resolution", c.storedSize, kRecordVideo);
        Store("VideoFormat", "avi", kRecordVideo);
        owner.settingsDone.clear();
        Run([&](RecordingSettingsDlg& dialog) {
            auto* sizes = Item<skin::CComboEx>(dialog, CSettingsDlg::IDC_RESOLUTION);
            for (const QString& pick : c.picks) {
                // Picks containing "X" go to the size list; all others go to the format list.
                Pick(dialog,
                     pick.contains(u'X') ? CSettingsDlg::IDC_RESOLUTION : CSettingsDlg::IDC_FORMAT,
                     pick);
                if (pick == u"WMV") {
                    EXPECT_EQ(sizes->text(), "320 X 240");
                    EXPECT_FALSE(sizes->isEnabled());
                } else {
                    EXPECT_TRUE(sizes->isEnabled());
                }
            }
        });
        EXPECT_EQ(Stored(kRecordVideo, "Resolution"), c.size);
        EXPECT_EQ(Stored(kRecordVideo, "VideoFormat"), c.format);
        // The microphone from the handed-over index is written on OK even though it was not
        // touched.
        EXPECT_EQ(Stored(kCurrentDevice, "Audiodevice_Name"), "Mic B");
        EXPECT_EQ(owner.settingsDone,
                  c.restart ? std::vector<ui::WPARAM>{1} : std::vector<ui::WPARAM>{});
    }
}

TEST_F(SettingsDlgTest, WithoutLivePictureOkKeepsTheStoredFormatSizeAndMicrophone) {
    Store("VideoFormat", "wmv", kRecordVideo);
    Store("Resolution", "1280 X 720", kRecordVideo);
    Store("Audiodevice_Name", "USB Mic", kCurrentDevice);
    videoSizes.clear();
    // With no size list, an untouched OK keeps the format, size and microphone as stored and sends
    // no restart request.
    Run([](RecordingSettingsDlg&) {});
    EXPECT_EQ(Stored(kRecordVideo, "VideoFormat"), "wmv");
    EXPECT_EQ(Stored(kRecordVideo, "Resolution"), "1280 X 720");
    EXPECT_EQ(Stored(kCurrentDevice, "Audiodevice_Name"), "USB Mic");
    EXPECT_TRUE(owner.settingsDone.empty());
}

TEST_F(SettingsDlgTest, AStoredBurstCountTheListDoesNotOfferIsKept) {
    Store("BurstImage_Count", "12", kBurst);
    // "12" is not among the offered counts, yet an untouched OK keeps it. Picking "4" then
    // replaces it.
    Run([](RecordingSettingsDlg&) {});
    EXPECT_EQ(Stored(kBurst, "BurstImage_Count"), "12");
    Run([&](RecordingSettingsDlg& dialog) { Pick(dialog, CSettingsDlg::IDC_BURST_COUNT, "4"); });
    EXPECT_EQ(Stored(kBurst, "BurstImage_Count"), "4");
}

TEST_F(SettingsDlgTest, OkWritesEveryValueInItsOrder) {
    Store("Resolution", "640 X 480", kRecordVideo);
    Run([&](RecordingSettingsDlg& dialog) {
        Click(dialog, CSettingsDlg::IDC_PRESET);
        Type(dialog, CSettingsDlg::IDC_MINUTES, "25");
        Pick(dialog, CSettingsDlg::IDC_BURST_COUNT, "6");
        Type(dialog, CSettingsDlg::IDC_BURST_DELAY, "3");
        Type(dialog, CSettingsDlg::IDC_USER_NAME, "ann");
        Type(dialog, CSettingsDlg::IDC_PASSWORD, "pw");
        Pick(dialog, CSettingsDlg::IDC_FORMAT, "WMV");
        Pick(dialog, CSettingsDlg::IDC_AUDIO, "Mic A");
    });
    const QString media = dir.filePath("media");
    // The sequence is pinned exactly, including the second Video_Duration write. Resolution is
    // written last, as "320 X 240", because WMV was picked.
    const std::vector<Write> expected = {
        {kRecordVideo, "Video_TargetPath", media},
        {kRecordVideo, "Video_Duration", "25"},
        {kSnapShot, "StillImage_TargetPath", media},
        {kBurst, "BurstImage_Count", "6"},
        {kBurst, "Burst_Delay", "3"},
        {kCredentials, "FBUserName", "ann"},
        {kCredentials, "FBPassword", "<scrambled>"},
        {kRecordVideo, "Video_Duration", "25"},
        {kRecordVideo, "Video_PreSet", "1"},
        {kRecordVideo, "VideoFormat", "WMV"},
        {kCurrentDevice, "Audiodevice_Name", "Mic A"},
        {kRecordVideo, "Resolution", "320 X 240"},
    };
    EXPECT_EQ(writes, expected);
    // And each reached the file.
    for (const auto& [section, name, value] : expected) {
        // The marker is skipped because it is not what the file holds.
        if (value != u"<scrambled>") {
            EXPECT_EQ(Stored(section, name), value) << name.toStdString();
        }
    }
}

TEST_F(SettingsDlgTest, ThePasswordIsStoredScrambledInAFileOnlyItsOwnerReads) {
    Run([&](RecordingSettingsDlg& dialog) {
        Type(dialog, CSettingsDlg::IDC_PASSWORD, "open sesame");
    });
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes must not contain the typed text, yet a scrambled read returns it.
    EXPECT_FALSE(file.readAll().contains("open sesame"));
    EXPECT_EQ(Stored(kCredentials, "FBPassword", true), "open sesame");
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(SettingsFile()).constData(), &info), 0);
    // Owner read and write only, down from the 0644 set in SetUp.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // And the next opening shows it as it was typed.
    Run(
        [&](RecordingSettingsDlg& dialog) {
            EXPECT_EQ(Item<skin::CInputText>(dialog, CSettingsDlg::IDC_PASSWORD)->text(),
                      "open sesame");
        },
        ui::IDCANCEL);
}

TEST_F(SettingsDlgTest, CancelEnterAndEscapeWriteNothing) {
    QFile file(SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_EQ(Run(
                  [&](RecordingSettingsDlg& dialog) {
                      Type(dialog, CSettingsDlg::IDC_USER_NAME, "changed");
                      Click(dialog, CSettingsDlg::IDC_PRESET);
                      Pick(dialog, CSettingsDlg::IDC_FORMAT, "WMV");
                      // Return, Enter and Escape in each of two fields must not close the dialog;
                      // the key is printed on failure.
                      for (int id : {CSettingsDlg::IDC_MINUTES, CSettingsDlg::IDC_USER_NAME}) {
                          auto* edit = Item<skin::CInputText>(dialog, id);
                          for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                              QTest::keyClick(edit, key);
                              EXPECT_TRUE(dialog.IsRunningModal()) << key;
                          }
                      }
                      QTest::keyClick(&dialog, Qt::Key_Escape);
                      EXPECT_TRUE(dialog.IsRunningModal());
                  },
                  ui::IDCANCEL),
              ui::IDCANCEL);
    // After the changes and Cancel, the file is unchanged byte for byte, nothing was written and
    // no restart was asked.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(owner.settingsDone.empty());
}

TEST_F(SettingsDlgTest, AdvancedSettingsAsksTheOwnerWhileHidden) {
    std::optional<bool> visibleMeanwhile;
    CSettingsDlg* open = nullptr;
    // open is set inside act before the click, so this callback can inspect the dialog while the
    // message is delivered.
    owner.onSettingsDone = [&](ui::WPARAM) { visibleMeanwhile = open->isVisible(); };
    Run(
        [&](RecordingSettingsDlg& dialog) {
            open = &dialog;
            Click(dialog, CSettingsDlg::IDC_ADVANCED);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_TRUE(dialog.IsRunningModal());
        },
        ui::IDCANCEL);
    // Advanced sends exactly one settings-done message with 0. The dialog is hidden while the
    // owner handles it and visible and modal again afterwards.
    EXPECT_EQ(owner.settingsDone, std::vector<ui::WPARAM>{0});
    ASSERT_TRUE(visibleMeanwhile.has_value());
    EXPECT_FALSE(*visibleMeanwhile);
}

}  // namespace
