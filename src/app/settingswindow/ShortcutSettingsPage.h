#pragma once

#include "settings/DragModifier.h"
#include "shortcuts/ShortcutSlot.h"

#include <QHash>
#include <QList>
#include <QWidget>

class AppPreferences;
class GlobalShortcuts;
class PreferenceRow;
class QComboBox;
class QLabel;
class QVBoxLayout;
class ShortcutSetting;
class TemplateShortcutSetting;

// The settings page "快捷键": records the eight hot keys, a hot key for each enabled
// prompt template, and the modifier that turns a card drag into a Word or an Excel
// drag. It keeps nothing of its own: a recorded key goes to the registrar
// (GlobalShortcuts::update), which grabs it at once or refuses it (taken by another of
// our keys or by another program) and keeps the old one; the registrar's message is
// the orange line at the bottom. Template keys are checked by the registrar and stored
// in the template list, which the application re-registers; the drag modifiers are
// preferences. The page follows changes made elsewhere.
//
// Main thread only; the registrar and the preferences must outlive it.
class ShortcutSettingsPage final : public QWidget {
    Q_OBJECT
public:
    ShortcutSettingsPage(GlobalShortcuts &shortcuts, AppPreferences &preferences, QWidget *parent = nullptr);

    // The entries of a drag-modifier picker when the other format's modifier is
    // `other`: "none" first, then each real modifier the other does not use.
    static QList<DragModifier> dragModifierEntries(DragModifier other);
    // An entry's text: "不启用" in the interface language, the key's name as written.
    static QString dragModifierTitle(DragModifier modifier);

    ShortcutSetting *slotSetting(ShortcutSlot slot) const { return m_slotSettings.value(slot); }
    PreferenceRow *slotRow(ShortcutSlot slot) const { return m_slotRows.value(slot); }
    TemplateShortcutSetting *templateSetting(const QString &templateID) const;
    // The template rows, top to bottom.
    QList<PreferenceRow *> templateRows() const;
    QComboBox *wordDragPicker() const { return m_wordPicker; }
    QComboBox *excelDragPicker() const { return m_excelPicker; }
    QLabel *errorLine() const { return m_error; }

private:
    struct TemplateRow {
        QString id;
        PreferenceRow *row = nullptr;
        TemplateShortcutSetting *setting = nullptr;
    };

    PreferenceRow *slotRowFor(const char *label, const char *title, ShortcutSlot slot, const char *note);
    // Adds the line "拖拽卡片时按住" with its picker to the row.
    QComboBox *dragLine(PreferenceRow *row, bool word);
    void fillDragPickers();
    void scheduleTemplateRows();
    void showTemplateRows();
    bool updateTemplate(const QString &templateID, const std::optional<KeyboardShortcut> &shortcut);

    GlobalShortcuts &m_shortcuts;
    AppPreferences &m_preferences;
    QHash<ShortcutSlot, ShortcutSetting *> m_slotSettings;
    QHash<ShortcutSlot, PreferenceRow *> m_slotRows;
    QWidget *m_templateBox = nullptr;
    QVBoxLayout *m_templateColumn = nullptr;
    QList<TemplateRow> m_templateRows;
    bool m_templateRowsScheduled = false;
    QComboBox *m_wordPicker = nullptr;
    QComboBox *m_excelPicker = nullptr;
    QLabel *m_error = nullptr;
};
