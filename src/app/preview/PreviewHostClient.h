#pragma once

#include "preview/PreviewEngine.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

class PreviewHostChannel;
class WindowEmbedding;
class RemotePreviewSurface;
struct PreviewHostMessage;

// The program's previews drawn in a helper process (`vastel --preview-host`, see
// PreviewHost): the web engine is loaded there, never here, so that its memory goes
// when no preview is left. The helper is started with the first surface and ended a
// while after the last one went (a preview shown again soon after finds it running).
// It draws each surface into an X window of its own, which the program's windows embed
// (RemotePreviewSurface). They talk over a socket pair made for the helper and handed
// to it as its descriptor 3. A helper that ends unasked is started again by the next
// page shown. Main thread only; lives as long as the program's windows.
class PreviewHostClient final : public QObject, public PreviewEngine {
    Q_OBJECT
    Q_INTERFACES(PreviewEngine)
public:
    // How long the helper outlives the last surface, unless told otherwise.
    static constexpr int defaultIdleMs = 10'000;

    // `embedding` outlives the client and its surfaces.
    explicit PreviewHostClient(WindowEmbedding &embedding, QObject *parent = nullptr);
    ~PreviewHostClient() override;

    PreviewSurface *createSurface(QWidget *parent, PreviewSurface::Events events) override;

    // The program started as the helper: this program itself unless set (tests name
    // the program).
    void setProgram(const QString &path) { m_program = path; }
    void setIdleTimeout(int milliseconds) { m_idle.setInterval(milliseconds); }
    // The helper's process id; 0 while none runs.
    qint64 processId() const;

    // For RemotePreviewSurface: a surface's number on the connection, the helper
    // started for it if need be; 0 when the helper cannot be started.
    quint32 attach(RemotePreviewSurface *surface);
    WindowEmbedding &embedding() const { return m_embedding; }
    // The surface is gone: the helper drops it.
    void detach(quint32 id);
    void send(const PreviewHostMessage &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool start();
    void receive(const PreviewHostMessage &message);
    void lost();
    void end();
    void sendAppearance();

    WindowEmbedding &m_embedding;
    QString m_program;
    QProcess *m_process = nullptr;
    PreviewHostChannel *m_channel = nullptr;
    QHash<quint32, QPointer<RemotePreviewSurface>> m_surfaces;
    quint32 m_nextID = 1;
    QTimer m_idle;
};
