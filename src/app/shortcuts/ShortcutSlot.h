#pragma once

#include "settings/KeyboardShortcut.h"

#include <QList>
#include <QString>

// The eight commands that have a system-wide hot key, in their fixed order.
enum class ShortcutSlot { convert = 0, shelf, plain, table, aiSummarize, aiTranslate, aiPolish, imageTable };

// What belongs to each slot: its name in messages, its settings key, its default
// combination and the id of its hot key.
class ShortcutSlots {
public:
    // Every slot, in raw order.
    static const QList<ShortcutSlot> &allCases();
    // The localised name, used in error messages ("Word 转换", ...).
    static QString name(ShortcutSlot slot);
    // The settings key holding the slot's shortcut as JSON data ("shortcut.convert", ...).
    static QString defaultsKey(ShortcutSlot slot);
    // The slot's combination when nothing readable is stored.
    static KeyboardShortcut defaultShortcut(ShortcutSlot slot);
    // The hot-key id: the raw value plus 1.
    static quint32 hotKeyID(ShortcutSlot slot) { return quint32(slot) + 1; }
};
