/*
 * Holds one fixed table of keys and searches it by macOS key code, by Qt key or by X11 keysym. The
 * three lookups share find(), which scans the rows in order and returns a pointer into the table,
 * or null when no row matches. KeyboardShortcut goes through these lookups to turn a stored key
 * code into a keysym, Qt key or name, and a Qt key press back into a key code.
 */
#include "settings/KeyCodeMap.h"

#include <Qt>

#include <algorithm>

// The table is built on the first call and lives until the process ends, which is what lets the
// lookups hand out pointers to its rows. Each key code, each keysym and each pair of Qt key and
// keypad flag occurs once, so the order of the rows does not affect a result. A new row must keep
// this up: find() stops at the first match, and a duplicate further down would never be reached by
// that value.
const QList<KeyCodeMap::Entry> &KeyCodeMap::entries()
{
    // macOS virtual key code, X11 keysym, Qt key, keypad, shown name.
    static const QList<Entry> table = {
        {0, 0x61, Qt::Key_A, false, "A"},
        {11, 0x62, Qt::Key_B, false, "B"},
        {8, 0x63, Qt::Key_C, false, "C"},
        {2, 0x64, Qt::Key_D, false, "D"},
        {14, 0x65, Qt::Key_E, false, "E"},
        {3, 0x66, Qt::Key_F, false, "F"},
        {5, 0x67, Qt::Key_G, false, "G"},
        {4, 0x68, Qt::Key_H, false, "H"},
        {34, 0x69, Qt::Key_I, false, "I"},
        {38, 0x6a, Qt::Key_J, false, "J"},
        {40, 0x6b, Qt::Key_K, false, "K"},
        {37, 0x6c, Qt::Key_L, false, "L"},
        {46, 0x6d, Qt::Key_M, false, "M"},
        {45, 0x6e, Qt::Key_N, false, "N"},
        {31, 0x6f, Qt::Key_O, false, "O"},
        {35, 0x70, Qt::Key_P, false, "P"},
        {12, 0x71, Qt::Key_Q, false, "Q"},
        {15, 0x72, Qt::Key_R, false, "R"},
        {1, 0x73, Qt::Key_S, false, "S"},
        {17, 0x74, Qt::Key_T, false, "T"},
        {32, 0x75, Qt::Key_U, false, "U"},
        {9, 0x76, Qt::Key_V, false, "V"},
        {13, 0x77, Qt::Key_W, false, "W"},
        {7, 0x78, Qt::Key_X, false, "X"},
        {16, 0x79, Qt::Key_Y, false, "Y"},
        {6, 0x7a, Qt::Key_Z, false, "Z"},
        {29, 0x30, Qt::Key_0, false, "0"},
        {18, 0x31, Qt::Key_1, false, "1"},
        {19, 0x32, Qt::Key_2, false, "2"},
        {20, 0x33, Qt::Key_3, false, "3"},
        {21, 0x34, Qt::Key_4, false, "4"},
        {23, 0x35, Qt::Key_5, false, "5"},
        {22, 0x36, Qt::Key_6, false, "6"},
        {26, 0x37, Qt::Key_7, false, "7"},
        {28, 0x38, Qt::Key_8, false, "8"},
        {25, 0x39, Qt::Key_9, false, "9"},
        {24, 0x3d, Qt::Key_Equal, false, "="},
        {27, 0x2d, Qt::Key_Minus, false, "-"},
        {30, 0x5d, Qt::Key_BracketRight, false, "]"},
        {33, 0x5b, Qt::Key_BracketLeft, false, "["},
        {39, 0x27, Qt::Key_Apostrophe, false, "'"},
        {41, 0x3b, Qt::Key_Semicolon, false, ";"},
        {42, 0x5c, Qt::Key_Backslash, false, "\\"},
        {43, 0x2c, Qt::Key_Comma, false, ","},
        {44, 0x2f, Qt::Key_Slash, false, "/"},
        {47, 0x2e, Qt::Key_Period, false, "."},
        {50, 0x60, Qt::Key_QuoteLeft, false, "`"},
        {49, 0x0020, Qt::Key_Space, false, "Space"},
        {36, 0xff0d, Qt::Key_Return, false, "Return"},
        {48, 0xff09, Qt::Key_Tab, false, "Tab"},
        {51, 0xff08, Qt::Key_Backspace, false, "Backspace"},
        {53, 0xff1b, Qt::Key_Escape, false, "Esc"},
        {117, 0xffff, Qt::Key_Delete, false, "Del"},
        {114, 0xff6a, Qt::Key_Help, false, "Help"},
        {115, 0xff50, Qt::Key_Home, false, "Home"},
        {119, 0xff57, Qt::Key_End, false, "End"},
        {116, 0xff55, Qt::Key_PageUp, false, "PgUp"},
        {121, 0xff56, Qt::Key_PageDown, false, "PgDown"},
        {123, 0xff51, Qt::Key_Left, false, "Left"},
        {124, 0xff53, Qt::Key_Right, false, "Right"},
        {125, 0xff54, Qt::Key_Down, false, "Down"},
        {126, 0xff52, Qt::Key_Up, false, "Up"},
        {122, 0xffbe, Qt::Key_F1, false, "F1"},
        {120, 0xffbf, Qt::Key_F2, false, "F2"},
        {99, 0xffc0, Qt::Key_F3, false, "F3"},
        {118, 0xffc1, Qt::Key_F4, false, "F4"},
        {96, 0xffc2, Qt::Key_F5, false, "F5"},
        {97, 0xffc3, Qt::Key_F6, false, "F6"},
        {98, 0xffc4, Qt::Key_F7, false, "F7"},
        {100, 0xffc5, Qt::Key_F8, false, "F8"},
        {101, 0xffc6, Qt::Key_F9, false, "F9"},
        {109, 0xffc7, Qt::Key_F10, false, "F10"},
        {103, 0xffc8, Qt::Key_F11, false, "F11"},
        {111, 0xffc9, Qt::Key_F12, false, "F12"},
        {105, 0xffca, Qt::Key_F13, false, "F13"},
        {107, 0xffcb, Qt::Key_F14, false, "F14"},
        {113, 0xffcc, Qt::Key_F15, false, "F15"},
        {106, 0xffcd, Qt::Key_F16, false, "F16"},
        {64, 0xffce, Qt::Key_F17, false, "F17"},
        {79, 0xffcf, Qt::Key_F18, false, "F18"},
        {80, 0xffd0, Qt::Key_F19, false, "F19"},
        {90, 0xffd1, Qt::Key_F20, false, "F20"},
        {65, 0xffae, Qt::Key_Period, true, "Num+."},
        {67, 0xffaa, Qt::Key_Asterisk, true, "Num+*"},
        {69, 0xffab, Qt::Key_Plus, true, "Num++"},
        {71, 0xff0b, Qt::Key_Clear, true, "Clear"},
        {75, 0xffaf, Qt::Key_Slash, true, "Num+/"},
        {76, 0xff8d, Qt::Key_Enter, true, "Enter"},
        {78, 0xffad, Qt::Key_Minus, true, "Num+-"},
        {81, 0xffbd, Qt::Key_Equal, true, "Num+="},
        {82, 0xffb0, Qt::Key_0, true, "Num+0"},
        {83, 0xffb1, Qt::Key_1, true, "Num+1"},
        {84, 0xffb2, Qt::Key_2, true, "Num+2"},
        {85, 0xffb3, Qt::Key_3, true, "Num+3"},
        {86, 0xffb4, Qt::Key_4, true, "Num+4"},
        {87, 0xffb5, Qt::Key_5, true, "Num+5"},
        {88, 0xffb6, Qt::Key_6, true, "Num+6"},
        {89, 0xffb7, Qt::Key_7, true, "Num+7"},
        {91, 0xffb8, Qt::Key_8, true, "Num+8"},
        {92, 0xffb9, Qt::Key_9, true, "Num+9"},
    };
    return table;
}

