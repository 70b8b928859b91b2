/*
 * Shows the authorisation page in a web control that fills a maximised window, and checks each
 * finished document for the token. When share::ProcessDialogPage reports one, the dialog stores
 * it, stops the page and hides the window. It then starts a thread that posts UWM_BROWSER_DONE
 * after m_closeDelayMs, and the window procedure ends the dialog with IDOK on that message. The
 * destructor wakes that thread and joins it, so the thread does not post once destruction has
 * begun.
 */
#include "lumetta/share/BrowserDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <chrono>

#include "lumetta/log/DiagLog.h"
#include "lumetta/share/LoginCache.h"
#include "lumetta/share/ShareMessages.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/web/WebBrowser.h"

namespace {
constexpr const char kSource[] = "BrowserDialog";
}  // namespace

CBrowserDialog::CBrowserDialog(const QString& url, QWidget* parent)
    : ui::Window(parent, Qt::Dialog), m_strUrl(url) {
    setWindowTitle(QStringLiteral(
        "Facebook photo upload - Please give the permission to access your Facebook account"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page always fills the window.
    m_pBrowser = new web::CWebBrowser(this);
    ui::SetControlId(m_pBrowser, IDC_BROWSER);
    layout->addWidget(m_pBrowser);
    m_pBrowser->SetDocumentComplete([this] { DocumentCompleteWebControl(); });
    // Without a window manager nobody maximises it: it takes the screen
    // itself.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The primary screen's available area is set first; the maximised state is then requested
        // as well.
        setGeometry(screen->availableGeometry());
    }
    setWindowState(Qt::WindowMaximized);
}

CBrowserDialog::~CBrowserDialog() {
    {
        // The flag is set under the mutex, so the waiting thread's predicate sees it when
        // notified.
        std::lock_guard lock(m_mutex);
        m_bDestroying = true;
    }
    m_wake.notify_all();
    if (m_closeLater.joinable()) {
        m_closeLater.join();
    }
}

void CBrowserDialog::showEvent(QShowEvent* event) {
    ui::Window::showEvent(event);
    // Navigates on the first show only; a later show keeps the current page.
    if (!m_bNavigated) {
        m_bNavigated = true;
        m_pBrowser->Navigate(m_strUrl);
    }
}

void CBrowserDialog::DocumentCompleteWebControl() {
    DIAG_LOG(kSource, "CBrowserDialog::DocumentCompleteWebControl",
             QStringLiteral("On Document Complete"));
    ProcessResponse();
}

void CBrowserDialog::ProcessResponse() {
    DIAG_LOG(kSource, "CBrowserDialog::ProcessResponse", QStringLiteral("On ProcessResponse"));
    if (m_bTokenFound) {
        return;  // the window is on its way out
    }
    const QString text = m_pBrowser->BodyText();
    // The text of the pages of this flow holds no secret; the address does.
    DIAG_LOG(kSource, "CBrowserDialog::ProcessResponse", text);
    // The address goes along because the token is read from it on the success page.
    const share::PageResult result = share::ProcessDialogPage(text, m_pBrowser->LocationURL());
    if (result.outcome != share::PageOutcome::Token) {
        return;
    }
    // Set before Stop and hide, so any document that completes afterwards returns at the check
    // above.
    m_bTokenFound = true;
    m_strToken = result.token;
    m_pBrowser->Stop();
    CloseLaterThread();
}

void CBrowserDialog::CloseLaterThread() {
    hide();
    m_closeLater = std::thread([this] {
        std::unique_lock lock(m_mutex);
        // With a predicate, wait_for returns false only when the delay ran out while m_bDestroying
        // stayed false. The destructor's notify makes the predicate true, and the thread then ends
        // without posting. With the default 10000 ms, the hidden window ends about ten seconds
        // after the token.
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(m_closeDelayMs),
                             [this] { return m_bDestroying; })) {
            ui::PostMessage(this, UWM_BROWSER_DONE);
        }
    });
}

ui::LRESULT CBrowserDialog::WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (message == UWM_BROWSER_DONE) {
        // IDOK also for a refusal; m_strToken tells the caller which it was.
        EndDialog(ui::IDOK);
        return 0;
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}
