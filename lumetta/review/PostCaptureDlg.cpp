/*
 * Shows what was just captured: one photo, a grid of burst thumbnails, or a video with play
 * controls, beside save, upload, discard and a hidden sharing panel. Construction only creates the
 * controls, all hidden as needed. The real layout runs once, on first show, through OnInitDialog
 * and LayoutResult. That paints the skin and content into m_bitmap, which every control takes as
 * its background. WindowProc routes slider, sharing and button messages to their handlers, and
 * paintEvent copies m_bitmap then overlays the burst selection. The window refuses to close until
 * Finish sets m_bEnded, and the destructor stops and joins the worker threads.
 */
#include "lumetta/review/PostCaptureDlg.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPainter>

#include "lumetta/capture/VideoCapture.h"
#include "lumetta/capture_window/CaptureModes.h"
#include "lumetta/skin/ButtonEx.h"
#include "lumetta/skin/Checkbox.h"
#include "lumetta/skin/ComboEx.h"
#include "lumetta/skin/InputText.h"
#include "lumetta/skin/MyText.h"
#include "lumetta/skin/ProgressbarEX.h"
#include "lumetta/skin/SliderControl.h"
#include "lumetta/skin/WindowSkin.h"
#include "lumetta/store/XmlStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dpi.h"
#include "platform/web/WebBrowser.h"

namespace {

// Backslash-separated section paths; texts come from the strings store, and the skin's images from
// the settings store.
const QString kStringsSection = QStringLiteral("VideoCapture\\Strings\\WebCam_Strings");
const QString kFacebookSection = QStringLiteral("VideoCapture\\Strings\\FacebookSettings");
const QString kGeneralSection = QStringLiteral("VideoCapture\\Settings\\General");

// The window's template in dialog units (435 x 261, no caption bar).
constexpr int kTemplateWidth = 435;
constexpr int kTemplateHeight = 261;

}  // namespace

