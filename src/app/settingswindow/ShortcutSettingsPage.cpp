/*
 * Builds the page from a fixed table of slot rows, the enabled prompt templates and the shelf's
 * row, then keeps the widgets in step with the registrar and the preferences through their
 * signals. A slot's key goes from its setting to the registrar, and shortcutChanged brings the key
 * in force back to the row. A template's key is checked by the registrar first and stored in the
 * preferences after that; a change of the templates leads to a delayed refresh of their rows. The
 * two drag pickers are refilled together, since the entries of each depend on the other's choice.
 */
#include "settingswindow/ShortcutSettingsPage.h"

#include "settings/Localization.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutControl.h"
#include "shortcuts/ShortcutSetting.h"
#include "shortcuts/TemplateShortcutSetting.h"
#include "store/AppPreferences.h"
#include "views/PreferenceNote.h"
#include "views/PreferenceRow.h"
#include "views/SettingsPageParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// QT_TRANSLATE_NOOP only marks a literal for translation and leaves it as it is. The lookup
// happens in slotRowFor when a row is built, so the static table does not depend on the language.
const char *const currentClipboard = QT_TRANSLATE_NOOP("Vastel", "当前剪贴板");

struct SlotRow {
    const char *label;
    const char *title;
    ShortcutSlot slot;
    const char *note; // nullptr: none
};

// Rows 1 to 7, top to bottom; the shelf's row comes after the templates' rows.
const SlotRow slotRows[] = {
    {QT_TRANSLATE_NOOP("Vastel", "转换为 Word"), currentClipboard, ShortcutSlot::convert,
     QT_TRANSLATE_NOOP("Vastel", "在 AI 中复制 Markdown → 按此快捷键 → 在 Word 中按 Ctrl+V。")},
    {QT_TRANSLATE_NOOP("Vastel", "转换为 Excel"), currentClipboard, ShortcutSlot::table, nullptr},
    {QT_TRANSLATE_NOOP("Vastel", "图片表格转 Excel"), QT_TRANSLATE_NOOP("Vastel", "当前图片"), ShortcutSlot::imageTable,
     QT_TRANSLATE_NOOP("Vastel", "复制表格图片，或在Vastel历史选中图片后按此快捷键，识别并导出为 Excel。")},
    {QT_TRANSLATE_NOOP("Vastel", "无格式文本"), currentClipboard, ShortcutSlot::plain,
     QT_TRANSLATE_NOOP("Vastel", "复制文本后按此快捷键，剪贴板只保留纯文本，之后直接 Ctrl+V 即为无格式粘贴。")},
    {QT_TRANSLATE_NOOP("Vastel", "AI 总结"), currentClipboard, ShortcutSlot::aiSummarize,
     QT_TRANSLATE_NOOP("Vastel", "复制文本后按此快捷键，AI 总结剪贴板内容并在结果窗口展示。")},
    {QT_TRANSLATE_NOOP("Vastel", "AI 翻译"), currentClipboard, ShortcutSlot::aiTranslate,
     QT_TRANSLATE_NOOP("Vastel", "复制文本后按此快捷键，按 AI 设置中的目标语言翻译剪贴板内容。")},
    {QT_TRANSLATE_NOOP("Vastel", "AI 润色"), currentClipboard, ShortcutSlot::aiPolish,
     QT_TRANSLATE_NOOP("Vastel", "复制文本后按此快捷键，AI 润色剪贴板内容。")},
};

} // namespace

