/*
 * Checks ShelfKeyInterpreter::interpret as a table: a key press and a snapshot of the shelf's
 * state go in, a command comes out, with an index when it is a copy. One base state describes the
 * open shelf, and each variant changes the few fields its cases are about. No window or event loop
 * takes part, so a new key rule needs only another row, and perhaps another variant.
 */
#include "shelf/ShelfKeyInterpreter.h"

#include <gtest/gtest.h>

namespace {
using Interpreter = ShelfKeyInterpreter;
using Command = Interpreter::Command;

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto none = Qt::NoModifier;

// The shelf up and with the keyboard, three clips, one hovered, two groups.
Interpreter::State shelfUp()
{
    // The fields not set here keep their defaults, and the cases count on those meaning no search,
    // no typing, no preview with the keyboard and no text card under the pointer. "Space
    // elsewhere", for one, passes for that last reason.
    Interpreter::State state;
    state.visible = true;
    state.shelfIsKey = true;
    state.shelfItemCount = 3;
    state.hasHoveredClip = true;
    state.groupCount = 2;
    return state;
}

// The index counts from 0 and is compared only for copies, so the other rows leave it at -1.
struct Case {
    const char *what;
    Interpreter::KeyPress press;
    Interpreter::State state;
    Command command;
    int index = -1;
};

// Takes the state by value and returns the changed copy, so the base state stays the same for the
// variants that follow.
Interpreter::State with(Interpreter::State state, const std::function<void(Interpreter::State &)> &change)
{
    change(state);
    return state;
}
} // namespace