CPostCaptureDlg::CPostCaptureDlg(int mode, QStringList& files, CXmlStore& strings,
                                 CXmlStore& settings, const QImage& /*background*/, QWidget* parent)
    : ui::Window(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_mode(mode),
      m_files(files),
      m_strings(strings),
      m_settings(settings),
      m_nFiles(static_cast<int>(files.size())) {
    // The size is fixed, so the positions given to the controls and the skin painted at this size
    // stay valid.
    setFixedSize(ui::DluSize(kTemplateWidth, kTemplateHeight));
    setMouseTracking(true);
    CreateControls();
    // Escape and Enter must not end the window, whichever control has the keys.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

CPostCaptureDlg::~CPostCaptureDlg() {
    // The workers use the window's client, flag and messages: a running
    // upload is told to stop, and every worker is waited for.
    m_bStopUpload = true;
    // The flag is set before the joins so that a worker which checks it can return; each thread
    // that is not joinable is skipped.
    for (std::thread* worker : {&m_hWorker, &m_loginThread, &m_albumThread}) {
        if (worker->joinable()) {
            worker->join();
        }
    }
    // The playing picture lives in a child of this window.
    if (m_mode == CAPTURE_VIDEO && m_pEngine != nullptr && m_pEngine->PlayGraph()) {
        m_pEngine->ClosePlayback();
    }
}

void CPostCaptureDlg::CreateControls() {
    m_pFrame = ui::MakeControl<QGroupBox>(this, IDC_FRAME, 14, 36, 247, 203);
    // Clicks on the thumbnails inside it are the window's.
    m_pFrame->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The first geometry is kept because DrawPhoto later shrinks m_pFrame to fit the picture.
    m_frameTemplate = m_pFrame->geometry();
    m_pVideo = ui::MakeControl<QWidget>(this, IDC_VIDEO, 14, 36, 247, 185);
    m_pSlider = ui::MakeControl<skin::CSliderControl>(this, IDC_SLIDER, 14, 225, 190, 14);
    m_pPlay = ui::MakeControl<skin::CMyImageButton>(this, IDC_PLAY, 210, 224, 24, 16);
    m_pStop = ui::MakeControl<skin::CMyImageButton>(this, IDC_STOP, 237, 224, 24, 16);
    m_pSelectAll = ui::MakeControl<skin::CCheckbox>(this, IDC_SELECT_ALL, 14, 244, 120, 12);
    m_pSave = ui::MakeControl<skin::CMyImageButton>(this, IDC_SAVE, 283, 60, 135, 22);
    m_pUpload = ui::MakeControl<skin::CMyImageButton>(this, IDC_UPLOAD, 283, 92, 135, 22);
    m_pDiscard = ui::MakeControl<skin::CMyImageButton>(this, IDC_DISCARD, 283, 124, 135, 22);
    m_pReturn = ui::MakeControl<skin::CButtonEx>(this, IDC_RETURN, 283, 222, 135, 18);
    // Follows the authorisation dialog of the sharing flows; out of the way.
    m_pBrowser = ui::MakeControl<web::CWebBrowser>(this, IDC_BROWSER, 0, 0, 6, 6);
    m_pBrowser->hide();
    m_pBrowser->SetDocumentComplete([this] { DocumentCompleteExplorer1(); });

    // The sharing panel, in the place of the main buttons.
    m_pProgressFrame =
        ui::MakeControl<skin::CGroupBox>(this, IDC_PROGRESS_FRAME, 275, 50, 150, 170);
    // The three frames share one place; which one shows depends on the sharing flow.
    m_pAlbumFrame = ui::MakeControl<skin::CGroupBox>(this, IDC_ALBUM_FRAME, 275, 50, 150, 170);
    m_pVideoFrame = ui::MakeControl<skin::CGroupBox>(this, IDC_VIDEO_FRAME, 275, 50, 150, 170);
    m_pAlbumLabel = ui::MakeControl<skin::CMyText>(this, IDC_ALBUM_LABEL, 283, 66, 134, 10);
    m_pAlbums = ui::MakeControl<skin::CComboEx>(this, IDC_ALBUMS, 283, 78, 134, 14);
    m_pGo = ui::MakeControl<skin::CButtonEx>(this, IDC_GO, 283, 100, 64, 16);
    m_pPhotoStop = ui::MakeControl<skin::CButtonEx>(this, IDC_PHOTO_STOP, 353, 100, 64, 16);
    m_pTitleLabel = ui::MakeControl<skin::CMyText>(this, IDC_TITLE_LABEL, 283, 62, 134, 10);
    m_pTitle = ui::MakeControl<skin::CInputText>(this, IDC_TITLE, 283, 73, 134, 14);
    m_pDescriptionLabel =
        ui::MakeControl<skin::CMyText>(this, IDC_DESCRIPTION_LABEL, 283, 91, 134, 10);
    m_pDescription = ui::MakeControl<skin::CInputText>(this, IDC_DESCRIPTION, 283, 102, 134, 14);
    m_pVideoUpload = ui::MakeControl<skin::CButtonEx>(this, IDC_VIDEO_UPLOAD, 283, 124, 64, 16);
    m_pVideoStop = ui::MakeControl<skin::CButtonEx>(this, IDC_VIDEO_STOP, 353, 124, 64, 16);
    m_pStatus = ui::MakeControl<skin::CMyText>(this, IDC_STATUS, 283, 170, 134, 12);
    m_pSubStatus = ui::MakeControl<skin::CMyText>(this, IDC_SUB_STATUS, 283, 184, 134, 12);
    m_pProgress = ui::MakeControl<skin::CProgressbarEX>(this, IDC_PROGRESS, 283, 200, 134, 8);
    // Shown again only for a burst, by LayoutResult.
    m_pSelectAll->hide();
    // The panel's controls appear only when a sharing flow shows them.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pProgressFrame, m_pAlbumFrame, m_pVideoFrame, m_pAlbumLabel, m_pAlbums, m_pGo,
             m_pPhotoStop, m_pTitleLabel, m_pTitle, m_pDescriptionLabel, m_pDescription,
             m_pVideoUpload, m_pVideoStop, m_pStatus, m_pSubStatus, m_pProgress}) {
        control->hide();
    }
}

void CPostCaptureDlg::showEvent(QShowEvent* event) {
    // The capture window sets the units and the engine after construction,
    // so the window lays itself out when it is first shown.
    if (!m_bInitialised) {
        // Set before the call, so later shows never lay the window out again.
        m_bInitialised = true;
        OnInitDialog();
    }
    ui::Window::showEvent(event);
}

void CPostCaptureDlg::OnInitDialog() {
    if (m_mode == CAPTURE_BURST) {
        m_toolTipText = Text(QStringLiteral("WC_Tooltip"));
        m_bToolTipActive = true;
    }
    LayoutResult();
}

QString CPostCaptureDlg::Text(const QString& key) const {
    return m_strings.GetValue(kStringsSection, key);
}

QString CPostCaptureDlg::FacebookText(const QString& key) const {
    return m_strings.GetValue(kFacebookSection, key);
}

