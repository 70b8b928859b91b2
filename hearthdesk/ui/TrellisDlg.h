#pragma once
// The launcher's main window, in its first, plain form: the configured title
// on an otherwise empty window. It already behaves as the start-up expects of
// the main window: it is built from the configuration document, runs modally
// through DoModal, answers the "are you me" probe, and ends on a close request.

#include "hearthdesk/config/ConfigDocument.h"
#include "platform/ui/Window.h"

class QEventLoop;

namespace hearthdesk {

class CTrellisDlg : public ui::Window {
public:
    explicit CTrellisDlg(const ConfigDocument& config, QWidget* parent = nullptr);

    // Shows the window and returns once it has ended, with its result.
    int DoModal();
    void EndDialog(int result);

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QEventLoop* m_modalLoop = nullptr;
    int m_result = 0;
};

}  // namespace hearthdesk
