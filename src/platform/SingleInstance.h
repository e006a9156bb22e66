#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>
#include <optional>

// Keeps the program to one running instance per user. The first launch holds a lock
// and listens on a local socket in the user's private runtime folder; a later launch
// hands its request to it and ends. The listener accepts only its own two messages.
// The lock is the instance: it stays held until the process has really ended (see
// takeLock()), so a launch while the instance starts up or shuts down waits for it,
// then either hands its request over or, once the other has gone, starts itself.
// A request to open the settings carries the page's raw value ("general", "ai"); the
// listener passes on only a short name of lower-case letters, digits and hyphens.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Request {
        activate,    // a plain second launch
        showHistory, // a second launch that asked for the history window
        showSettings, // a second launch that asked for the settings, at a page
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
    // How long a relaunch waits for the instance that is quitting to make room for it:
    // that end saves the history and waits for work under way, which on a loaded
    // machine takes longer than a second launch would wait for an answer.
    static constexpr int replaceWaitMilliseconds = 60000;

    // The longest page name a settings request carries; a longer or stranger one is
    // sent as no page (the settings open where they open by default).
    static constexpr qsizetype maximumPageLength = 32;

    static QString defaultFolder();
    static QByteArray messageFor(Request request, const QString &settingsPage = QString());

    // `settingsPage`, when given, is also handed over after `request` (unless that is a
    // plain activation, which the settings request makes needless); a request of
    // showSettings hands over `settingsPage` alone.
    Outcome start(Request request, const std::optional<QString> &settingsPage = std::nullopt);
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
    // `page` is a checked name, possibly empty (no page named).
    void showSettingsRequested(const QString &page);

private:
    // One attempt to hand the request over to the running instance.
    bool forward(const QByteArray &message);
    // Hands over the launch's requests; false when the first did not get through.
    bool forwardAll(Request request, const std::optional<QString> &settingsPage);
    void acceptConnections();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
    bool m_otherIsRunning = false;
    QString m_error;
};
