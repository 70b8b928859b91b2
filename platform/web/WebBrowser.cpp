#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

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

}  // namespace

CWebBrowser::CWebBrowser(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CWebBrowser::~CWebBrowser() = default;

bool CWebBrowser::EngineStarted() {
    return ProfileMade();
}

void CWebBrowser::PrepareApplication() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CWebBrowser::EnsureView() {
    if (m_view != nullptr) {
        return;
    }
    m_view = new QWebEngineView(this);
    auto* page = new QWebEnginePage(SharedProfile(), m_view);
    m_view->setPage(page);
    layout()->addWidget(m_view);
    connect(page, &QWebEnginePage::loadStarted, this, [this] { OnLoadStarted(); });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) { OnLoadFinished(ok); });
    connect(page, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
        if (TrustedByExtraCa(error)) {
            error.acceptCertificate();
        } else {
            qCWarning(lcWeb) << "certificate refused for" << Loggable(error.url()) << ":"
                             << error.description();
            error.rejectCertificate();
        }
    });
}

void CWebBrowser::Navigate(const QString& url) {
    EnsureView();
    CopyInetCookies(m_view->page()->profile());
    m_view->page()->load(QUrl(url));
}

void CWebBrowser::Stop() {
    if (m_view != nullptr) {
        m_view->page()->triggerAction(QWebEnginePage::Stop);
    }
}

QString CWebBrowser::LocationURL() const {
    return m_view != nullptr ? m_view->page()->url().toString(QUrl::FullyEncoded) : QString();
}

QWebEnginePage* CWebBrowser::Page() const {
    return m_view != nullptr ? m_view->page() : nullptr;
}

void CWebBrowser::OnLoadStarted() {
    ++m_loadSerial;
}

void CWebBrowser::OnLoadFinished(bool ok) {
    const unsigned serial = m_loadSerial;
    if (!ok) {
        qCWarning(lcWeb) << "page did not load:" << Loggable(m_view->page()->url());
        m_bodyText.clear();
        if (m_onDocumentComplete) {
            m_onDocumentComplete();
        }
        return;
    }
    QPointer<CWebBrowser> self(this);
    m_view->page()->runJavaScript(QString::fromLatin1(kBodyTextScript),
                                  QWebEngineScript::ApplicationWorld,
                                  [self, serial](const QVariant& text) {
                                      if (self == nullptr || serial != self->m_loadSerial) {
                                          return;  // a newer page is loading
                                      }
                                      self->m_bodyText = text.toString().trimmed();
                                      if (self->m_onDocumentComplete) {
                                          self->m_onDocumentComplete();
                                      }
                                  });
}

}  // namespace web