TEST(ShelfKeyInterpreterTest, EveryKeyOfTheShelf)
{
    const Interpreter::State up = shelfUp();
    const auto noHover = with(up, [](auto &s) { s.hasHoveredClip = false; });
    // Differs from typing below in that no text is being edited. Escape clears the search in both,
    // but while typing Ctrl+1 and Space are left to the text field.
    const auto searching = with(up, [](auto &s) { s.searchActive = true; });
    const auto typing = with(up, [](auto &s) { s.searchActive = true; s.editingText = true; });
    // The shelf is still visible, but the keyboard is with the preview: Ctrl+1 passes, and a plain
    // Space or Escape closes the preview.
    const auto previewKey = with(up, [](auto &s) { s.shelfIsKey = false; s.previewIsKey = true; });
    const auto hidden = with(up, [](auto &s) { s.visible = false; s.shelfIsKey = false; });
    const auto noGroups = with(up, [](auto &s) { s.groupCount = 0; });
    // Needed for Ctrl+0, which means index 9: with ten clips it copies the last one, with the base
    // state's three it beeps.
    const auto tenClips = with(up, [](auto &s) { s.shelfItemCount = 10; });
    const auto overCard = with(up, [](auto &s) { s.textCardUnderPointer = true; });
    const auto otherWindowKey = with(up, [](auto &s) { s.shelfIsKey = false; });

    // The third value of a key press marks a repeat from a key held down. A repeated Ctrl+1 is
    // consumed without copying again, while a repeated Space is passed on. For digits the index is
    // one less than the digit: Ctrl+3 gives 2, the last of three clips, and Ctrl+5 gives 4, which
    // is beyond the end and beeps.
    const Case cases[] = {
        // Ctrl+digit copies by the typed digit; 0 is the tenth.
        {"ctrl+1", {Qt::Key_1, ctrl}, up, Command::copy, 0},
        {"ctrl+3", {Qt::Key_3, ctrl}, up, Command::copy, 2},
        {"ctrl+0 of ten", {Qt::Key_0, ctrl}, tenClips, Command::copy, 9},
        {"keypad digit", {Qt::Key_2, ctrl | Qt::KeypadModifier}, up, Command::copy, 1},
        {"beyond the end", {Qt::Key_5, ctrl}, up, Command::beep},
        {"ctrl+0 of three", {Qt::Key_0, ctrl}, up, Command::beep},
        {"held down", {Qt::Key_1, ctrl, true}, up, Command::consume},
        {"ctrl+shift+1 is not a copy", {Qt::Key_1, ctrl | shift}, up, Command::pass},
        {"plain digit", {Qt::Key_1, none}, up, Command::pass},
        {"alt+1", {Qt::Key_1, Qt::AltModifier}, up, Command::pass},
        {"typing in the search", {Qt::Key_1, ctrl}, typing, Command::pass},
        {"preview has the keyboard", {Qt::Key_1, ctrl}, previewKey, Command::pass},
        {"another window has the keyboard", {Qt::Key_1, ctrl}, otherWindowKey, Command::pass},
        // The hovered card's keys.
        {"ctrl+d", {Qt::Key_D, ctrl}, up, Command::toggleFavorite},
        {"ctrl+d nothing hovered", {Qt::Key_D, ctrl}, noHover, Command::pass},
        {"plain d", {Qt::Key_D, none}, up, Command::pass},
        {"ctrl+p", {Qt::Key_P, ctrl}, up, Command::pinSticky},
        {"ctrl+shift+p", {Qt::Key_P, ctrl | shift}, up, Command::pass},
        {"delete", {Qt::Key_Delete, none}, up, Command::deleteHovered},
        {"delete nothing hovered", {Qt::Key_Delete, none}, noHover, Command::pass},
        {"ctrl+delete", {Qt::Key_Delete, ctrl}, up, Command::pass},
        {"backspace", {Qt::Key_Backspace, none}, up, Command::pass},
        // Groups.
        {"tab", {Qt::Key_Tab, none}, up, Command::cycleGroupForward},
        {"shift+tab", {Qt::Key_Backtab, shift}, up, Command::cycleGroupBackward},
        {"shift+tab as tab", {Qt::Key_Tab, shift}, up, Command::cycleGroupBackward},
        {"tab without groups", {Qt::Key_Tab, none}, noGroups, Command::pass},
        {"ctrl+tab", {Qt::Key_Tab, ctrl}, up, Command::pass},
        // Space over a text card opens its preview.
        {"space over a card", {Qt::Key_Space, none}, overCard, Command::previewUnderPointer},
        {"space elsewhere", {Qt::Key_Space, none}, up, Command::pass},
        {"space held", {Qt::Key_Space, none, true}, overCard, Command::pass},
        {"shift+space", {Qt::Key_Space, shift}, overCard, Command::pass},
        {"space typed into the search", {Qt::Key_Space, none},
         with(typing, [](auto &s) { s.textCardUnderPointer = true; }), Command::pass},
        // Escape ends the search, then hides, also while typing.
        {"escape", {Qt::Key_Escape, none}, up, Command::hide},
        {"escape searching", {Qt::Key_Escape, none}, searching, Command::clearSearch},
        {"escape typing", {Qt::Key_Escape, none}, typing, Command::clearSearch},
        {"escape hidden", {Qt::Key_Escape, none}, hidden, Command::pass},
        // The preview closes with a plain Space or Escape.
        {"space in the preview", {Qt::Key_Space, none}, previewKey, Command::closePreview},
        {"escape in the preview", {Qt::Key_Escape, none}, previewKey, Command::closePreview},
        {"held space in the preview", {Qt::Key_Space, none, true}, previewKey, Command::pass},
        {"shift+escape in the preview", {Qt::Key_Escape, shift}, previewKey, Command::hide},
        // Nothing while the shelf is hidden.
        {"hidden ctrl+1", {Qt::Key_1, ctrl}, hidden, Command::pass},
        {"hidden delete", {Qt::Key_Delete, none}, hidden, Command::pass},
    };
    for (const Case &c : cases) {
        // The commands are compared as int so that a failure prints their numbers; the row's name
        // tells which case it was.
        const Interpreter::Action action = Interpreter::interpret(c.press, c.state);
        EXPECT_EQ(int(action.command), int(c.command)) << c.what;
        if (c.command == Command::copy) {
            EXPECT_EQ(action.index, c.index) << c.what;
        }
        // Only pass leaves the key to others. Beep and consume count as consumed too, although
        // neither acts on a clip.
        EXPECT_EQ(action.consumed(), c.command != Command::pass) << c.what;
    }
}
