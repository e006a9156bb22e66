#pragma once

#include "preview/PreviewEngine.h"

#include <QWidget>

class PreviewRequestInterceptor;
class QWebEngineProfile;

// One preview drawn by Qt WebEngine: an off-the-record profile of its own with
// JavaScript, storage, plugins and error pages off, every request the policy refuses
// blocked, navigation limited to the page itself, clicked links reported, and a
// context menu of Copy and Select All only.
class WebPreviewSurface final : public QWidget, public PreviewSurface {
    Q_OBJECT
public:
    WebPreviewSurface(QWidget *parent, Events events);
    ~WebPreviewSurface() override;

    QWidget *widget() override { return this; }
    void setBackground(const QColor &colour) override;
    void showPage(const QString &prepared) override;
    void showFile(const QUrl &file) override;
    void printToPdf(const QPageLayout &layout, std::function<void(const QByteArray &)> done) override;
    void copySelection() override;
    void selectAll() override;
    QWidget *inputWidget() override;
    QWebEngineView *view() const override { return m_view; }
    QWebEnginePage *page() const override;

private:
    friend class PreviewPage;

    Events m_events;
    QUrl m_pageFile;
    QWebEngineProfile *m_profile = nullptr;
    PreviewRequestInterceptor *m_interceptor = nullptr;
    QWebEngineView *m_view = nullptr;
};
