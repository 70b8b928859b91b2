/*
 * Builds and runs the launcher's main window. It reads the configuration, lays out tabs, task
 * buttons and footer from measured fonts and icons, and renders every picture once into back
 * buffers that paintEvent only copies. The constructor's order matters: CreateControls fixes the
 * window size and children, BuildBackBuffers then renders from those sizes, and BuildWindowMenu
 * numbers the configured entries that OnCommand later matches. Commands from shortcuts and the
 * window menu meet in OnCommand, while WindowProc answers the registered query message and the
 * notice that a menu entry's process has ended.
 */
#include "hearthdesk/ui/TrellisDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <algorithm>

#include "hearthdesk/ui/AboutDlg.h"
#include "hearthdesk/ui/GenericDialog.h"
#include "hearthdesk/ui/LauncherMessages.h"
#include "hearthdesk/ui/MyStatic.h"
#include "hearthdesk/ui/TabButton.h"
#include "hearthdesk/ui/TabControlDialog.h"
#include "hearthdesk/ui/TaskButton.h"
#include "platform/sys/System.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

namespace hearthdesk {

CTrellisDlg::CTrellisDlg(const ConfigDocument& config, QWidget* parent)
    : ui::Window(parent, Qt::Window | Qt::FramelessWindowHint),
      m_config(ReadLauncherConfiguration(config)),
      m_fonts(CreateLauncherFonts()),
      m_frame(SystemFrameMetrics()),
      m_nonClientHeight(NonClientHeight(m_frame)) {
    setWindowTitle(m_config.windowTitle);
    setMouseTracking(true);
    // Dragging moves the window only where IsCaption accepts the point.
    SetDragHitTest([this](QPoint point) { return IsCaption(point); });
    CreateControls();
    BuildBackBuffers();
    // This also writes each entry's command identifier into m_config.systemMenu.
    m_windowMenu = BuildWindowMenu(m_config.systemMenu);
    m_tabControl->Page(0)->show();

    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, this);
        // Return and Enter both act like Space on the focused control; see PressEnter.
        connect(enter, &QShortcut::activated, this, [this] { OnCommand(kEnterCommand); });
    }
    // Window managers often take Alt+Space for their own menu; Shift+F10 and
    // the Menu key open the window menu (and About) all the same.
    for (const QKeySequence& key :
         {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::SHIFT | Qt::Key_F10),
          QKeySequence(Qt::Key_Menu)}) {
        auto* menuKey = new QShortcut(key, this);
        connect(menuKey, &QShortcut::activated, this, [this] {
            // The menu opens at the top-left of the client area, just below the band.
            ShowWindowMenu(mapToGlobal(QPoint(m_frame.borderX, m_nonClientHeight)));
        });
    }
    // Tool tips show whenever the pointer rests on a task, also while
    // another program's window is active. Qt asks this of the window.
    for (const TAB_INFO& tab : m_config.tabs) {
        if (tab.useToolTip) {
            // One tab with tool tips is enough to set the attribute for the whole window.
            setAttribute(Qt::WA_AlwaysShowToolTips);
        }
    }
}

CTrellisDlg::~CTrellisDlg() = default;

QRect CTrellisDlg::ScreenArea() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the area is empty, and the window is then placed at (0,0).
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

