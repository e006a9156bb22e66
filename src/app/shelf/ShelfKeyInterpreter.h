#pragma once

#include <Qt>

// The shelf's keyboard commands as a pure function: one key press and what the shelf
// looks like now give the command to carry out. The controller gathers the state,
// asks, and does what the answer says; tests check the whole table without windows.
//
// Inside the program command keys are Ctrl: Ctrl+1 ... Ctrl+9 and Ctrl+0 copy the first
// ten shelf clips, Ctrl+D and Ctrl+P act on the card under the pointer.
class ShelfKeyInterpreter {
public:
    struct KeyPress {
        int key = 0; // Qt::Key
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat = false;
    };

    struct State {
        bool visible = false;
        // The shelf panel has the keyboard.
        bool shelfIsKey = false;
        bool previewIsKey = false;
        bool searchActive = false;
        // The search field is being edited: keys go to it.
        bool editingText = false;
        int shelfItemCount = 0;
        // The clip under the pointer is still in the history.
        bool hasHoveredClip = false;
        int groupCount = 0;
        // A text card lies under the pointer inside the visible part of the strip.
        bool textCardUnderPointer = false;
    };

    enum class Command {
        pass,          // not ours: the key goes on to the widget with the focus
        consume,       // swallowed without effect (an auto-repeated Ctrl+digit)
        closePreview,
        clearSearch,
        hide,
        copy,          // copy the shelf clip at `index`, then hide unless pinned
        beep,          // Ctrl+digit beyond the end of the shelf
        toggleFavorite,
        pinSticky,
        cycleGroupForward,
        cycleGroupBackward,
        deleteHovered,
        previewUnderPointer,
    };

    struct Action {
        Command command = Command::pass;
        int index = -1;
        bool consumed() const { return command != Command::pass; }
        bool operator==(const Action &other) const = default;
    };

    static Action interpret(const KeyPress &press, const State &state);

    // The modifiers that count: Shift, Ctrl, Alt and Super (the keypad flag does not).
    static Qt::KeyboardModifiers relevantModifiers(Qt::KeyboardModifiers modifiers);
};
