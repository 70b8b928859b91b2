#include "hearthdesk/ui/TrellisDlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QVBoxLayout>

#include "hearthdesk/config/LauncherConfig.h"
#include "hearthdesk/ui/LauncherMessages.h"
#include "platform/ui/Dialogs.h"

namespace hearthdesk {

CTrellisDlg::CTrellisDlg(const ConfigDocument& config, QWidget* parent) : ui::Window(parent) {
    const LauncherConfiguration launcher = ReadLauncherConfiguration(config);
    setWindowTitle(launcher.windowTitle);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(launcher.windowTitle, this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    resize(400, 200);
}

int CTrellisDlg::DoModal() {
    QEventLoop loop;
    m_modalLoop = &loop;
    show();
    loop.exec();
    m_modalLoop = nullptr;
    hide();
    return m_result;
}

void CTrellisDlg::EndDialog(int result) {
    m_result = result;
    if (m_modalLoop != nullptr) {
        m_modalLoop->quit();
    }
}

ui::LRESULT CTrellisDlg::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    static const ui::UINT areYouMe = ui::RegisterWindowMessage(kAreYouMeMessage);
    if (message == areYouMe) {
        return areYouMe;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

void CTrellisDlg::closeEvent(QCloseEvent* event) {
    EndDialog(ui::IDOK);
    event->accept();
}

}  // namespace hearthdesk
