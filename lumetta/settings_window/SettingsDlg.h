#pragma once
// The settings window: recording, photo and social-network options, read
// from and written to the settings store, its texts from the strings store.
// A skinned, frameless window run modally with RunModal; OK writes every
// value, makes the capture folders and reloads the settings store, Cancel
// writes nothing. UI thread only.
//
// Its owner (the capture window) hears from it through UWM_SETTINGS_DONE:
// posted with wParam 1 when OK changed the frame size (restart the live
// picture), sent with wParam 0 from "Advanced Settings" (show the camera's
// property sheet; returns when that is closed).

#include <QImage>
#include <QStringList>

#include "platform/ui/Window.h"

class CXmlStore;
class QLineEdit;

namespace skin {
class CButtonEx;
class CCheckbox;
class CComboEx;
class CInputText;
}  // namespace skin

class CSettingsDlg : public ui::Window {
public:
    // Control ids of the window's template.
    static constexpr int IDC_VIDEO_FOLDER = 1010, IDC_VIDEO_BROWSE = 1018, IDC_AUDIO = 1008,
                         IDC_FORMAT = 1045, IDC_RESOLUTION = 1014, IDC_PRESET = 1035,
                         IDC_MINUTES = 1029, IDC_PHOTO_FOLDER = 1012, IDC_PHOTO_BROWSE = 1001,
                         IDC_BURST_COUNT = 1013, IDC_BURST_DELAY = 1015, IDC_USER_NAME = 1016,
                         IDC_PASSWORD = 1017, IDC_ADVANCED = 1030, IDC_OK = 1, IDC_CANCEL = 2;
    static constexpr int kWidthDlu = 356, kHeightDlu = 333;
    // What it tells its owner (the owner's own message of this number).
    static constexpr ui::UINT UWM_SETTINGS_DONE = ui::WM_USER + 3;

    CSettingsDlg(CXmlStore& settings, CXmlStore& strings, QWidget* parent);

    // Handed over by the capture window before RunModal, only while its live
    // picture runs: the camera's frame sizes ("%i X %i"), the audio device
    // names and the index of the one it records from. Without frame sizes the
    // format, size and audio lists stay empty and OK keeps their stored values.
    QStringList m_videoSizes;
    QStringList m_audioDevices;
    int m_nAudioIndex = -1;

    // The folder picker's title.
    static const QString kBrowseTitle;

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Every value OK writes goes through here, in order (tests record them).
    virtual void WriteSetting(const QString& keyPath, const QString& valueName,
                              const QString& value, bool scrambled = false);

private:
    void CreateControls();
    void OnInitDialog();
    void InitSkin();
    void OnBrowse(QLineEdit* edit);
    void OnPresetToggled();
    void OnMinutesLeft();
    void OnFormatChanged();
    void OnAdvancedSettings();
    void OnOK();
    // The configured folder without trailing separators when its capture
    // sub-folder exists or can be made; else the user's own folder for the
    // kind, and the user is told.
    QString UsableFolder(const QString& typed, const QString& subFolder, bool videos);
    QString Text(const QString& name) const;
    QString Setting(const QString& section, const QString& name) const;

    CXmlStore& m_settings;
    CXmlStore& m_strings;
    QImage m_background;
    bool m_bInitialised = false;
    bool m_bListsFilled = false;

    skin::CInputText* m_pVideoFolder = nullptr;
    skin::CButtonEx* m_pVideoBrowse = nullptr;
    skin::CComboEx* m_pAudio = nullptr;
    skin::CComboEx* m_pFormat = nullptr;
    skin::CComboEx* m_pResolution = nullptr;
    skin::CCheckbox* m_pPreset = nullptr;
    skin::CInputText* m_pMinutes = nullptr;
    skin::CInputText* m_pPhotoFolder = nullptr;
    skin::CButtonEx* m_pPhotoBrowse = nullptr;
    skin::CComboEx* m_pBurstCount = nullptr;
    skin::CInputText* m_pBurstDelay = nullptr;
    skin::CInputText* m_pUserName = nullptr;
    skin::CInputText* m_pPassword = nullptr;
    skin::CButtonEx* m_pAdvanced = nullptr;
    skin::CButtonEx* m_pOK = nullptr;
    skin::CButtonEx* m_pCancel = nullptr;
};