int CPostCaptureDlg::Ask(const QString& text, ui::UINT type) {
    return ui::MessageBox(this, text, Text(QStringLiteral("WC_Title")), type);
}

QRect CPostCaptureDlg::FramePlacement() const {
    return m_pFrame->geometry();
}

void CPostCaptureDlg::LayoutResult() {
    // Clearing it lets paintEvent refresh a paused video picture again.
    m_bClosing = false;
    // The whole window is painted once into this bitmap at the window's size, and controls given
    // it as their background draw on the matching part.
    m_bitmap = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_bitmap.fill(Qt::transparent);
    QPainter graphics(&m_bitmap);
    graphics.setRenderHint(QPainter::SmoothPixmapTransform);
    graphics.setRenderHint(QPainter::Antialiasing);

    setWindowTitle(Text(QStringLiteral("WC_Title")));
    skin::PaintWindowSkin(this, graphics, Text(QStringLiteral("WC_RecordTitile")),
                          m_settings.GetValue(kGeneralSection, QStringLiteral("Background")),
                          m_settings.GetValue(kGeneralSection, QStringLiteral("Caption")),
                          m_settings.GetValue(kGeneralSection, QStringLiteral("Logo")), rect());
    // Only the caption band, scaled to the screen, drags the frameless window.
    SetDragBand(QRect(0, 0, width(), ui::ScaleX(skin::kCaptionBand)));

    m_pVideo->hide();
    m_pPlay->hide();
    m_pStop->hide();
    m_pSlider->hide();

    const auto label = [this](skin::CSkinButton* button, const char* key) {
        button->SetTextAndBackground(Text(QString::fromLatin1(key)), m_bitmap);
    };
    if (m_mode == CAPTURE_PHOTO) {
        label(m_pSave, "WC_Save_Image");
        label(m_pUpload, "WC_ImageUpload_FB");
        label(m_pDiscard, "WC_Discard_Image");
        DrawPhoto(graphics);
    } else if (m_mode == CAPTURE_BURST) {
        label(m_pSave, "WC_Save_BurstImage");
        label(m_pUpload, "WC_BurstImageUpload_FB");
        label(m_pDiscard, "WC_Discard_BurstImage");
        m_pSelectAll->SetTextAndBackground(FacebookText(QStringLiteral("FB_SelectAll")), m_bitmap);
        m_pSelectAll->show();
        DrawBurstGrid(graphics);
    } else {
        label(m_pSave, "WC_Save");
        label(m_pUpload, "WC_VideoUpload_FB");
        label(m_pDiscard, "WC_Discard_Video");
    }
    // Painting ends before the video is set up and before the sharing controls take the bitmap.
    graphics.end();
    if (m_mode == CAPTURE_VIDEO) {
        SetupVideo();
    }

    label(m_pReturn, "WC_Return");
    const auto facebook = [this](skin::CSkinButton* button, const char* key) {
        button->SetTextAndBackground(FacebookText(QString::fromLatin1(key)), m_bitmap);
    };
    facebook(m_pGo, "FB_StartUpload");
    facebook(m_pVideoUpload, "FB_StartUpload");
    facebook(m_pPhotoStop, "FB_StopUpload");
    facebook(m_pVideoStop, "FB_StopUpload");
    m_pAlbumLabel->SetTextAndBackground(FacebookText(QStringLiteral("FB_selectalbum")), m_bitmap);
    m_pStatus->SetTextAndBackground(FacebookText(QStringLiteral("FB_Login")), m_bitmap);
    m_pSubStatus->SetTextAndBackground(QString(), m_bitmap);
    m_pTitleLabel->SetTextAndBackground(FacebookText(QStringLiteral("FB_Title")), m_bitmap);
    m_pDescriptionLabel->SetTextAndBackground(FacebookText(QStringLiteral("FB_Description")),
                                              m_bitmap);
    m_pTitle->SetTextAndBackground(QString(), m_bitmap);
    m_pDescription->SetTextAndBackground(QString(), m_bitmap);
    // Titles are held to 256 characters and descriptions to 2000.
    m_pTitle->setMaxLength(256);
    m_pDescription->setMaxLength(2000);
    m_pAlbums->SetBackground(m_bitmap);
    m_pProgress->SetBackground(m_bitmap);
    m_pProgressFrame->SetTextAndBackground(QString(), m_bitmap);
    m_pAlbumFrame->SetTextAndBackground(QString(), m_bitmap);
    m_pVideoFrame->SetTextAndBackground(QString(), m_bitmap);
    ShowSharePanel(false, false);
}