namespace {
// Returns the first row the predicate accepts. The scan is linear over about a hundred rows.
template <typename Predicate>
const KeyCodeMap::Entry *find(Predicate matches)
{
    // Binding by reference matters: a copy would be a local list, and the pointer returned below
    // must not depend on one.
    const QList<KeyCodeMap::Entry> &table = KeyCodeMap::entries();
    const auto it = std::find_if(table.begin(), table.end(), matches);
    // Callers get a pointer they do not own and must check for null, since a key code read from
    // settings can be any 32-bit number.
    return it == table.end() ? nullptr : &*it;
}
} // namespace

// Key code 0 is a real key, A, so it cannot stand for "no key": a default-constructed
// KeyboardShortcut, whose key code is 0, finds the row for A.
const KeyCodeMap::Entry *KeyCodeMap::forKeyCode(quint32 keyCode)
{
    return find([keyCode](const Entry &e) { return e.keyCode == keyCode; });
}

// Both values have to match, because Qt uses one key value for a main key and its keypad twin.
// Qt::Key_5 gives key code 23 ("5") without the keypad flag and 87 ("Num+5") with it. Keys listed
// in one form only are not found in the other: Qt::Key_Return matches only without the flag,
// Qt::Key_Enter only with it.
const KeyCodeMap::Entry *KeyCodeMap::forQtKey(int qtKey, bool keypad)
{
    return find([qtKey, keypad](const Entry &e) { return e.qtKey == qtKey && e.keypad == keypad; });
}

// The match is exact, with no folding of case: 0x77 finds W, while the upper-case keysym 0x57
// finds nothing. Keypad digits are listed by their digit keysyms, such as 0xffb5 for keypad 5.
const KeyCodeMap::Entry *KeyCodeMap::forKeysym(quint32 keysym)
{
    return find([keysym](const Entry &e) { return e.keysym == keysym; });
}
