#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>

class QWidget;

// The state file a window writes for end-to-end tests (see HistoryWindowProbe): what it
// shows and where its controls are on the screen, as JSON, rewritten when it changes
// and at least every 250 ms, so that a file that stops changing means a main thread
// that stopped turning. Main thread only.
class UiStateFile {
public:
    explicit UiStateFile(QString path) : m_path(std::move(path)) {}

    // Writes `state` with the time of writing added, unless it is what was written
    // less than a heartbeat ago.
    void write(QJsonObject state);

    // `local` of `widget` in screen coordinates ({x, y, w, h}); empty for nothing.
    static QJsonObject rect(const QWidget *widget, const QRect &local);
    // A control's place, whether it is visible and enabled, and what it shows (a
    // button's text and check, a label's or field's text, a pop-up's entries, a
    // slider's value).
    static QJsonObject control(const QWidget *widget);
    // The open pop-up menu and its open submenus, outermost first: each with its name,
    // title and entries (their places, texts, whether enabled and whether a submenu).
    static QJsonArray openMenus();

private:
    QString m_path;
    QByteArray m_last;
    QElapsedTimer m_lastWrite;
};
