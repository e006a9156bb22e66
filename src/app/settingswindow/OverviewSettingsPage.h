#pragma once

#include "settingswindow/OverviewFigures.h"

#include <QList>
#include <QWidget>

class AppPreferences;
class ClipboardStore;
class PreferenceNote;
class QLabel;

// The history at a glance: six tiles (all clips, pinned, favourites, synced, storage,
// ordinary), a bar per capture type, whether the clipboard is watched and how many
// types are captured, how storage is measured, and the history file's error when there
// is one. It only reads, and follows the store and the preferences as they change
// (redrawing once shown again when they changed while it was hidden). Main thread only.
class OverviewSettingsPage final : public QWidget {
    Q_OBJECT
public:
    OverviewSettingsPage(ClipboardStore &store, AppPreferences &preferences, QWidget *parent = nullptr);

    // The figures shown now.
    const OverviewFigures &figures() const { return m_figures; }
    // The text of a tile's value ("total", "pinned", "favorites", "synced", "storage",
    // "ordinary") and of a type's count, as drawn.
    QString tileValue(const QString &name) const;
    QString typeCount(CaptureType type) const;
    QString statusText() const;
    QString typesText() const;
    // The history file's error as shown, empty while there is none.
    QString persistenceErrorText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshSoon();

    ClipboardStore &m_store;
    AppPreferences &m_preferences;
    OverviewFigures m_figures;
    QList<QLabel *> m_tileValues;
    QList<QWidget *> m_bars;
    QList<QLabel *> m_counts;
    QList<QWidget *> m_rows;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_types = nullptr;
    PreferenceNote *m_syncNote = nullptr;
    PreferenceNote *m_error = nullptr;
    bool m_stale = false;
};
