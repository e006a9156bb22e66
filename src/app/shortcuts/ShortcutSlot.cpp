/*
 * Holds the fixed data of the hot-key slots in one table and answers lookups from it. A slot's
 * numeric value is its row number, so the enum and the table must keep the same order; the other
 * functions read their row through definition().
 */
#include "shortcuts/ShortcutSlot.h"

#include "settings/Localization.h"

namespace {
constexpr quint64 controlOptionCommand = KeyboardShortcut::control | KeyboardShortcut::option
                                         | KeyboardShortcut::command;

struct SlotDefinition {
    // Must equal the row's own index in specs; allCases() lists the slots from this field, while
    // lookups go by position.
    ShortcutSlot slot;
    const char *name; // Chinese, also the localisation key
    const char *defaultsKey;
    quint32 keyCode; // macOS virtual key code
    // Bits of KeyboardShortcut, not Qt's modifier flags.
    quint64 modifiers;
    const char *key;
};

// QT_TRANSLATE_NOOP marks the names for lupdate; they are looked up at use.
const SlotDefinition specs[] = {
    {ShortcutSlot::convert, QT_TRANSLATE_NOOP("Vastel", "Word 转换"), "shortcut.convert", 13, controlOptionCommand, "W"},
    {ShortcutSlot::shelf, QT_TRANSLATE_NOOP("Vastel", "晾衣架"), "shortcut.shelf", 49,
     KeyboardShortcut::control | KeyboardShortcut::option, " "},
    {ShortcutSlot::plain, QT_TRANSLATE_NOOP("Vastel", "无格式文本"), "shortcut.plain", 9, controlOptionCommand, "V"},
    {ShortcutSlot::table, QT_TRANSLATE_NOOP("Vastel", "Excel 转换"), "shortcut.table", 14, controlOptionCommand, "E"},
    {ShortcutSlot::aiSummarize, QT_TRANSLATE_NOOP("Vastel", "AI 总结"), "shortcut.ai.summarize", 1,
     controlOptionCommand, "S"},
    {ShortcutSlot::aiTranslate, QT_TRANSLATE_NOOP("Vastel", "AI 翻译"), "shortcut.ai.translate", 17,
     controlOptionCommand, "T"},
    {ShortcutSlot::aiPolish, QT_TRANSLATE_NOOP("Vastel", "AI 润色"), "shortcut.ai.polish", 35, controlOptionCommand,
     "P"},
    {ShortcutSlot::imageTable, QT_TRANSLATE_NOOP("Vastel", "图片表格转 Excel"), "shortcut.image-table", 34,
     controlOptionCommand, "I"},
};

const SlotDefinition &definition(ShortcutSlot slot)
{
    // There is no range check: the slot must be one of the enum's values. ShortcutSlot::shelf is 1
    // and so reads the second row.
    return specs[int(slot)];
}
} // namespace

const QList<ShortcutSlot> &ShortcutSlots::allCases()
{
    // Built from the table on the first call and kept for the life of the program, so the returned
    // reference stays valid.
    static const QList<ShortcutSlot> slots = [] {
        QList<ShortcutSlot> list;
        for (const SlotDefinition &s : specs)
            list.append(s.slot);
        return list;
    }();
    return slots;
}

QString ShortcutSlots::name(ShortcutSlot slot)
{
    return Localization::text(definition(slot).name);
}

QString ShortcutSlots::defaultsKey(ShortcutSlot slot)
{
    return QString::fromLatin1(definition(slot).defaultsKey);
}

KeyboardShortcut ShortcutSlots::defaultShortcut(ShortcutSlot slot)
{
    const SlotDefinition &s = definition(slot);
    // For shelf this gives key code 49 with control and option, and a space as its characters.
    return KeyboardShortcut{s.keyCode, s.modifiers, QString::fromLatin1(s.key)};
}
