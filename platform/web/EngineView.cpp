// The web engine module: the view of a browser control over QtWebEngine, and
// the module's entry. Built as a module of its own and loaded by the control
// on its first navigation.

#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "platform/web/EngineModule.h"
#include "platform/web/Log.h"
#include "platform/web/WebProfile.h"

namespace web {

namespace {

// Read in a world of its own, so the page's scripts cannot change what we see.
constexpr char kBodyTextScript[] = "document.body ? document.body.innerText : ''";

// The address without query and fragment, which may hold a token.
QString Loggable(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

class CWebEngineView : public CEngineView {
public:
    CWebEngineView(QWidget* parent, DocumentCompleteHandler complete)
        : CEngineView(parent), m_complete(std::move(complete)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(this);
        auto* page = new QWebEnginePage(SharedProfile(), m_view);
        m_view->setPage(page);
        layout->addWidget(m_view);
        connect(page, &QWebEnginePage::loadStarted, this, [this] { ++m_loadSerial; });
        connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { OnLoadFinished(ok); });
        connect(page, &QWebEnginePage::certificateError, this,
                [](QWebEngineCertificateError error) {
                    if (TrustedByExtraCa(error)) {
                        error.acceptCertificate();
                    } else {
                        qCWarning(lcWeb) << "certificate refused for" << Loggable(error.url())
                                         << ":" << error.description();
                        error.rejectCertificate();
                    }
                });
    }

    void Navigate(const QString& url) override {
        CopyInetCookies(m_view->page()->profile());
        m_view->page()->load(QUrl(url));
    }
    void Stop() override { m_view->page()->triggerAction(QWebEnginePage::Stop); }
    QString LocationURL() const override {
        return m_view->page()->url().toString(QUrl::FullyEncoded);
    }
    QWebEnginePage* Page() const override { return m_view->page(); }

private:
    void OnLoadFinished(bool ok) {
        if (!ok) {
            qCWarning(lcWeb) << "page did not load:" << Loggable(m_view->page()->url());
            m_complete(QString());
            return;
        }
        const unsigned serial = m_loadSerial;
        QPointer<CWebEngineView> self(this);
        m_view->page()->runJavaScript(QString::fromLatin1(kBodyTextScript),
                                      QWebEngineScript::ApplicationWorld,
                                      [self, serial](const QVariant& text) {
                                          if (self == nullptr || serial != self->m_loadSerial) {
                                              return;  // a newer page is loading
                                          }
                                          self->m_complete(text.toString().trimmed());
                                      });
    }

    QWebEngineView* m_view = nullptr;
    unsigned m_loadSerial = 0;  // a text read for an earlier load is dropped
    DocumentCompleteHandler m_complete;
};

CEngineView* CreateView(QWidget* parent, DocumentCompleteHandler complete) {
    return new CWebEngineView(parent, std::move(complete));
}

const EngineModule kModule{kEngineModuleVersion, CreateView, ProfileMade};

}  // namespace

}  // namespace web

extern "C" __attribute__((visibility("default"))) const web::EngineModule*
lumetta_web_engine_module(const web::HostServices* host) {
    web::SetHostServices(host);
    return &web::kModule;
}
