#pragma once

#include "desktop/UiStateFile.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

class SettingsWindowController;

// A window on the real program for end-to-end tests, as the history window has one:
// when VASTEL_TEST_UI_STATE names a file, the settings window writes beside it, to
// "settings-" and that file's name, what it shows (the page, the toolbar, the control
// with the keyboard, the page's named controls, the overview's figures, an open alert)
// and where its controls are on the screen, so that a test can click at them with
// xdotool. Without the variable
// nothing of this exists. Main thread only.
class SettingsWindowProbe final : public QObject {
    Q_OBJECT
public:
    static void attachIfAsked(SettingsWindowController *controller);
    // The state file for the history window's state file `uiState`.
    static QString pathFor(const QString &uiState);

    SettingsWindowProbe(SettingsWindowController *controller, const QString &path);
    QJsonObject state() const;

private:
    SettingsWindowController *m_controller;
    UiStateFile m_file;
};
