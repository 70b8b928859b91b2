#pragma once
// The launcher's main window: the drawn title band, the tabs with their task
// buttons and the footer, all drawn from pictures rendered once at start.
// It runs modally (RunModal) until a close request, which ends the run with
// IDOK; it answers the "are you me" probe and runs window-menu entries.

#include <QImage>
#include <memory>
#include <vector>

#include "hearthdesk/config/ConfigDocument.h"
#include "hearthdesk/config/LauncherConfig.h"
#include "hearthdesk/tasks/TaskExecution.h"
#include "hearthdesk/ui/Layout.h"
#include "hearthdesk/ui/ThemeResources.h"
#include "hearthdesk/ui/TitleBar.h"
#include "platform/ui/Window.h"

namespace hearthdesk {

class CTabControlDialog;
class CMyStatic;

// The Enter key's command: it presses the focused button.
constexpr unsigned kEnterCommand = 32772;

class CTrellisDlg : public ui::Window, public LauncherWindow {
public:
    explicit CTrellisDlg(const ConfigDocument& config, QWidget* parent = nullptr);
    ~CTrellisDlg() override;

    const LayoutMetrics& Metrics() const { return m_metrics; }
    CTabControlDialog& TabControl() const { return *m_tabControl; }
    CMyStatic& Footer() const { return *m_footer; }
    const CTitleBar& TitleBar() const { return m_titleBar; }
    const std::vector<WindowMenuItem>& WindowMenu() const { return m_windowMenu; }
    // Where the client area starts in the window.
    QPoint ClientOrigin() const { return {0, m_nonClientHeight}; }

    // A command of the window menu, the Enter key or the title band.
    void OnCommand(unsigned id);

    // LauncherWindow
    void ShowLauncher() override;
    void HideLauncher() override;
    void SendCloseRequest() override;
    void PostCloseRequest() override;
    void ShowSystemError(int errnoValue, const QString& subject) override;

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Presses and releases on the title band's buttons; the rest goes to the
    // window's own dragging.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The screen's free area (without panels), which the window stays in.
    QRect ScreenArea() const;
    void CreateControls();
    void BuildBackBuffers();
    // Pops the window menu up at globalPos and runs the chosen command.
    void ShowWindowMenu(QPoint globalPos);
    // Whether a press at point (window coordinates) drags the window.
    bool IsCaption(QPoint point) const;
    void PressEnter();
    void DrawPressedPart(bool pressed);

    LauncherConfiguration m_config;
    LauncherFonts m_fonts;
    FrameMetrics m_frame;
    int m_nonClientHeight = 0;
    LayoutMetrics m_metrics;
    CTabControlDialog* m_tabControl = nullptr;
    CMyStatic* m_footer = nullptr;
    QImage m_backBuffer;
    QImage m_tabSelected, m_tabMouseOver, m_taskMouseOver;
    CTitleBar m_titleBar;
    QImage m_menuButtonLook;  // the menu button as drawn now
    std::vector<WindowMenuItem> m_windowMenu;
    WaitRecord m_waitRecord;  // of the window-menu entries

    int m_nPressedPart = PartNone;  // a button of the title band held down
};

}  // namespace hearthdesk