void CTrellisDlg::CreateControls() {
    const ThemePictures& pictures = m_config.theme.pictures;
    m_tabSelected = LoadPicture(pictures.tabSelected);
    m_tabMouseOver = LoadPicture(pictures.tabMouseOver);
    m_taskMouseOver = LoadPicture(pictures.taskMouseOver);
    // The small picture of the title band also stands for the window in the
    // desktop's task list.
    const QImage windowIcon = LoadPicture(pictures.orlaIcon);
    if (!windowIcon.isNull()) {
        setWindowIcon(QIcon(QPixmap::fromImage(windowIcon)));
    }

    // Every picture is read once; the layout needs the icons' sizes first.
    std::vector<std::vector<QImage>> icons;
    std::vector<std::vector<QSize>> iconSizes;
    // Icons and their sizes are kept per tab and per task, indexed [tab][task], in configuration
    // order.
    for (const TAB_INFO& tab : m_config.tabs) {
        icons.emplace_back();
        iconSizes.emplace_back();
        for (const TaskButtonData& task : tab.tasks) {
            icons.back().push_back(LoadPicture(task.iconPath));
            iconSizes.back().push_back(icons.back().back().size());
        }
    }
    // The whole window stays inside the screen's free area, centred in it.
    const QRect area = ScreenArea();
    // The layout gets the free screen height less the title band, since the band sits above the
    // client area.
    m_metrics =
        ComputeLayoutMetrics(m_config.tabs, m_fonts, m_tabSelected.size(), iconSizes,
                             MeasureWithFontMetrics, area.size() - QSize(0, m_nonClientHeight));

    const QSize client = ClientSize(m_metrics);
    setFixedSize(client.width(), m_nonClientHeight + client.height());
    // The window is centred in the free area: a 600-pixel window in a 1920-pixel area starts 660
    // pixels in, and a window larger than the area starts at its top-left corner.
    move(area.left() + std::max(0, (area.width() - width()) / 2),
         area.top() + std::max(0, (area.height() - height()) / 2));

    m_footer = new CMyStatic(this, m_frame.borderY, m_frame.iconX, m_frame.smallIconX);
    ui::SetControlId(m_footer, kFooterId);
    m_footer->setGeometry(FooterRect(m_metrics).translated(ClientOrigin()));
    m_footer->SetText(m_config.footerTitle);
    m_footer->SetBackground(pictures.footerBackground);
    m_footer->SetFont(m_fonts.footer);

    m_tabControl = new CTabControlDialog(this);
    m_tabControl->setGeometry(
        QRect(ClientOrigin(), QSize(m_metrics.width, m_metrics.pageHeight + m_metrics.tabHeight)));
    for (size_t t = 0; t < m_config.tabs.size(); ++t) {
        const TAB_INFO& tab = m_config.tabs[t];
        const int index = static_cast<int>(t);
        auto* button = new CTabButton(m_tabControl, index, tab.label, tab.description,
                                      LoadPicture(tab.iconUpPath), LoadPicture(tab.iconDownPath));
        button->setGeometry(TabButtonRect(m_metrics, index));
        auto* page = new GenericDialog(m_tabControl, tab.useToolTip);
        // Pages sit 2 pixels in from the tab control's corner.
        page->setGeometry(2, 2, m_metrics.width, m_metrics.pageHeight);
        const int n = static_cast<int>(tab.tasks.size());
        for (int k = 0; k < n; ++k) {
            // The icon is handed over with std::move; icons[t][k] is not read again.
            auto* task = new TaskButton(page, k, tab.tasks[k], std::move(icons[t][k]), *this);
            task->setGeometry(TaskButtonRect(m_metrics, k, n));
            task->setVisible(tab.tasks[k].visible);
            task->SetUseToolTip(tab.useToolTip);
            task->SetFonts(&m_fonts.taskLabel, &m_fonts.taskLabel2, &m_fonts.taskDescription);
            page->AddTask(task);
        }
        button->setFont(m_fonts.tab);
        m_tabControl->AddTab(tab, button, page);
    }
}

void CTrellisDlg::BuildBackBuffers() {
    const LauncherTheme& theme = m_config.theme;
    const ThemePictures& pictures = theme.pictures;
    // The band colour is the window palette's background, and the title bar gets a menu button
    // only when the configuration has menu entries.
    m_titleBar.Build(m_frame, pictures, m_config.windowTitle, m_fonts.title,
                     theme.TextColor(ColorWindowTitleText), palette().color(QPalette::Window),
                     size(), !m_config.systemMenu.empty());
    if (m_titleBar.HasMenuButton()) {
        m_menuButtonLook = CTitleBar::MenuButtonBitmap(false);
    }

    const QSize client = ClientSize(m_metrics);
    m_backBuffer = QImage(client, QImage::Format_ARGB32_Premultiplied);
    // A configured background colour wins over the palette; the background picture, if there is
    // one, is then stretched over the whole client area.
    m_backBuffer.fill(theme.IsSet(ColorBackground)
                          ? QColor(LauncherTheme::ToArgb(theme.Color(ColorBackground)))
                          : palette().color(QPalette::Window));
    {
        QPainter painter(&m_backBuffer);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QImage background = LoadPicture(pictures.background);
        if (!background.isNull()) {
            painter.drawImage(QRect(QPoint(0, 0), client), background);
        }
    }

    QImage tabBuffer(m_tabControl->size(), QImage::Format_ARGB32_Premultiplied);
    tabBuffer.fill(Qt::transparent);
    {
        QPainter painter(&tabBuffer);
        const QImage tabBackground = LoadPicture(pictures.tabBackground);
        if (!tabBackground.isNull()) {
            // The tab background strip is drawn from the selected tab's top and is 10 pixels
            // taller than the tabs.
            const QRect selected = TabButtonRect(m_metrics, m_tabControl->SelectedIndex());
            painter.drawImage(
                QRect(0, selected.top(), m_tabControl->width(), m_metrics.tabHeight + 10),
                tabBackground);
        }
    }

    const QColor selectedText = theme.TextColor(ColorSelectedTabText);
    const QColor plainText = theme.TextColor(ColorNotSelectedTabText);
    const QColor taskText = theme.TextColor(ColorTaskLabelText);
    const QColor taskHighlight = theme.TextColor(ColorTaskLabelHighlightText);
    for (int t = 0; t < m_tabControl->TabCount(); ++t) {
        CTabButton* button = m_tabControl->TabButton(t);
        button->SetColors(selectedText, plainText);
        // Each tab button gets the piece of the tab buffer that lies under it.
        button->RenderStatePictures(tabBuffer.copy(button->geometry()), m_tabSelected,
                                    m_tabMouseOver, m_fonts.tab);
        for (TaskButton* task : m_tabControl->Page(t)->Tasks()) {
            task->SetColors(taskText, taskHighlight);
            // The button's place in the client area: through its page and the tab control.
            const QRect place = task->geometry().translated(m_tabControl->Page(t)->pos() +
                                                            m_tabControl->pos() - ClientOrigin());
            // The tab control sits at ClientOrigin, so the two offsets cancel: a task at (10,20)
            // on a page at (2,2) takes the back buffer from (12,22).
            task->RenderStatePictures(m_backBuffer.copy(place), m_taskMouseOver);
        }
    }
    // The tab buffer is moved only after every tab button has copied its piece.
    m_tabControl->SetBackBuffer(std::move(tabBuffer));
}

