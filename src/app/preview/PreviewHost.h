#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class PreviewEngine;
class PreviewHostChannel;
class PreviewSurface;
class QWidget;
class WindowEmbedding;
struct PreviewHostMessage;

// The preview host: the program started as `vastel --preview-host` by PreviewHostClient,
// with its end of their socket pair as descriptor 3. It loads the web engine's module
// and keeps one surface per preview of the program, each a window of its own that the
// program embeds: made off-screen, outside the window manager's care, never taking the
// X keyboard focus and not listening for keys, so that keys pressed over it reach the
// program's window (which hands the page its keys itself). It ends when the program
// closes the connection or goes away. Main thread only.
class PreviewHost final : public QObject {
    Q_OBJECT
public:
    // Runs the host with main()'s arguments; the process's exit status. `embedding`
    // outlives the host, as do the channel and the engine below.
    static int run(int &argc, char **argv, WindowEmbedding &embedding);

    PreviewHost(PreviewHostChannel &channel, PreviewEngine *engine, WindowEmbedding &embedding, QObject *parent = nullptr);
    ~PreviewHost() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void receive(const PreviewHostMessage &message);
    void create(quint32 id, const QSize &size);
    void print(quint32 id, const PreviewHostMessage &message);
    void key(PreviewSurface *surface, const PreviewHostMessage &message);
    void focus(PreviewSurface *surface, bool focused);
    void send(const PreviewHostMessage &message);

    PreviewHostChannel &m_channel;
    PreviewEngine *m_engine;
    WindowEmbedding &m_embedding;
    QHash<quint32, PreviewSurface *> m_surfaces;
    // Which surface each window belongs to, for the clicks seen on it.
    QHash<QObject *, quint32> m_windows;
};
