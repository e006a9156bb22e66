#pragma once

#include "clips/CaptureType.h"

#include <QHash>
#include <QWidget>

class AppPreferences;
class ToggleSwitch;

// The settings page "类型": one switch per capture type, in one rounded list, choosing
// what the clipboard monitor records by itself. Each switch shows whether the stored
// set `captureTypes` holds its type and writes the changed set back at once; the page
// keeps nothing of its own and follows changes made elsewhere.
//
// Like every settings page it is the plain column of the page's items, without margins;
// the settings window gives it its padding and scroll area. Main thread only; the
// preferences must outlive it.
class CaptureSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit CaptureSettingsPage(AppPreferences &preferences, QWidget *parent = nullptr);

    ToggleSwitch *typeSwitch(CaptureType type) const { return m_switches.value(type); }

    // The look of a type's row: its symbol's colour.
    static QColor typeColour(CaptureType type, const QPalette &palette);

private:
    void showStoredTypes();
    void store(CaptureType type, bool captured);

    AppPreferences &m_preferences;
    QHash<CaptureType, ToggleSwitch *> m_switches;
};
