#include "WebPreviewSurface.h"

#include <QLoggingCategory>
#include <QMenu>
#include <QPageLayout>
#include <QMutex>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcWebPreview, "app.vastel.clipboard.preview")

// Blocks every request the preview's policy refuses (the network, other files).
class PreviewRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    PreviewRequestInterceptor(bool (*isAllowed)(const QUrl &, const QUrl &), QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_isAllowed(isAllowed)
    {
    }

    void setPageFile(const QUrl &file)
    {
        const QMutexLocker lock(&m_mutex);
        m_pageFile = file;
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        QUrl pageFile;
        {
            const QMutexLocker lock(&m_mutex);
            pageFile = m_pageFile;
        }
        // Without a policy nothing but the page's own data may load.
        if (!m_isAllowed || !m_isAllowed(info.requestUrl(), pageFile)) {
            qCDebug(lcWebPreview, "blocked a request with scheme %s", qPrintable(info.requestUrl().scheme()));
            info.block(true);
        }
    }

private:
    bool (*m_isAllowed)(const QUrl &, const QUrl &);
    QMutex m_mutex;
    QUrl m_pageFile;
};

// Decides every navigation of the preview: the page itself loads, clicked links are
// reported, everything else is cancelled.
class PreviewPage final : public QWebEnginePage {
public:
    PreviewPage(QWebEngineProfile *profile, WebPreviewSurface *surface)
        : QWebEnginePage(profile, surface)
        , m_surface(surface)
    {
        // Links that ask for a new window arrive here instead of as a navigation.
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            if (request.isUserInitiated() && m_surface->m_events.linkActivated)
                m_surface->m_events.linkActivated(request.requestedUrl());
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            if (m_surface->m_events.linkActivated)
                m_surface->m_events.linkActivated(url);
            return false;
        }
        if (!isMainFrame)
            return false;
        const QString scheme = url.scheme();
        return scheme == QLatin1String("data") || scheme == QLatin1String("about")
            || (!m_surface->m_pageFile.isEmpty() && url == m_surface->m_pageFile);
    }

private:
    WebPreviewSurface *m_surface;
};

WebPreviewSurface::WebPreviewSurface(QWidget *parent, Events events)
    : QWidget(parent)
    , m_events(std::move(events))
{
    // A profile without a storage name is off the record: cookies, caches and local
    // storage stay in memory, and each preview has its own.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_interceptor = new PreviewRequestInterceptor(m_events.isAllowedRequest, m_profile);
    m_profile->setUrlRequestInterceptor(m_interceptor);

    QWebEngineSettings *settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    m_view = new QWebEngineView(this);
    auto *page = new PreviewPage(m_profile, this);
    m_view->setPage(page);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_events.loadFinished)
            m_events.loadFinished(ok);
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_events.renderProcessEnded)
            m_events.renderProcessEnded();
    });

    // Only copying makes sense in a read-only page; the engine's menu would offer
    // reloading, saving and opening links in new windows.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        QMenu menu(this);
        menu.addAction(m_view->pageAction(QWebEnginePage::Copy));
        menu.addAction(m_view->pageAction(QWebEnginePage::SelectAll));
        menu.exec(m_view->mapToGlobal(position));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

WebPreviewSurface::~WebPreviewSurface()
{
    // The page must go before the profile it uses (a child of this widget).
    QWebEnginePage *page = this->page();
    delete m_view;
    m_view = nullptr;
    delete page;
}

void WebPreviewSurface::setBackground(const QColor &colour)
{
    if (m_view->page()->backgroundColor() != colour)
        m_view->page()->setBackgroundColor(colour);
}

QWebEnginePage *WebPreviewSurface::page() const
{
    return m_view ? m_view->page() : nullptr;
}

void WebPreviewSurface::showPage(const QString &prepared)
{
    m_pageFile.clear();
    m_interceptor->setPageFile(m_pageFile);
    m_view->page()->setHtml(prepared, QUrl());
}

void WebPreviewSurface::showFile(const QUrl &file)
{
    m_pageFile = file;
    m_interceptor->setPageFile(m_pageFile);
    m_view->page()->load(m_pageFile);
}

void WebPreviewSurface::printToPdf(const QPageLayout &layout, std::function<void(const QByteArray &)> done)
{
    m_view->page()->printToPdf(std::move(done), layout);
}

void WebPreviewSurface::copySelection()
{
    m_view->page()->triggerAction(QWebEnginePage::Copy);
}

void WebPreviewSurface::selectAll()
{
    m_view->page()->triggerAction(QWebEnginePage::SelectAll);
}

QWidget *WebPreviewSurface::inputWidget()
{
    // The engine draws into a widget of its own inside the view once a page is there.
    return m_view->focusProxy() ? m_view->focusProxy() : m_view;
}
