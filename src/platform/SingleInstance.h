#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

// Keeps the program to one running instance per user. The first launch holds a lock
// and listens on a local socket in the user's private runtime folder; a later launch
// hands its request to it and ends. The listener accepts only its own two messages.
// The lock is the instance: it stays held until the process has really ended (see
// takeLock()), so a launch while the instance starts up or shuts down waits for it,
// then either hands its request over or, once the other has gone, starts itself.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Request {
        activate,    // a plain second launch
        showHistory, // a second launch that asked for the history window
        replace,     // a relaunch: waits for the running instance to end, never hands over
    };
    enum class Outcome {
        primary,   // this process is the instance and listens now
        forwarded, // another instance runs and took the request: end this process
        failed,    // see errorString(); otherIsRunning() tells whether to end anyway
    };

    // `folder` is where the lock and the socket live; by default a "vastel" folder in
    // $XDG_RUNTIME_DIR (or Qt's private fallback for it), mode 0700.
    explicit SingleInstance(QString folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // How long a second launch keeps trying to reach the instance or take its place.
    static constexpr int waitMilliseconds = 10000;

    static QString defaultFolder();
    static QByteArray messageFor(Request request);

    Outcome start(Request request);
    bool otherIsRunning() const { return m_otherIsRunning; }
    QString errorString() const { return m_error; }
    QString socketPath() const;

    // The program is ending: later launches are no longer answered. The lock stays
    // held, so they wait for this process to end and then start anew.
    void stopListening();
    // The lock of a primary instance, for the caller to hold until the process has
    // really ended (the program never gives it back: a lock whose process has gone is
    // taken over by the next launch); null when this process is not the instance.
    std::unique_ptr<QLockFile> takeLock();

Q_SIGNALS:
    void activationRequested();
    void showHistoryRequested();

private:
    // One attempt to hand the request over to the running instance.
    bool forward(Request request);
    void acceptConnections();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    bool m_otherIsRunning = false;
    QString m_error;
};