ShortcutSettingsPage::ShortcutSettingsPage(GlobalShortcuts &shortcuts, AppPreferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
    , m_preferences(preferences)
{
    QVBoxLayout *page = SettingsPageParts::pageColumn(this);
    for (const SlotRow &slotRow : slotRows) {
        PreferenceRow *row = slotRowFor(slotRow.label, slotRow.title, slotRow.slot, slotRow.note);
        // Both pickers must exist before fillDragPickers runs below, which uses them without a
        // null check; the table therefore has to keep its convert and table entries.
        if (slotRow.slot == ShortcutSlot::convert)
            m_wordPicker = dragLine(row, true);
        else if (slotRow.slot == ShortcutSlot::table)
            m_excelPicker = dragLine(row, false);
        page->addWidget(row);
    }

    // The templates' rows sit between the AI rows and the shelf's; the box takes no
    // place while there is none.
    m_templateBox = new QWidget(this);
    m_templateColumn = SettingsPageParts::pageColumn(m_templateBox);
    page->addWidget(m_templateBox);
    // Needs the box and its column, both made just above. With no enabled template it adds nothing
    // and only hides the box.
    showTemplateRows();

    page->addWidget(slotRowFor(QT_TRANSLATE_NOOP("Vastel", "晾衣架"), QT_TRANSLATE_NOOP("Vastel", "显示 / 收起"),
                               ShortcutSlot::shelf, nullptr));

    m_error = SettingsPageParts::warningLine(PreferenceNote::calloutPixelSize, this);
    m_error->setObjectName(QStringLiteral("shortcutError"));
    page->addWidget(m_error);
    page->addStretch(1);
    // Shows a message that was already there before the page was made; the errorChanged connection
    // below covers later ones.
    SettingsPageParts::showWarning(m_error, m_shortcuts.errorText());

    fillDragPickers();
    // Covers a key changed outside this page as well as one recorded here. A slot without a row
    // gives nullptr from value() and is passed over.
    connect(&m_shortcuts, &GlobalShortcuts::shortcutChanged, this, [this](ShortcutSlot slot) {
        if (ShortcutSetting *setting = m_slotSettings.value(slot))
            setting->setValue(m_shortcuts.shortcut(slot));
    });
    connect(&m_shortcuts, &GlobalShortcuts::errorChanged, this,
            [this] { SettingsPageParts::showWarning(m_error, m_shortcuts.errorText()); });
    connect(&m_preferences, &AppPreferences::dragWordModifierChanged, this, &ShortcutSettingsPage::fillDragPickers);
    connect(&m_preferences, &AppPreferences::dragExcelModifierChanged, this, &ShortcutSettingsPage::fillDragPickers);
    connect(&m_preferences, &AppPreferences::promptTemplatesChanged, this, &ShortcutSettingsPage::scheduleTemplateRows);
}

// The row starts with the key the registrar holds, and the callback returns the result of update()
// to the setting, so a refusal reaches it. Setting and row are stored by slot: a second row for
// the same slot would replace the first in both hashes, and the first would no longer follow
// shortcutChanged.
PreferenceRow *ShortcutSettingsPage::slotRowFor(const char *label, const char *title, ShortcutSlot slot,
                                                const char *note)
{
    auto *row = new PreferenceRow(Localization::text(label), this);
    auto *setting = new ShortcutSetting(Localization::text(title), m_shortcuts.shortcut(slot),
                                        [this, slot](const KeyboardShortcut &shortcut) {
                                            return m_shortcuts.update(shortcut, slot);
                                        },
                                        row);
    SettingsPageParts::fillRowWidth(setting);
    setting->control()->setObjectName(ShortcutSlots::defaultsKey(slot));
    row->addContent(setting);
    if (note)
        row->addContent(new PreferenceNote(Localization::text(note), row));
    m_slotSettings.insert(slot, setting);
    m_slotRows.insert(slot, row);
    return row;
}

QComboBox *ShortcutSettingsPage::dragLine(PreferenceRow *row, bool word)
{
    QHBoxLayout *layout = SettingsPageParts::spanningLine(row, 6);
    // The widget the layout is installed on, which becomes the parent of the label and the picker.
    QWidget *line = layout->parentWidget();
    const QString label = Localization::text("拖拽卡片时按住");
    layout->addWidget(new QLabel(label, line));
    layout->addStretch(1);
    auto *picker = new QComboBox(line);
    picker->setObjectName(word ? QStringLiteral("wordDragModifier") : QStringLiteral("excelDragModifier"));
    picker->setAccessibleName(label);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(picker);
    // QComboBox emits activated for a choice by the user and not for setCurrentIndex, so refilling
    // the pickers does not write a preference. The item data holds the modifier as an int, put
    // there by fillDragPickers; the index alone would not do, as the entries vary.
    connect(picker, &QComboBox::activated, this, [this, picker, word](int index) {
        const auto chosen = DragModifier(picker->itemData(index).toInt());
        if (word)
            m_preferences.setDragWordModifier(chosen);
        else
            m_preferences.setDragExcelModifier(chosen);
    });
    return picker;
}

QList<DragModifier> ShortcutSettingsPage::dragModifierEntries(DragModifier other)
{
    // With `other` as shift the result is none, option; with `other` as none it is none, option,
    // shift. None is never left out, so both formats may be switched off at once.
    QList<DragModifier> entries{DragModifier::none};
    for (const DragModifier modifier : {DragModifier::option, DragModifier::shift}) {
        if (modifier != other)
            entries.append(modifier);
    }
    return entries;
}

QString ShortcutSettingsPage::dragModifierTitle(DragModifier modifier)
{
    switch (modifier) {
    case DragModifier::none: return Localization::text("不启用");
    // The keys as Linux keyboards and our shortcuts name them.
    case DragModifier::option: return QStringLiteral("Alt");
    case DragModifier::shift: return QStringLiteral("Shift");
    }
    // Reached only by a value that is none of the enumerators above; its entry would have an empty
    // title.
    return {};
}

void ShortcutSettingsPage::fillDragPickers()
{
    const auto fill = [](QComboBox *picker, DragModifier selection, DragModifier other) {
        // Clearing and refilling changes the current index several times; the blocker keeps those
        // steps from reaching listeners of the picker and lifts when the lambda returns.
        const QSignalBlocker quiet(picker);
        picker->clear();
        QList<DragModifier> entries = dragModifierEntries(other);
        // A stored pair that breaks the rule (edited by hand) is still shown as it is.
        if (!entries.contains(selection))
            entries.append(selection);
        // The entry just added is at count() - 1, so the selection is found while filling. Word on
        // option and Excel on shift: Word's list is none, option with index 1 selected. Both on
        // shift: the list is none, option, then the appended shift, with index 2 selected.
        for (const DragModifier modifier : entries) {
            picker->addItem(dragModifierTitle(modifier), int(modifier));
            if (modifier == selection)
                picker->setCurrentIndex(picker->count() - 1);
        }
    };
    fill(m_wordPicker, m_preferences.dragWordModifier(), m_preferences.dragExcelModifier());
    fill(m_excelPicker, m_preferences.dragExcelModifier(), m_preferences.dragWordModifier());
}

TemplateShortcutSetting *ShortcutSettingsPage::templateSetting(const QString &templateID) const
{
    // Only enabled templates have a row, so the id of a disabled one ends in nullptr just as an
    // unknown id does.
    for (const TemplateRow &row : m_templateRows) {
        if (row.id == templateID)
            return row.setting;
    }
    return nullptr;
}

QList<PreferenceRow *> ShortcutSettingsPage::templateRows() const
{
    QList<PreferenceRow *> rows;
    for (const TemplateRow &row : m_templateRows)
        rows.append(row.row);
    return rows;
}

void ShortcutSettingsPage::scheduleTemplateRows()
{
    // The change may come from a template row's own recording (its key was stored);
    // the rows are brought up to date after that row has finished with the key.
    if (m_templateRowsScheduled)
        return;
    m_templateRowsScheduled = true;
    // The zero timer fires once control is back in the event loop, and several changes before that
    // share one refresh. With `this` as its context the call is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a change arriving during it can schedule another.
        m_templateRowsScheduled = false;
        showTemplateRows();
    });
}

