/*
 * Until the first Navigate, the control holds only an empty zero-margin layout. EnsureView then
 * loads the module and adds its view, whose callback stores the body text before calling the
 * DocumentComplete handler. Stop, LocationURL and Page forward to the view and give nothing before
 * it exists.
 */
#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/web/EngineModule.h"
#include "platform/web/Log.h"

namespace web {

CWebBrowser::CWebBrowser(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CWebBrowser::~CWebBrowser() = default;

bool CWebBrowser::EngineStarted() {
    // The module is asked for only once it is loaded, so this query cannot start a load;
    // LoadEngineModule then returns the cached module.
    const EngineModule* module = EngineModuleLoaded() ? LoadEngineModule() : nullptr;
    return module != nullptr && module->engineStarted();
}

void CWebBrowser::PrepareApplication() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

bool CWebBrowser::EnsureView() {
    if (m_view != nullptr) {
        return true;
    }
    const EngineModule* module = LoadEngineModule();
    if (module == nullptr) {
        return false;
    }
    // The text is stored before the handler runs, so BodyText is current inside it. The view is a
    // child of this control, so it does not outlive the captured this.
    m_view = module->createView(this, [this](const QString& bodyText) {
        m_bodyText = bodyText;
        if (m_onDocumentComplete) {
            m_onDocumentComplete();
        }
    });
    layout()->addWidget(m_view);
    return true;
}

void CWebBrowser::Navigate(const QString& url) {
    if (EnsureView()) {
        m_view->Navigate(url);
        return;
    }
    // Without the engine no page loads; the caller hears of it as of any
    // page that failed, from the event loop as a page's end would come.
    m_bodyText.clear();
    // With this control as context, the handler runs after Navigate has returned, and not at all
    // if the control is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_onDocumentComplete) {
            m_onDocumentComplete();
        }
    });
}

void CWebBrowser::Stop() {
    if (m_view != nullptr) {
        m_view->Stop();
    }
}

QString CWebBrowser::LocationURL() const {
    return m_view != nullptr ? m_view->LocationURL() : QString();
}

QWebEnginePage* CWebBrowser::Page() const {
    return m_view != nullptr ? m_view->Page() : nullptr;
}

}  // namespace web
