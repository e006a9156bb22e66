#include "shelf/ShelfKeyInterpreter.h"

namespace {
using Command = ShelfKeyInterpreter::Command;
using Action = ShelfKeyInterpreter::Action;

constexpr Qt::KeyboardModifiers counted =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

Action act(Command command, int index = -1)
{
    return Action{command, index};
}

// Ctrl with digits, D and P; the copy keys follow the typed digit (the keypad's too).
Action shelfShortcut(const ShelfKeyInterpreter::KeyPress &press, const ShelfKeyInterpreter::State &state,
                     Qt::KeyboardModifiers modifiers)
{
    const bool ctrlOnly = modifiers == Qt::ControlModifier;
    const bool none = modifiers == Qt::NoModifier;
    if (ctrlOnly && press.key >= Qt::Key_0 && press.key <= Qt::Key_9) {
        if (press.autoRepeat)
            return act(Command::consume);
        const int digit = press.key - Qt::Key_0;
        const int index = digit == 0 ? 9 : digit - 1;
        if (index >= state.shelfItemCount)
            return act(Command::beep);
        return act(Command::copy, index);
    }
    switch (press.key) {
    case Qt::Key_D:
        if (ctrlOnly && state.hasHoveredClip)
            return act(Command::toggleFavorite);
        break;
    case Qt::Key_P:
        if (ctrlOnly && state.hasHoveredClip)
            return act(Command::pinSticky);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Without groups Tab keeps its usual meaning.
        if (state.groupCount > 0) {
            if (none && press.key == Qt::Key_Tab)
                return act(Command::cycleGroupForward);
            if (modifiers == Qt::ShiftModifier)
                return act(Command::cycleGroupBackward);
        }
        break;
    case Qt::Key_Delete:
        if (none && state.hasHoveredClip)
            return act(Command::deleteHovered);
        break;
    case Qt::Key_Space:
        if (none && !press.autoRepeat && state.textCardUnderPointer)
            return act(Command::previewUnderPointer);
        break;
    default:
        break;
    }
    return act(Command::pass);
}
} // namespace

Qt::KeyboardModifiers ShelfKeyInterpreter::relevantModifiers(Qt::KeyboardModifiers modifiers)
{
    return modifiers & counted;
}

ShelfKeyInterpreter::Action ShelfKeyInterpreter::interpret(const KeyPress &press, const State &state)
{
    const Qt::KeyboardModifiers modifiers = relevantModifiers(press.modifiers);
    // 1. Space or Escape, plain and pressed anew, closes a preview that has the keyboard.
    if (state.previewIsKey && (press.key == Qt::Key_Space || press.key == Qt::Key_Escape) && !press.autoRepeat
        && modifiers == Qt::NoModifier)
        return act(Command::closePreview);
    // 2. Escape ends a search first, then hides the shelf (also a pinned one).
    if (press.key == Qt::Key_Escape && state.visible)
        return act(state.searchActive ? Command::clearSearch : Command::hide);
    // 3. Typing in the search field is the field's.
    if (!state.visible || state.editingText)
        return act(Command::pass);
    // 4. The shelf's own keys, while it has the keyboard.
    if (state.shelfIsKey && !state.previewIsKey)
        return shelfShortcut(press, state, modifiers);
    return act(Command::pass);
}
