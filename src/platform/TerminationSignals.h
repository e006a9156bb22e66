#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns the signals by which a desktop session or a terminal ends a program (SIGTERM,
// SIGINT, SIGHUP) into a Qt signal on the main thread, so that the program can shut
// down as it does when the user quits, writing what it still holds. The handler only
// writes the signal's number into a pipe; everything else runs from the event loop.
//
// One instance at a time. The handler of the first signal puts the default actions
// back, so a second one ends the program at once, whether its shut-down hangs or its
// main thread has not even got to the first.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    static const QList<int> &handledSignals();

    // Installs the handlers before there is an event loop (the first thing a program
    // does, so that a session ending during a slow start ends it in order too); the
    // instance made later reads what they caught meanwhile. False when they could not
    // be installed.
    static bool catchFromNow();
    // Whether a handled signal has come since the handlers were installed: a program
    // still starting ends before it writes anything.
    static bool hasArrived();

    explicit TerminationSignals(QObject *parent = nullptr);
    // Restores the default actions.
    ~TerminationSignals() override;

    // False when the handlers could not be installed (the signals then act as usual).
    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void onReadable();

    QSocketNotifier *m_notifier = nullptr;
};
