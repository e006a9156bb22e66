#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QByteArray;
class QPageLayout;
class QWebEnginePage;
class QWebEngineView;
class QWidget;

// The seam between MarkdownPreview and the web engine that draws it. The engine lives
// in a module of its own (src/plugins/webpreview), loaded the first time a preview has
// a page to show, so that a program that never previews maps no part of the engine and
// creates no OpenGL context. The program itself loads it in a helper process of its own
// (PreviewHost), whose surfaces it embeds through this same seam. Main thread only.

// One engine view: the page as MarkdownPreview prepared it, with its navigation and
// request policy applied. Owned by the widget it was created in.
class PreviewSurface {
public:
    struct Events {
        // A link the user activated; MarkdownPreview decides what is opened.
        std::function<void(const QUrl &)> linkActivated;
        std::function<void(bool ok)> loadFinished;
        // The engine's process for the page ended (a crash); a print waiting ends empty.
        std::function<void()> renderProcessEnded;
        // Whether a request may be made while `pageFile` is shown (empty when the page
        // is in memory). Called on the engine's network thread: it must be pure.
        bool (*isAllowedRequest)(const QUrl &url, const QUrl &pageFile) = nullptr;
    };

    virtual ~PreviewSurface() = default;
    // The widget to lay out; it is a child of the parent given at creation.
    virtual QWidget *widget() = 0;
    // The opaque colour the page is drawn on where it paints nothing.
    virtual void setBackground(const QColor &colour) = 0;
    // Shows a page held in memory (small enough for a data URL).
    virtual void showPage(const QString &prepared) = 0;
    // Shows a page written to a private file.
    virtual void showFile(const QUrl &file) = 0;
    // Prints the page shown as PDF; `done` gets the bytes (empty on failure).
    virtual void printToPdf(const QPageLayout &layout, std::function<void(const QByteArray &)> done) = 0;
    // The page's own editing actions, those of its context menu.
    virtual void copySelection() = 0;
    virtual void selectAll() = 0;
    // The widget the page's keys and focus go to.
    virtual QWidget *inputWidget() = 0;
    // The engine's own objects, for callers that link the engine themselves (tests);
    // null where the engine runs in another process.
    virtual QWebEngineView *view() const = 0;
    virtual QWebEnginePage *page() const = 0;
};

// What the module provides: surfaces, each with its own off-the-record profile. A
// surface made without a parent is a window of its own.
class PreviewEngine {
public:
    virtual ~PreviewEngine() = default;
    virtual PreviewSurface *createSurface(QWidget *parent, PreviewSurface::Events events) = 0;
};

#define PreviewEngine_iid "app.vastel.PreviewEngine/3"
Q_DECLARE_INTERFACE(PreviewEngine, PreviewEngine_iid)
