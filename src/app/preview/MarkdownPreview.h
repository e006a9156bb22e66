#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class PreviewEngine;
class PreviewSurface;
class QLabel;
class QPageLayout;
class QTemporaryDir;
class QWebEnginePage;
class QWebEngineView;

// Shows a rendered HTML page read-only: no scripts, no website data kept, nothing
// loaded from the network, on the colour of its surroundings, light or dark as they
// are, and every clicked web or mail link handed to the desktop instead of followed.
// The page is loaded again only when its prepared text really changes.
//
// The web engine is a module loaded on demand (PreviewEngine): creating a preview
// costs a plain widget, and the engine starts when the first page is to be shown. When
// the preview's window closes its page is let go, and loaded again when it shows. A
// page whose engine process ended (the helper process that draws it, or the engine's
// own process for the page) is loaded again, by a new process, at once when it shows,
// else when it next shows; a page that keeps ending its engine is given up after a few
// tries, and the preview says so in place of the page, until a page is given again or
// the preview shows again.
class MarkdownPreview final : public QWidget {
    Q_OBJECT
public:
    explicit MarkdownPreview(QWidget *parent = nullptr);
    ~MarkdownPreview() override;

    // Shows `html` in the colour scheme of the surrounding palette, or as paper.
    void setHtml(const QString &html);
    // Shows pages from now on as they are exported: in the light scheme on `paper`
    // where the page paints nothing, whatever the surroundings. Prints always are.
    void setPaper(const QColor &paper);
    // Shows `html` in the given colour scheme.
    void update(const QString &html, bool dark);

    // Lays `html` out as printed pages and hands the PDF to `done` on the main thread,
    // empty when the page could not be loaded or printed. The page is taken as given,
    // without the preview's padding and colour scheme, under the same protections (no
    // script, nothing remote). The widget need not be shown. One print at a time: a
    // new call replaces the page of a print still loading, which then ends empty.
    void printToPdf(const QString &html, const QPageLayout &layout, std::function<void(const QByteArray &pdf)> done);

    // The page as shown: 24 pixels of padding in every body rule, the colour scheme as
    // a meta element before "</head>" (when dark, with `background` as the root's colour
    // below all of the page's own rules), and the page's dark-mode rules switched on or
    // off to match (the engine's own notion of the desktop's scheme may differ).
    static QString preparedPage(const QString &html, bool dark, const QColor &background);
    // The colour the preview stands on: that of the nearest enclosing widget that
    // fills its background (the window at the latest).
    QColor surroundingColour() const;
    // What the engine paints where the page paints nothing: white paper for a print,
    // the paper given, else the surroundings.
    QColor backgroundColour() const;

    // What the preview says in place of a page it gave up on; empty while it has none.
    QString notice() const;

    // The prepared page last loaded (empty before the first load).
    QString lastHTML() const { return m_lastHTML; }
    // How many times a page was loaded.
    int loadCount() const { return m_loadCount; }
    bool isDark() const { return m_dark; }
    // The engine's view and page; null until the first page was shown (and when the
    // engine module cannot be loaded). Callers that use them link Qt WebEngine.
    QWebEngineView *view() const;
    QWebEnginePage *page() const;
    // Whether the engine module has been loaded into this process.
    static bool engineLoaded();
    // The engine previews made from now on draw with, in place of the module loaded
    // into this process (null): the program's helper process (PreviewHostClient).
    static void setEngine(PreviewEngine *engine);

    // Where clicked links go; the desktop's handler (QDesktopServices) unless replaced.
    std::function<void(const QUrl &)> openExternally;

    // Whether a request for `url` may be made by a preview: only the page itself and
    // data embedded in it, never the network or other files.
    static bool isAllowedRequest(const QUrl &url, const QUrl &pageFile);

Q_SIGNALS:
    void loadFinished(bool ok);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Counts a load, and shows the page unless the window is closed. False when the page
    // could not be handed to the engine.
    bool load(const QString &prepared);
    bool present(const QString &prepared);
    // Follows the window the preview is in, to let the page go when it closes.
    void watchWindow();
    void releaseIfClosed();
    void pageLoaded(bool ok);
    // The process that drew the page ended: what it showed is gone.
    void engineEnded();
    void drawAgain();
    // Shows `text` in place of the page, or the page again when empty.
    void showNotice(const QString &text);
    void finishPrint(const QByteArray &pdf);
    // The engine's surface, made on first use; null when the module is missing.
    PreviewSurface *surface();
    void linkActivated(const QUrl &url);

    PreviewSurface *m_surface = nullptr;
    QLabel *m_unavailable = nullptr;
    QLabel *m_notice = nullptr;
    QPointer<QWidget> m_window;
    // The page was let go with the window; it comes back when the preview shows.
    bool m_released = false;
    // The page on screen went with its engine's process and waits to be drawn again.
    bool m_lost = false;
    // When the page was last drawn again after its engine ended, and how often since.
    QElapsedTimer m_redrawn;
    int m_redraws = 0;
    QString m_html;
    QString m_lastHTML;
    bool m_dark = false;
    bool m_hasInput = false;
    // Invalid unless pages are shown as paper.
    QColor m_paper;
    int m_loadCount = 0;
    // Pages too large for an in-memory load go through a private file.
    std::unique_ptr<QTemporaryDir> m_spill;
    // The print waiting for its page to load or print.
    std::function<void(const QByteArray &)> m_printDone;
    std::unique_ptr<QPageLayout> m_printLayout;
};
