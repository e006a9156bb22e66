#include "preview/MarkdownPreview.h"

#include "appearance/SystemColor.h"
#include "preview/PreviewEngine.h"
#include "preview/PreviewEngineModule.h"
#include "settings/Localization.h"
#include "support/SecureFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPreview, "app.vastel.clipboard.preview")

namespace {
// An in-memory page travels as a percent-encoded data URL, which the engine caps at
// 2 MiB; larger pages are loaded from a private file instead.
constexpr qsizetype maximumDataUrlSize = 2 * 1024 * 1024 - 64;

// The engine previews made from now on use, when not the module in this process.
PreviewEngine *sharedEngine = nullptr;

// A page whose engine ended is drawn again at most this often within the period: one
// that ends every engine that draws it is then left alone.
constexpr int maximumRedraws = 3;
constexpr qint64 redrawPeriodMs = 60'000;

bool isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

MarkdownPreview::MarkdownPreview(QWidget *parent)
    : QWidget(parent)
{
    openExternally = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dark = isDarkPalette(palette());
}

MarkdownPreview::~MarkdownPreview()
{
    // Before this widget is half gone: the engine may still report to it while its
    // page is torn down.
    delete m_surface;
}

bool MarkdownPreview::engineLoaded()
{
    return PreviewEngineModule::isLoaded();
}

void MarkdownPreview::setEngine(PreviewEngine *engine)
{
    sharedEngine = engine;
}

QWebEngineView *MarkdownPreview::view() const
{
    return m_surface ? m_surface->view() : nullptr;
}

QWebEnginePage *MarkdownPreview::page() const
{
    return m_surface ? m_surface->page() : nullptr;
}

PreviewSurface *MarkdownPreview::surface()
{
    if (m_surface || m_unavailable)
        return m_surface;
    if (PreviewEngine *engine = sharedEngine ? sharedEngine : PreviewEngineModule::load()) {
        PreviewSurface::Events events;
        events.linkActivated = [this](const QUrl &url) { linkActivated(url); };
        events.loadFinished = [this](bool ok) { pageLoaded(ok); };
        events.renderProcessEnded = [this] { engineEnded(); };
        events.isAllowedRequest = &MarkdownPreview::isAllowedRequest;
        m_surface = engine->createSurface(this, std::move(events));
        layout()->addWidget(m_surface->widget());
        // A page made while its window is hidden also goes when that window closes.
        watchWindow();
        return m_surface;
    }
    m_unavailable = new QLabel(Localization::text("无法加载预览组件"), this);
    m_unavailable->setAlignment(Qt::AlignCenter);
    m_unavailable->setWordWrap(true);
    layout()->addWidget(m_unavailable);
    return nullptr;
}

QString MarkdownPreview::preparedPage(const QString &html, bool dark, const QColor &background)
{
    QString page = html;
    page.replace(QStringLiteral("body{"), QStringLiteral("body{padding:24px;box-sizing:border-box;"));
    // In the dark scheme the engine paints a dark grey of its own where the page paints
    // nothing: the surroundings' colour goes on the page's root instead, in a rule any
    // rule of the page outweighs (:where has no weight).
    const QString scheme = dark ? QStringLiteral("<meta name=\"color-scheme\" content=\"dark\"><style>:where(html){background:")
            + background.name(QColor::HexRgb) + QStringLiteral("}</style>")
                                : QStringLiteral("<meta name=\"color-scheme\" content=\"light\">");
    page.replace(QStringLiteral("</head>"), scheme + QStringLiteral("</head>"));
    page.replace(QStringLiteral("@media(prefers-color-scheme:dark)"),
                 dark ? QStringLiteral("@media all") : QStringLiteral("@media not all"));
    return page;
}

QColor MarkdownPreview::surroundingColour() const
{
    const QWidget *filled = this;
    while (!filled->isWindow() && !filled->autoFillBackground())
        filled = filled->parentWidget();
    QColor colour = filled->palette().color(filled->backgroundRole());
    colour.setAlpha(255);
    return colour;
}

QColor MarkdownPreview::backgroundColour() const
{
    // Paper is white, as a browser shows the exported page: the window's grey, or its
    // dark grey under the page's dark text, would be printed.
    if (m_printDone)
        return QColor(Qt::white);
    return m_paper.isValid() ? m_paper : surroundingColour();
}

void MarkdownPreview::setHtml(const QString &html)
{
    update(html, !m_paper.isValid() && isDarkPalette(palette()));
}

void MarkdownPreview::setPaper(const QColor &paper)
{
    m_paper = paper;
    if (m_hasInput)
        setHtml(m_html);
}

void MarkdownPreview::update(const QString &html, bool dark)
{
    m_html = html;
    m_dark = dark;
    m_hasInput = true;
    const QColor background = backgroundColour();
    // A light page does not hold the colour: a new one is given to the engine even when
    // the page stays as it is.
    if (m_surface)
        m_surface->setBackground(background);
    const QString prepared = preparedPage(html, dark, background);
    // Canonically equivalent texts are the same page; one whose engine ended is shown
    // again all the same.
    if (prepared.normalized(QString::NormalizationForm_C) == m_lastHTML.normalized(QString::NormalizationForm_C)) {
        if (m_lost)
            drawAgain();
        return;
    }
    m_lost = false;
    m_lastHTML = prepared;
    load(prepared);
}

bool MarkdownPreview::load(const QString &prepared)
{
    ++m_loadCount;
    // A preview whose window is closed keeps its page for when it shows again.
    if (m_released)
        return true;
    return present(prepared);
}

bool MarkdownPreview::present(const QString &prepared)
{
    PreviewSurface *engine = surface();
    showNotice(QString());
    if (!engine) {
        Q_EMIT loadFinished(false);
        return false;
    }
    // Opaque from the first picture on: Qt WebEngine (6.4) stops showing new pictures of
    // a see-through view once the page covers it with an opaque background of its own
    // (the SVG preview's page does), until the view is resized.
    engine->setBackground(backgroundColour());
    const QByteArray bytes = prepared.toUtf8();
    if (bytes.toPercentEncoding().size() <= maximumDataUrlSize) {
        engine->showPage(prepared);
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
    engine->showFile(QUrl::fromLocalFile(path));
    return true;
}

void MarkdownPreview::watchWindow()
{
    QWidget *window = this->window();
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_window->installEventFilter(this);
}

bool MarkdownPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Looked at once the closing is over: a window hidden only to be shown again at
    // once (made anew by its toolkit) keeps its page.
    if (watched == m_window && event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, &MarkdownPreview::releaseIfClosed);
    return QWidget::eventFilter(watched, event);
}

void MarkdownPreview::releaseIfClosed()
{
    if (!m_surface || m_printDone || window()->isVisible())
        return;
    qCDebug(lcPreview, "the preview's window closed: its page is let go");
    delete m_surface;
    m_surface = nullptr;
    m_released = true;
}

void MarkdownPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    if (m_released) {
        m_released = false;
        m_lost = false;
        if (!m_lastHTML.isEmpty())
            present(m_lastHTML);
    } else if (m_lost) {
        drawAgain();
    }
}

