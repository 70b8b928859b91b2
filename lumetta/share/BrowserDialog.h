#pragma once
// The maximised browser window in which the user answers the permission page
// of the authorisation dialog. It ends by itself once the login-success page
// gives the token (or the refusal): it hides at once and ends a while later,
// so the page's last requests can finish. Closing it ends it with no token.
//
// Threads: the user-interface thread; the close-later thread only waits and
// posts UWM_BROWSER_DONE, and is joined when the window is destroyed.

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ui/Window.h"

namespace web {
class CWebBrowser;
}

class CBrowserDialog : public ui::Window {
public:
    explicit CBrowserDialog(const QString& url, QWidget* parent = nullptr);
    ~CBrowserDialog() override;

    static constexpr int IDC_BROWSER = 1049;
    static constexpr int kCloseDelayMs = 10000;

    QString m_strUrl;
    // Empty until found; may hold "user_denied" after a refusal.
    QString m_strToken;
    // How long the hidden window waits before it ends.
    int m_closeDelayMs = kCloseDelayMs;

    web::CWebBrowser* Browser() const { return m_pBrowser; }

protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void showEvent(QShowEvent* event) override;

private:
    void DocumentCompleteWebControl();
    void ProcessResponse();
    void CloseLaterThread();

    web::CWebBrowser* m_pBrowser = nullptr;
    bool m_bNavigated = false;
    bool m_bTokenFound = false;
    std::thread m_closeLater;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bDestroying = false;  // guarded by m_mutex
};
