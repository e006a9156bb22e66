#pragma once

#include <QWidget>

class AppPreferences;
class PreferenceRow;
class QCheckBox;
class ShelfModePicker;

// How the shelf presents the clips (clothesline, grid or list), which clothesline theme
// it wears (only while the clothesline is chosen) and whether the tray icon stays.
// Every control is bound to its preference; the shelf and the status item follow the
// store. Main thread only.
class AppearanceSettingsPage final : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSettingsPage(AppPreferences &preferences, QWidget *parent = nullptr);

    ShelfModePicker *modePicker() const { return m_modes; }
    // The theme row; hidden unless the shelf mode is the clothesline.
    PreferenceRow *themeRow() const { return m_themeRow; }
    QCheckBox *statusItemToggle() const { return m_statusItem; }

private:
    ShelfModePicker *m_modes = nullptr;
    PreferenceRow *m_themeRow = nullptr;
    QCheckBox *m_statusItem = nullptr;
};
