#pragma once

#include "desktop/UiStateFile.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

class ShelfController;

// A window on the real program for end-to-end tests, as the history and settings windows
// have: when VASTEL_TEST_UI_STATE names a file, the shelf writes beside it, to "shelf-"
// and that file's name, whether it is on the screen and has the keyboard, where its
// buttons and first cards are, its open menus and the program's windows Qt shows,
// rewritten at least every 250 ms, so
// that a test can tell a click the shelf has not taken from one still on its way.
// Without the variable nothing of this exists. Main thread only.
class ShelfProbe final : public QObject {
    Q_OBJECT
public:
    static void attachIfAsked(ShelfController *shelf);
    // The shelf's state file for the history window's state file `uiState`.
    static QString pathFor(const QString &uiState);

    ShelfProbe(ShelfController *shelf, const QString &path);
    QJsonObject state() const;

private:
    ShelfController *m_shelf;
    UiStateFile m_file;
};
