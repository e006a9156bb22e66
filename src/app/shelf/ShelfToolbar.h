#pragma once

#include "settings/ShelfMode.h"

#include <QHash>
#include <QWidget>

class AppPreferences;
class BusyIndicator;
class ClipboardWriter;
class ShelfFilter;
class QLabel;
class ShelfGroupTabs;
class ShelfSearchControl;
class ShelfToolButton;

// The shelf's toolbar: a frosted capsule holding the program's mark and name, the
// paused-recording badge, the group tabs, the search, the mode switch, the conversion
// spinner and the pin, open-history, settings and close buttons. It reads and writes
// the store's shelf state and the shelf preferences itself; what concerns the panel
// (hide it, open a window) leaves through its signals.
class ShelfToolbar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumWidth = 740;

    ShelfToolbar(ShelfFilter &filter, ClipboardWriter &clipboard, AppPreferences &preferences, QWidget *parent = nullptr);

    ShelfGroupTabs *groupTabs() const { return m_groupTabs; }
    ShelfSearchControl *search() const { return m_search; }
    ShelfToolButton *modeButton(ShelfMode mode) const { return m_modeButtons.value(mode); }
    ShelfToolButton *pinButton() const { return m_pin; }
    ShelfToolButton *historyButton() const { return m_history; }
    ShelfToolButton *settingsButton() const { return m_settings; }
    ShelfToolButton *closeButton() const { return m_close; }
    QWidget *recordingBadge() const { return m_recordingBadge; }
    BusyIndicator *conversionIndicator() const { return m_converting; }
    // Where the filter button goes, between the search and the mode switch.
    void insertFilterButton(QWidget *button);

Q_SIGNALS:
    void openHistoryRequested();
    void openSettingsRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followPin();
    void followMode();

    ClipboardWriter &m_clipboard;
    AppPreferences &m_preferences;
    QWidget *m_recordingBadge = nullptr;
    ShelfGroupTabs *m_groupTabs = nullptr;
    ShelfSearchControl *m_search = nullptr;
    QWidget *m_modeSwitch = nullptr;
    QHash<ShelfMode, ShelfToolButton *> m_modeButtons;
    BusyIndicator *m_converting = nullptr;
    ShelfToolButton *m_pin = nullptr;
    ShelfToolButton *m_history = nullptr;
    ShelfToolButton *m_settings = nullptr;
    ShelfToolButton *m_close = nullptr;
};
