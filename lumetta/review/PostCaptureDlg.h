#pragma once
// The window that follows every capture: the photo, the burst's thumbnails or
// the recording with play, pause, stop and a position slider. The user saves
// a copy, discards the capture or returns to the camera; the sharing panel
// takes the place of the main buttons while a capture is shared.
//
// The captured files exist when the window opens. Saving copies them and never
// writes over a file the user did not agree to replace; discarding and
// returning delete them, returning only after asking unless a copy exists.
//
// Threads: the user-interface thread only; sharing workers reach the window
// by posted messages. The window joins each worker when its last message has
// arrived, and, after asking a running upload to stop, when it is destroyed.

#include <QImage>
#include <QRect>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

#include "lumetta/net/HttpClient.h"
#include "lumetta/share/LoginDlg.h"
#include "platform/ui/Window.h"

class CXmlStore;
class VideoCapture;
class QGroupBox;

namespace web {
class CWebBrowser;
}

namespace skin {
class CButtonEx;
class CCheckbox;
class CComboEx;
class CGroupBox;
class CInputText;
class CMyImageButton;
class CMyText;
class CProgressbarEX;
class CSliderControl;
}  // namespace skin

class CPostCaptureDlg : public ui::Window {
public:
    // `files` is the capture window's list of produced files; discarding burst
    // pictures removes their entries from it. The background is the capture
    // window's and is not used here.
    CPostCaptureDlg(int mode, QStringList& files, CXmlStore& strings, CXmlStore& settings,
                    const QImage& background, QWidget* parent);
    ~CPostCaptureDlg() override;

    // The capture window's preview area in units of 25 pixels, set before RunModal.
    int m_widthUnit = 0, m_heightUnit = 0;
    // Plays the recording; video mode only.
    VideoCapture* m_pEngine = nullptr;

    // Control ids of the window's template.
    enum ControlId {
        IDC_RETURN = 1000,
        IDC_UPLOAD = 1001,
        IDC_DISCARD = 1002,
        IDC_SAVE = 1008,
        IDC_FRAME = 1009,
        IDC_SELECT_ALL = 1035,
        IDC_PLAY = 1040,
        IDC_STOP = 1041,
        IDC_VIDEO = 1042,
        IDC_SLIDER = 1043,
        IDC_BROWSER = 1047,
        IDC_ALBUMS = 1050,
        IDC_GO = 1051,
        IDC_ALBUM_LABEL = 1053,
        IDC_PROGRESS = 1054,
        IDC_STATUS = 1055,
        IDC_PROGRESS_FRAME = 1056,
        IDC_PHOTO_STOP = 1057,
        IDC_ALBUM_FRAME = 1058,
        IDC_VIDEO_FRAME = 1059,
        IDC_TITLE = 1072,
        IDC_TITLE_LABEL = 1074,
        IDC_VIDEO_UPLOAD = 1075,
        IDC_DESCRIPTION = 1076,
        IDC_DESCRIPTION_LABEL = 1077,
        IDC_VIDEO_STOP = 1078,
        IDC_SUB_STATUS = 1086,
    };
    static constexpr ui::UINT TIMER_PROGRESS = 2;
    static constexpr ui::UINT TIMER_PLAYBACK = 100;
    static constexpr int kProgressMs = 50;
    static constexpr int kPlaybackMs = 1000;
    // "The file exists", the one save failure that changes what Return does.
    static constexpr int kFileExists = 80;

    // The window's own message: the permission page needs the user, in the
    // browser window (run from the event loop, not from inside a page's
    // completion).
    static constexpr ui::UINT UWM_ASK_PERMISSION = ui::WM_USER + 20;

    // Switches between the main buttons and the sharing panel; `details`
    // shows the album choice (photos) or the title and description (video).
    void ShowSharePanel(bool show, bool details);

    // What the tests and the capture window read of the window's state.
    const QStringList& Selected() const { return m_selected; }
    const QStringList& SavedFiles() const { return m_saved; }
    const std::vector<QRect>& ThumbRects() const { return m_thumbRects; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsSaved() const { return m_bSaved; }
    int SaveError() const { return m_saveError; }
    const QImage& Bitmap() const { return m_bitmap; }
    // The index of the thumbnail under the point, or -1.
    int ThumbnailAt(const QPoint& point) const;
    // The thumbnail the tool tip was last shown for, or -1.
    int ToolTipThumbnail() const { return m_lastTip; }
    // The small browser control that follows the authorisation dialog.
    web::CWebBrowser* Browser() const { return m_pBrowser; }
    // Whether an upload worker has not been joined yet.
    bool HasWorker() const { return m_hWorker.joinable(); }

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void OnTimer(ui::UINT id) override;
    // The sharing flows' messages; false for a message that is not theirs.
    bool OnShareMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam);
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
    void LayoutResult();
    void DrawPhoto(QPainter& graphics);
    void DrawBurstGrid(QPainter& graphics);
    void SetupVideo();
    QRect FramePlacement() const;

