#include "views/MarkdownPreview.h"

#include "support/SecureFile.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMutex>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcPreview, "app.vastel.clipboard.preview")

namespace {
// An in-memory page travels as a percent-encoded data URL, which the engine caps at
// 2 MiB; larger pages are loaded from a private file instead.
constexpr qsizetype maximumDataUrlSize = 2 * 1024 * 1024 - 64;

void prepareEngine()
{
    // The engine's sandbox cannot start as root (containers, CI); JavaScript is off and
    // nothing remote is loaded, so it is dropped only there.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

// Blocks every request but the page's own and the data embedded in it.
class PreviewRequestInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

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
        if (!MarkdownPreview::isAllowedRequest(info.requestUrl(), pageFile)) {
            qCDebug(lcPreview, "blocked a request with scheme %s", qPrintable(info.requestUrl().scheme()));
            info.block(true);
        }
    }

private:
    QMutex m_mutex;
    QUrl m_pageFile;
};

// Decides every navigation of the preview: the page itself loads, clicked web and mail
// links go to the desktop, everything else is cancelled.
class PreviewPage final : public QWebEnginePage {
public:
    PreviewPage(QWebEngineProfile *profile, MarkdownPreview *preview)
        : QWebEnginePage(profile, preview)
        , m_preview(preview)
    {
        // Links that ask for a new window arrive here instead of as a navigation.
        connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
            if (request.isUserInitiated())
                m_preview->linkActivated(request.requestedUrl());
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            m_preview->linkActivated(url);
            return false;
        }
        if (!isMainFrame)
            return false;
        const QString scheme = url.scheme();
        return scheme == QLatin1String("data") || scheme == QLatin1String("about")
            || (!m_preview->m_pageFile.isEmpty() && url == m_preview->m_pageFile);
    }

private:
    MarkdownPreview *m_preview;
};

MarkdownPreview::MarkdownPreview(QWidget *parent)
    : QWidget(parent)
{
    prepareEngine();
    openExternally = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // A profile without a storage name is off the record: cookies, caches and local
    // storage stay in memory, and each preview has its own.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_interceptor = new PreviewRequestInterceptor(m_profile);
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
    page->setBackgroundColor(Qt::transparent);
    m_view->setPage(page);
    m_view->setAttribute(Qt::WA_TranslucentBackground);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    connect(page, &QWebEnginePage::loadFinished, this, &MarkdownPreview::loadFinished);
    // A page loaded for printing goes to the printer as soon as it is there.
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!m_printDone || !m_printLayout)
            return;
        if (!ok) {
            finishPrint(QByteArray());
            return;
        }
        const QPointer<MarkdownPreview> self(this);
        this->page()->printToPdf([self](const QByteArray &pdf) {
            if (self)
                self->finishPrint(pdf);
        }, *m_printLayout);
        m_printLayout.reset();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        if (m_printDone)
            finishPrint(QByteArray());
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
    m_dark = palette().color(QPalette::Window).lightness() < 128;
}

MarkdownPreview::~MarkdownPreview()
{
    // The page must go before the profile it uses (a child of this widget).
    QWebEnginePage *page = this->page();
    delete m_view;
    m_view = nullptr;
    delete page;
}

QWebEnginePage *MarkdownPreview::page() const
{
    return m_view ? m_view->page() : nullptr;
}

QString MarkdownPreview::preparedPage(const QString &html, bool dark)
{
    QString page = html;
    page.replace(QStringLiteral("body{"), QStringLiteral("body{padding:24px;box-sizing:border-box;"));
    page.replace(QStringLiteral("</head>"), QStringLiteral("<meta name=\"color-scheme\" content=\"")
                                                + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                + QStringLiteral("\"></head>"));
    page.replace(QStringLiteral("@media(prefers-color-scheme:dark)"),
                 dark ? QStringLiteral("@media all") : QStringLiteral("@media not all"));
    return page;
}

void MarkdownPreview::setHtml(const QString &html)
{
    update(html, palette().color(QPalette::Window).lightness() < 128);
}

void MarkdownPreview::update(const QString &html, bool dark)
{
    m_html = html;
    m_dark = dark;
    m_hasInput = true;
    const QString prepared = preparedPage(html, dark);
    // Canonically equivalent texts are the same page.
    if (prepared.normalized(QString::NormalizationForm_C) == m_lastHTML.normalized(QString::NormalizationForm_C))
        return;
    m_lastHTML = prepared;
    load(prepared);
}

bool MarkdownPreview::load(const QString &prepared)
{
    ++m_loadCount;
    const QByteArray bytes = prepared.toUtf8();
    if (bytes.toPercentEncoding().size() <= maximumDataUrlSize) {
        m_pageFile.clear();
        m_interceptor->setPageFile(m_pageFile);
        m_view->page()->setHtml(prepared, QUrl());
        return true;
    }
    if (!m_spill)
        m_spill = std::make_unique<QTemporaryDir>(); // created 0700
    const QString path = m_spill->filePath(QStringLiteral("preview-%1.html").arg(m_loadCount));
    QString error;
    // The byte-order mark makes the engine read the file as UTF-8 whether or not the
    // page declares its encoding.
    if (!m_spill->isValid() || !SecureFile::writeAtomically(path, QByteArray("\xEF\xBB\xBF") + bytes, &error)) {
        qCWarning(lcPreview, "cannot hold a large preview page: %s", qPrintable(error));
        return false;
    }
    m_pageFile = QUrl::fromLocalFile(path);
    m_interceptor->setPageFile(m_pageFile);
    m_view->page()->load(m_pageFile);
    return true;
}

void MarkdownPreview::printToPdf(const QString &html, const QPageLayout &layout,
                                 std::function<void(const QByteArray &)> done)
{
    if (m_printDone)
        finishPrint(QByteArray());
    m_printDone = std::move(done);
    m_printLayout = std::make_unique<QPageLayout>(layout);
    // The next update() must load its page again.
    m_lastHTML.clear();
    if (!load(html)) {
        // Reported after the caller has returned, as a print that ran would be.
        QTimer::singleShot(0, this, [this] { finishPrint(QByteArray()); });
    }
}

void MarkdownPreview::finishPrint(const QByteArray &pdf)
{
    m_printLayout.reset();
    if (const std::function<void(const QByteArray &)> done = std::exchange(m_printDone, nullptr))
        done(pdf);
}

bool MarkdownPreview::isAllowedRequest(const QUrl &url, const QUrl &pageFile)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
        return true;
    return !pageFile.isEmpty() && url.adjusted(QUrl::RemoveFragment) == pageFile;
}

void MarkdownPreview::linkActivated(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http") || scheme == QLatin1String("mailto")) {
        if (openExternally)
            openExternally(url);
    }
}

void MarkdownPreview::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_hasInput)
        setHtml(m_html);
}