void MarkdownPreview::engineEnded()
{
    if (m_printDone) {
        finishPrint(QByteArray());
        return;
    }
    if (m_lastHTML.isEmpty() || m_released)
        return;
    m_lost = true;
    if (m_redrawn.isValid() && m_redrawn.elapsed() > redrawPeriodMs)
        m_redraws = 0;
    if (m_redraws >= maximumRedraws) {
        qCWarning(lcPreview, "the preview's engine keeps ending: the page waits until it is given again");
        showNotice(Localization::text(QT_TRANSLATE_NOOP("Vastel", "预览组件接连意外退出，已停止重试。\n"
                                                                  "内容改变或重新打开预览时会再试一次。")));
        return;
    }
    // After the engine's end has been dealt with everywhere, not inside it.
    QTimer::singleShot(0, this, [this] {
        if (m_lost && isVisible())
            drawAgain();
    });
}

void MarkdownPreview::drawAgain()
{
    if (!m_lost || m_released || m_lastHTML.isEmpty())
        return;
    m_lost = false;
    if (!m_redrawn.isValid() || m_redrawn.elapsed() > redrawPeriodMs) {
        m_redraws = 0;
        m_redrawn.start();
    }
    ++m_redraws;
    qCInfo(lcPreview, "the preview's engine ended: its page is drawn again");
    present(m_lastHTML);
}

QString MarkdownPreview::notice() const
{
    return m_notice && !m_notice->isHidden() ? m_notice->text() : QString();
}

void MarkdownPreview::showNotice(const QString &text)
{
    if (text.isEmpty() && !m_notice)
        return;
    if (!m_notice) {
        m_notice = new QLabel(this);
        m_notice->setObjectName(QStringLiteral("previewNotice"));
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAlignment(Qt::AlignCenter);
        m_notice->setWordWrap(true);
        m_notice->setContentsMargins(24, 24, 24, 24);
        SystemColor::tint(m_notice, QPalette::WindowText, &SystemColor::secondaryText);
        layout()->addWidget(m_notice);
    }
    // The engine's picture is gone with its process: the words stand in its place (a
    // window drawn by another process would cover them), the whole area theirs at once.
    if (m_surface)
        m_surface->widget()->setVisible(text.isEmpty());
    m_notice->setText(text);
    m_notice->setVisible(!text.isEmpty());
    layout()->activate();
}

void MarkdownPreview::pageLoaded(bool ok)
{
    Q_EMIT loadFinished(ok);
    // A page loaded for printing goes to the printer as soon as it is there.
    if (!m_printDone || !m_printLayout || !m_surface)
        return;
    if (!ok) {
        finishPrint(QByteArray());
        return;
    }
    const QPointer<MarkdownPreview> self(this);
    m_surface->printToPdf(*m_printLayout, [self](const QByteArray &pdf) {
        if (self)
            self->finishPrint(pdf);
    });
    m_printLayout.reset();
}

void MarkdownPreview::printToPdf(const QString &html, const QPageLayout &layout,
                                 std::function<void(const QByteArray &)> done)
{
    if (m_printDone)
        finishPrint(QByteArray());
    m_printDone = std::move(done);
    m_printLayout = std::make_unique<QPageLayout>(layout);
    // A print needs its page now, closed window or not.
    m_released = false;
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
