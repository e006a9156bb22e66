#pragma once

#include "settings/AppTheme.h"

#include <QObject>
#include <QPalette>
#include <QString>

class AppPreferences;
class DesktopAppearance;

// Follows the theme preference into the look of every window of the program, at
// launch and on every change. Light and dark draw with the Fusion style and a palette
// of their own; "system" gives back the desktop's style and palette, and draws light or
// dark where the desktop states that preference but its palette does not show it
// (desktops without a Qt theme of their own).
//
// Main thread only. The preferences and the desktop must outlive it.
class AppAppearance final : public QObject {
    Q_OBJECT
public:
    AppAppearance(AppPreferences &preferences, DesktopAppearance &desktop, QObject *parent = nullptr);

    // Applies the theme now and follows the preference and the desktop from here on.
    void start();

    // Whether the program is drawn dark now.
    bool isDark() const;

    static QPalette lightPalette();
    static QPalette darkPalette();

private:
    void apply();
    void useStyle(const QString &name);

    AppPreferences &m_preferences;
    DesktopAppearance &m_desktop;
    // The style the program started with, chosen by the desktop or the user's Qt setup.
    QString m_desktopStyle;
    bool m_started = false;
};