ui::LRESULT CTrellisDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    // The message is registered once, and the answer is the message's own identifier, which the
    // sender can compare.
    static const ui::UINT areYouMe = ui::RegisterWindowMessage(kAreYouMeMessage);
    if (message == areYouMe) {
        return areYouMe;
    }
    if (message == WaitThreadDoneMessage()) {
        OnMenuEntryProcessDone(lParam, *this);
        return 0;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

void CTrellisDlg::closeEvent(QCloseEvent* event) {
    // Once the entries are cleared, no later menu command identifier finds an entry in OnCommand.
    m_config.systemMenu.clear();
    EndDialog(ui::IDOK);
    event->accept();
}

void CTrellisDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A minimised window paints nothing; otherwise the title picture, the menu button and the back
    // buffer are copied as they are.
    if (isMinimized()) {
        return;
    }
    painter.drawImage(0, 0, m_titleBar.Picture());
    if (m_titleBar.HasMenuButton()) {
        painter.drawImage(m_titleBar.MenuButtonPos(), m_menuButtonLook);
    }
    painter.drawImage(ClientOrigin(), m_backBuffer);
}

void CTrellisDlg::OnCommand(unsigned id) {
    // System commands are tested before the range check because their values, 0xF000 and up, also
    // lie above kFirstMenuEntryCommand.
    if (id == kEnterCommand) {
        PressEnter();
    } else if (id == kAboutCommand) {
        CAboutDlg about(this);
        about.RunModal();
    } else if (id == SC_CLOSE) {
        PostCloseRequest();
    } else if (id == SC_RESTORE) {
        showNormal();
    } else if (id == SC_MINIMIZE) {
        showMinimized();
    } else if (id >= kFirstMenuEntryCommand) {
        // An identifier that no entry carries does nothing.
        for (const CSystemMenu& entry : m_config.systemMenu) {
            if (entry.menuCommandId == id) {
                RunMenuEntryCommand(entry, this, m_waitRecord, *this);
                return;
            }
        }
    }
}

void CTrellisDlg::PressEnter() {
    QWidget* focus = QApplication::focusWidget();
    // Enter acts only when the focus is inside this window.
    if (focus == nullptr || focus->window() != this) {
        return;
    }
    // A focused button takes a Space press and release as a click, so Enter runs the focused task
    // or tab.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
}

void CTrellisDlg::ShowLauncher() {
    show();
}

void CTrellisDlg::HideLauncher() {
    hide();
}

void CTrellisDlg::SendCloseRequest() {
    // Closes at once, while the caller is still running.
    close();
}

void CTrellisDlg::PostCloseRequest() {
    // The close is queued, so the window closes only after the current handler, such as a menu
    // command, has returned.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void CTrellisDlg::ShowSystemError(int errnoValue, const QString& subject) {
    const QString text = sys::SystemErrorText(errnoValue);
    // An empty subject shows the system text alone; otherwise the message reads "subject: text".
    ui::MessageBox(this, subject.isEmpty() ? text : subject + QStringLiteral(": ") + text,
                   m_config.windowTitle, ui::MB_OK | ui::MB_ICONERROR);
}

}  // namespace hearthdesk