    // Commands.
    void OnSave();
    void SaveBurst(const QString& chosen);
    void SaveSingle(const QString& chosen);
    void OnDiscard();
    void OnReturn();
    void OnSelectAll();
    void OnUpload();
    void OnGo();
    void OnVideoUpload();
    void OnUploadStop(int id);
    void OnPlayPause();
    void OnStop();
    void OnSliderReleased();
    void OnPlaybackTick();

    // Burst selection.
    void ToggleThumbnail(int index);
    void TrackToolTip(const QPoint& at);
    void HideToolTip();

    // Sharing (PostCaptureDlgShare.cpp).
    bool AskCredentials();
    void BeginLogin();
    void StartProgress();
    void OnLoginResult(ui::LPARAM result);
    void SendRequestToServer(const QString& url);
    void DocumentCompleteExplorer1();
    void ProcessResponse();
    void OnAskPermission();
    void AcceptToken(const QString& token);
    void RefuseSharing();
    void OnTokenReady();
    void OnAlbumsLoaded(ui::LPARAM result);
    void StartPhotoUpload(const QStringList& files);
    void StartVideoUpload();
    void OnUploadProgress(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnUploaded(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam);
    void StopProgress();
    void BackToMainButtons();
    void JoinWorker();
    QString SettingsPageText(const QString& key) const;

    // Ends the window with the only code it ever gives.
    void Finish();
    // Stops and closes a playing recording before its file is deleted.
    void ClosePlaybackForDelete();
    // The paused video window shows the picture at the present position.
    void RefreshPausedPicture();
    int Ask(const QString& text, ui::UINT type);
    QString Text(const QString& key) const;
    QString FacebookText(const QString& key) const;

    int m_mode;
    QStringList& m_files;
    CXmlStore& m_strings;
    CXmlStore& m_settings;
    int m_nFiles = 0;
    QStringList m_selected;
    QStringList m_saved;
    std::vector<QRect> m_thumbRects;
    bool m_bPlaying = false;
    bool m_bClosing = false;
    bool m_bSaved = false;
    int m_saveError = 0;
    bool m_bInitialised = false;
    bool m_bEnded = false;          // Finish was called; a close then is ours
    bool m_bRefreshQueued = false;  // a paused-picture refresh waits for the event loop
    bool m_bToolTipActive = false;
    int m_lastTip = -1;
    QString m_toolTipText;
    QImage m_bitmap;
    QRect m_frameTemplate;  // frame 1009 as the template places it

    // Main controls.
    skin::CMyImageButton* m_pSave = nullptr;
    skin::CMyImageButton* m_pUpload = nullptr;
    skin::CMyImageButton* m_pDiscard = nullptr;
    skin::CButtonEx* m_pReturn = nullptr;
    QGroupBox* m_pFrame = nullptr;
    QWidget* m_pVideo = nullptr;
    skin::CCheckbox* m_pSelectAll = nullptr;
    skin::CMyImageButton* m_pPlay = nullptr;
    skin::CMyImageButton* m_pStop = nullptr;
    skin::CSliderControl* m_pSlider = nullptr;
    web::CWebBrowser* m_pBrowser = nullptr;
    // Sharing panel.
    skin::CGroupBox* m_pProgressFrame = nullptr;
    skin::CGroupBox* m_pAlbumFrame = nullptr;
    skin::CGroupBox* m_pVideoFrame = nullptr;
    skin::CMyText* m_pStatus = nullptr;
    skin::CMyText* m_pSubStatus = nullptr;
    skin::CProgressbarEX* m_pProgress = nullptr;
    skin::CMyText* m_pAlbumLabel = nullptr;
    skin::CComboEx* m_pAlbums = nullptr;
    skin::CButtonEx* m_pGo = nullptr;
    skin::CButtonEx* m_pPhotoStop = nullptr;
    skin::CMyText* m_pTitleLabel = nullptr;
    skin::CInputText* m_pTitle = nullptr;
    skin::CMyText* m_pDescriptionLabel = nullptr;
    skin::CInputText* m_pDescription = nullptr;
    skin::CButtonEx* m_pVideoUpload = nullptr;
    skin::CButtonEx* m_pVideoStop = nullptr;

    // Sharing state.
    Kesto::CHttpClient m_client;  // the uploads' client
    QString m_token;
    QString m_albumsUrl;
    QString m_uploadUrl;
    QString m_albumName;
    QString m_userName;
    QString m_password;
    bool m_bFromLoginDialog = false;
    bool m_bRemember = false;     // the login window's "remember me" was ticked
    bool m_bBrowserUsed = false;  // the browser window took over from the small control
    std::atomic<bool> m_bStopUpload{false};
    std::thread m_hWorker;      // the upload
    std::thread m_loginThread;  // the password login
    std::thread m_albumThread;  // the album request
    CLoginDlg m_loginDlg;
};