void ShortcutSettingsPage::showTemplateRows()
{
    // Rows are kept only if the ids match in number and order. Rows A, B with A renamed are
    // updated in place; B, A or A alone leads to a rebuild. The sizes are compared first, which
    // keeps at(i) within both lists.
    const QList<PromptTemplate> enabled = m_preferences.enabledPromptTemplates();
    bool sameRows = enabled.size() == m_templateRows.size();
    for (qsizetype i = 0; sameRows && i < enabled.size(); ++i)
        sameRows = enabled.at(i).id == m_templateRows.at(i).id;

    if (sameRows) {
        // The rows stay (one may be recording); only their titles and keys follow.
        for (qsizetype i = 0; i < enabled.size(); ++i) {
            m_templateRows[i].row->label()->setText(enabled.at(i).title);
            m_templateRows[i].setting->setValue(enabled.at(i).shortcut);
        }
    } else {
        for (const TemplateRow &old : std::as_const(m_templateRows)) {
            // deleteLater leaves the widget alive until the event loop runs again, so it is hidden
            // now; otherwise old and new rows would show together.
            old.row->hide();
            old.row->deleteLater();
        }
        m_templateRows.clear();
        for (const PromptTemplate &promptTemplate : enabled) {
            TemplateRow entry;
            entry.id = promptTemplate.id;
            // The title as the user stored it, never looked up.
            entry.row = new PreferenceRow(promptTemplate.title, m_templateBox);
            // The callback outlives this function and its list of templates, so it captures its
            // own copy of the id. It passes the id and not a position, which may shift when
            // templates change.
            const QString id = promptTemplate.id;
            entry.setting = new TemplateShortcutSetting(
                promptTemplate.shortcut,
                [this, id](const std::optional<KeyboardShortcut> &shortcut) { return updateTemplate(id, shortcut); },
                entry.row);
            SettingsPageParts::fillRowWidth(entry.setting);
            entry.setting->control()->setObjectName(QStringLiteral("templateShortcut.") + id);
            entry.row->addContent(entry.setting);
            entry.row->addContent(
                new PreferenceNote(Localization::text("复制文本后按此快捷键，对剪贴板内容运行该提示词。"), entry.row));
            m_templateColumn->addWidget(entry.row);
            m_templateRows.append(entry);
        }
    }
    m_templateBox->setVisible(!m_templateRows.isEmpty());
}

// Checks first and stores second: when the registrar refuses, the preferences stay untouched and
// false goes back to the setting. The check is given the whole template list, not just the enabled
// templates that have rows here.
bool ShortcutSettingsPage::updateTemplate(const QString &templateID, const std::optional<KeyboardShortcut> &shortcut)
{
    if (!m_shortcuts.updateTemplateShortcut(shortcut, templateID, m_preferences.promptTemplates()))
        return false;
    // Storing the list makes the application register the templates' hot keys anew.
    m_preferences.setPromptShortcut(shortcut, templateID);
    return true;
}
