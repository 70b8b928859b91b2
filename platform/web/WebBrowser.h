#pragma once
// The embedded browser control of the sharing windows: Navigate, Stop, the
// page's body text, the current address and a DocumentComplete callback, over
// QtWebEngine.
//
// - The web engine starts with the first Navigate of any control in the
//   process, never before: a program that shows no page never pays for it.
//   The engine lives in a module of its own (EngineModule.h), loaded then,
//   so that its libraries are not even mapped before. Without the module a
//   navigation ends as a page that failed to load.
// - Every control of the process browses with one profile that keeps nothing
//   on disk and shares the process cookie store of the internet calls
//   (platform/inet) both ways: the store's cookies are copied in before each
//   navigation, and every cookie a page sets is copied back at once.
// - Server certificates are checked by the engine; one it cannot place is
//   accepted only when it chains to the CA file named by LUMETTA_CA_FILE and
//   names the page's host.
// - DocumentComplete is called once per finished load of the top page (also
//   a failed one, whose text is then empty), after the body text and the
//   address have been read, so both are at hand in the callback.
//
// Threads: the user-interface thread only.

#include <QString>
#include <QWidget>
#include <functional>

class QWebEnginePage;

namespace web {

class CEngineView;

class CWebBrowser : public QWidget {
public:
    explicit CWebBrowser(QWidget* parent = nullptr);
    ~CWebBrowser() override;

    void Navigate(const QString& url);
    void Stop();
    // The body's plain text, trimmed, as it stood when the last page finished
    // loading; empty before the first page and for a page without a body.
    QString BodyText() const { return m_bodyText; }
    // The address of the page shown, with its query and fragment.
    QString LocationURL() const;
    void SetDocumentComplete(std::function<void()> handler) {
        m_onDocumentComplete = std::move(handler);
    }

    // The page, for driving it; null until the first Navigate.
    QWebEnginePage* Page() const;
    // Whether any control of the process has started the web engine.
    static bool EngineStarted();
    // Called before the application object is made: the web engine needs
    // its contexts shared. Starts nothing.
    static void PrepareApplication();

private:
    // Makes the engine's view on first use; false without the module.
    bool EnsureView();

    CEngineView* m_view = nullptr;  // a child of the control
    QString m_bodyText;
    std::function<void()> m_onDocumentComplete;
};

}  // namespace web
