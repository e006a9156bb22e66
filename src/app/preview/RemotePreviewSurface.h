#pragma once

#include "preview/PreviewEngine.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

class PreviewHostClient;
class QLabel;
struct PreviewHostMessage;

// A preview surface drawn by the preview host (PreviewHostClient): the host's X window
// for it, embedded here. Until that window is there the surface shows the colour the
// page stands on. The page's keys reach the host through this widget, which takes the
// keyboard when the user clicks into the page: the host's window never takes the X
// keyboard focus, so the program's own keys (Escape, Space) keep working over it. A
// host that goes away is started again by the next page shown.
class RemotePreviewSurface final : public QWidget, public PreviewSurface {
    Q_OBJECT
public:
    RemotePreviewSurface(PreviewHostClient &host, QWidget *parent, Events events);
    ~RemotePreviewSurface() override;

    QWidget *widget() override { return this; }
    void setBackground(const QColor &colour) override;
    void showPage(const QString &prepared) override;
    void showFile(const QUrl &file) override;
    void printToPdf(const QPageLayout &layout, std::function<void(const QByteArray &)> done) override;
    void copySelection() override;
    QWidget *inputWidget() override { return this; }
    QWebEngineView *view() const override { return nullptr; }
    QWebEnginePage *page() const override { return nullptr; }

    // From PreviewHostClient: a message about this surface, and the end of its host.
    void receive(const PreviewHostMessage &message);
    void hostLost();

public Q_SLOTS:
    // What the Edit menu calls on the widget with the keyboard.
    void copy() { copySelection(); }
    void selectAll() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Whether the surface has its place in the host, asked for now if need be.
    bool attached();
    // attached(), and when not, the page's load reported as failed.
    bool readyForPage();
    void embed(quint64 window);
    // Drops the embedded window; `hostHasIt` while the host still has that window (it
    // is then taken out of this program's window first).
    void letGoOfWindow(bool hostHasIt);
    void showUnavailable();
    void forwardKey(QKeyEvent *event);

    // Gone only at the very end of the program, after the last window.
    QPointer<PreviewHostClient> m_host;
    Events m_events;
    quint32 m_id = 0;
    QColor m_background;
    QPointer<QWindow> m_window;
    QWidget *m_container = nullptr;
    QLabel *m_unavailable = nullptr;
    quint32 m_nextPrint = 1;
    QHash<quint32, std::function<void(const QByteArray &)>> m_prints;
};