void CPostCaptureDlg::DrawPhoto(QPainter& graphics) {
    const QRect frame = FramePlacement();
    // The picture is stretched to exactly 20 by 20 units, whatever its aspect ratio; for example,
    // a unit of 16 by 12 gives 320 by 240.
    const QSize shown(m_widthUnit * 20, m_heightUnit * 20);
    const QImage photo(m_files.value(0));
    if (!photo.isNull() && !shown.isEmpty()) {
        graphics.drawImage(QRect(frame.topLeft() + QPoint(ui::ScaleX(5), ui::ScaleX(10)), shown),
                           photo);
    }
    // The frame is resized to the picture plus a 10 and 15 scaled-pixel margin; FramePlacement
    // returns this size from now on.
    m_pFrame->setGeometry(QRect(frame.topLeft(), shown + QSize(ui::ScaleX(10), ui::ScaleX(15))));
}

ui::LRESULT CPostCaptureDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // Only the end of a slider drag acts; every other scroll message is consumed.
    if (message == ui::WM_HSCROLL) {
        auto* control = reinterpret_cast<QWidget*>(lParam);
        if (ui::LOWORD(wParam) == ui::TB_ENDTRACK && control != nullptr &&
            ui::ControlId(control) == IDC_SLIDER) {
            OnSliderReleased();
        }
        return 0;
    }
    // Sharing messages are offered first, so they never reach the command routing below.
    if (OnShareMessage(message, wParam, lParam)) {
        return 0;
    }
    // Only button clicks are routed here; any other command goes to the base window.
    if (message != ui::WM_COMMAND || ui::HIWORD(wParam) != ui::BN_CLICKED) {
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    switch (ui::LOWORD(wParam)) {
        case IDC_SAVE:
            OnSave();
            break;
        case IDC_DISCARD:
            OnDiscard();
            break;
        case IDC_RETURN:
            OnReturn();
            break;
        case IDC_UPLOAD:
            OnUpload();
            break;
        case IDC_SELECT_ALL:
            OnSelectAll();
            break;
        case IDC_PLAY:
            OnPlayPause();
            break;
        case IDC_STOP:
            OnStop();
            break;
        case IDC_GO:
            OnGo();
            break;
        case IDC_VIDEO_UPLOAD:
            OnVideoUpload();
            break;
        case IDC_PHOTO_STOP:
        // Both stop buttons share a handler, which receives the id to tell them apart.
        case IDC_VIDEO_STOP:
            OnUploadStop(ui::LOWORD(wParam));
            break;
        default:
            break;
    }
    return 0;
}

void CPostCaptureDlg::OnTimer(ui::UINT id) {
    if (id == TIMER_PLAYBACK) {
        OnPlaybackTick();
    } else if (id == TIMER_PROGRESS) {
        m_pProgress->Step();
    }
}

void CPostCaptureDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
    // While the video is paused and the window is not closing, every paint redraws the paused
    // picture over the bitmap.
    if (m_mode == CAPTURE_VIDEO && !m_bPlaying && !m_bClosing) {
        RefreshPausedPicture();
    }
    if (m_mode == CAPTURE_BURST) {
        for (int i = 0; i < m_files.size() && i < static_cast<int>(m_thumbRects.size()); ++i) {
            if (!m_selected.contains(m_files[i], Qt::CaseInsensitive)) {
                continue;
            }
            // Each selected thumbnail gets a translucent fill, then a 2-pixel border.
            painter.fillRect(m_thumbRects[i], QColor::fromRgba(0x96B4B4B4));
            painter.setPen(QPen(QColor::fromRgba(0xFFFFA500), 2));
            painter.drawRect(m_thumbRects[i]);
        }
    }
}

bool CPostCaptureDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true consumes the key, so no control or dialog default sees it.
            return true;
        }
    }
    return ui::Window::eventFilter(watched, event);
}

void CPostCaptureDlg::closeEvent(QCloseEvent* event) {
    // Only Return and Discard end the window: they decide what happens to
    // the captured files.
    if (!m_bEnded) {
        // Ignoring the event keeps the window open, so the caller never sees the files left
        // undecided.
        event->ignore();
        return;
    }
    ui::Window::closeEvent(event);
}

void CPostCaptureDlg::Finish() {
    // Set before EndDialog so that closeEvent accepts the close.
    m_bEnded = true;
    KillTimer(TIMER_PLAYBACK);
    KillTimer(TIMER_PROGRESS);
    HideToolTip();
    EndDialog(ui::IDOK);
}
