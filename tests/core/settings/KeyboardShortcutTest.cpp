/*
 * Exercises a keyboard shortcut as a key code, a modifier bit set and a label, following it
 * through display text, JSON, X11 and Qt. One pair of tests pins the stored form: JSON has to
 * round-trip exactly, and a record that breaks a rule is rejected whole. Others check the
 * conversions outward to keysyms and modifier masks, and inward from a recorded Qt key press. All
 * the key conversions rest on the KeyCodeMap table, so a separate test checks that its entries can
 * be looked up without ambiguity.
 */
#include "settings/KeyCodeMap.h"
#include "settings/KeyboardShortcut.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// The same three modifier bits that the literals below write as 0x1c0000; Shift is the separate
// bit 0x20000.
constexpr quint64 ctrlAltSuper = KeyboardShortcut::control | KeyboardShortcut::option | KeyboardShortcut::command;

TEST(KeyboardShortcut, DisplaysTheLinuxWay)
{
    struct Case { KeyboardShortcut shortcut; QString expected; };
    // The label is upper-cased for display, which can lengthen it: "ß" becomes "SS". A label of
    // one space shows the key's name, Space, while a label of two spaces is shown as it is.
    // Modifiers come out in the fixed order Ctrl, Alt, Shift, Super, whatever their bit values.
    const Case cases[] = {
        {{13, 0x1c0000, QStringLiteral("W")}, QStringLiteral("Ctrl+Alt+Super+W")},
        {{49, 0xc0000, QStringLiteral(" ")}, QStringLiteral("Ctrl+Alt+Space")},
        {{49, 0, QStringLiteral("  ")}, QStringLiteral("  ")},
        {{13, 0, QStringLiteral("w")}, QStringLiteral("W")},
        {{0, 0x1e0000, QStringLiteral("ß")}, QStringLiteral("Ctrl+Alt+Shift+Super+SS")},
        // Caps Lock (0x10000) and other bits are not shown.
        {{13, 0x1c0000 | 0x10000, QStringLiteral("W")}, QStringLiteral("Ctrl+Alt+Super+W")},
        // Keys whose characters are not printable show their names.
        {{123, KeyboardShortcut::control, QString(QChar(0xF702))}, QStringLiteral("Ctrl+Left")},
        {{36, KeyboardShortcut::option, QStringLiteral("\r")}, QStringLiteral("Alt+Return")},
        {{96, KeyboardShortcut::shift, QString()}, QStringLiteral("Shift+F5")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shortcut.display(), c.expected) << c.expected.toStdString();
}

TEST(KeyboardShortcut, EqualityIncludesEveryBitAndTheLabel)
{
    const KeyboardShortcut w{13, 0x1c0000, QStringLiteral("W")};
    EXPECT_EQ(w, (KeyboardShortcut{13, 0x1c0000, QStringLiteral("W")}));
    EXPECT_NE(w, (KeyboardShortcut{13, 0x1c0000, QStringLiteral("w")}));
    // Caps Lock is hidden by display() but still counts here, so two shortcuts that look the same
    // to the user can be unequal.
    EXPECT_NE(w, (KeyboardShortcut{13, 0x1c0000 | 0x10000, QStringLiteral("W")}));
    EXPECT_NE(w, (KeyboardShortcut{14, 0x1c0000, QStringLiteral("W")}));
}

TEST(KeyboardShortcut, JsonRoundTripAndCompactForm)
{
    // 1835008 is 0x1c0000 in decimal, the form in which the modifiers appear in JSON.
    const KeyboardShortcut convert{13, 1835008, QStringLiteral("W")};
    const QByteArray bytes = convert.toJsonBytes();
    // Neither the label nor the key names contain a blank, so a space or newline could only come
    // from indented formatting.
    EXPECT_FALSE(bytes.contains(' '));
    EXPECT_FALSE(bytes.contains('\n'));
    // Comparing parsed objects rather than bytes leaves the order of the keys free.
    EXPECT_EQ(QJsonDocument::fromJson(bytes).object(),
              (QJsonObject{{QStringLiteral("keyCode"), 13}, {QStringLiteral("modifiers"), 1835008},
                           {QStringLiteral("key"), QStringLiteral("W")}}));
    EXPECT_EQ(KeyboardShortcut::fromJsonBytes(bytes), convert);

    // 4294967295 is the largest quint32, so the key code must not pass through a signed 32-bit
    // integer. The Caps Lock bit and the non-ASCII label have to survive as well.
    const KeyboardShortcut odd{4294967295u, 0x10000 | KeyboardShortcut::shift, QStringLiteral("é")};
    EXPECT_EQ(KeyboardShortcut::fromJsonBytes(odd.toJsonBytes()), odd);
}

TEST(KeyboardShortcut, JsonThatBreaksAnyRuleIsUnreadableAsAWhole)
{
    // Each entry breaks one rule: a missing key, a wrong type, a negative number, a fraction, a
    // null label or a root that is no object. 4294967296 is one more than a quint32 can hold;
    // truncated, it would silently turn into key code 0.
    const char *unreadable[] = {
        R"({"keyCode":13,"modifiers":0})",
        R"({"keyCode":"13","modifiers":0,"key":"W"})",
        R"({"keyCode":13,"modifiers":-1,"key":"W"})",
        R"({"keyCode":13.5,"modifiers":0,"key":"W"})",
        R"({"keyCode":4294967296,"modifiers":0,"key":"W"})",
        R"({"keyCode":13,"modifiers":0,"key":null})",
        R"([13,0,"W"])",
        "not json",
    };
    for (const char *json : unreadable)
        EXPECT_FALSE(KeyboardShortcut::fromJsonBytes(json)) << json;

    // Unknown keys are ignored and order does not matter, so a record with additional fields stays
    // readable.
    EXPECT_EQ(KeyboardShortcut::fromJsonBytes(R"({"extra":1,"key":"W","modifiers":0,"keyCode":13})"),
              (KeyboardShortcut{13, 0, QStringLiteral("W")}));
}

TEST(KeyboardShortcut, EveryDefaultKeyMapsToX11AndQt)
{
    // The keys of the eight default hot keys.
    struct Case { quint32 keyCode; quint32 keysym; int qtKey; };
    const Case cases[] = {
        {13, 0x77, Qt::Key_W}, {49, 0x20, Qt::Key_Space}, {9, 0x76, Qt::Key_V}, {14, 0x65, Qt::Key_E},
        {1, 0x73, Qt::Key_S},  {17, 0x74, Qt::Key_T},     {35, 0x70, Qt::Key_P}, {34, 0x69, Qt::Key_I},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyCode);
        // The label "x" matches none of the keys, which shows that the keysym and the Qt key are
        // derived from the key code alone.
        const KeyboardShortcut shortcut{c.keyCode, ctrlAltSuper, QStringLiteral("x")};
        EXPECT_EQ(shortcut.keysym(), c.keysym);
        EXPECT_EQ(shortcut.qtKey(), c.qtKey);
        EXPECT_EQ(shortcut.qtModifiers(), Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // ControlMask | Mod1Mask | Mod4Mask.
        EXPECT_EQ(shortcut.x11Modifiers(), 0x4u | 0x8u | 0x40u);
    }
    // Only Shift reaches the X11 mask (ShiftMask, 0x1); the Caps Lock bit is dropped on the way.
    EXPECT_EQ((KeyboardShortcut{13, KeyboardShortcut::shift | 0x10000, QStringLiteral("W")}).x11Modifiers(), 0x1u);
    EXPECT_EQ((KeyboardShortcut{13, 0, QStringLiteral("W")}).x11Modifiers(), 0u);
    // Key code 10 has no keysym, so callers must be ready for an empty result.
    EXPECT_FALSE((KeyboardShortcut{10, 0, QStringLiteral("§")}).keysym());
}

TEST(KeyboardShortcut, KeyTableIsConsistent)
{
    QSet<quint32> codes;
    // The Qt key alone is not unique: the digit 1 on the main row and on the keypad are both
    // Qt::Key_1, and only the keypad flag tells them apart.
    QSet<QPair<int, bool>> qtKeys;
    for (const KeyCodeMap::Entry &e : KeyCodeMap::entries()) {
        EXPECT_FALSE(codes.contains(e.keyCode)) << e.keyCode;
        EXPECT_FALSE(qtKeys.contains({e.qtKey, e.keypad})) << e.name;
        codes.insert(e.keyCode);
        qtKeys.insert({e.qtKey, e.keypad});
        // Looking up each entry's own keysym must lead back to the same entry. If two entries
        // shared a keysym, one of them would return the other's key code.
        EXPECT_EQ(KeyCodeMap::forKeysym(e.keysym)->keyCode, e.keyCode) << e.name;
    }
    // Every letter, digit and function key of a standard keyboard is known.
    EXPECT_GE(KeyCodeMap::entries().size(), 26 + 10 + 20);
}

TEST(KeyboardShortcut, RecordedQtKeyPressBecomesTheStoredForm)
{
    const auto recorded = KeyboardShortcut::fromQtKey(
        Qt::Key_W, Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, QStringLiteral("w"));
    // The label is stored as it was passed in, in lower case; upper-casing happens only in
    // display().
    EXPECT_EQ(recorded, (KeyboardShortcut{13, 0x1c0000, QStringLiteral("w")}));

    // The keypad flag selects key code 83 for Key_1 but is not kept among the stored modifiers.
    // qtModifiers() restores it afterwards from the key code.
    const auto keypad = KeyboardShortcut::fromQtKey(Qt::Key_1, Qt::KeypadModifier | Qt::ShiftModifier, QStringLiteral("1"));
    ASSERT_TRUE(keypad);
    EXPECT_EQ(keypad->keyCode, 83u);
    EXPECT_EQ(keypad->modifiers, KeyboardShortcut::shift);
    EXPECT_TRUE(keypad->qtModifiers().testFlag(Qt::KeypadModifier));

    // A key without a known key code yields no shortcut, even when a modifier is held.
    EXPECT_FALSE(KeyboardShortcut::fromQtKey(Qt::Key_MediaPlay, Qt::ControlModifier, QString()));
}

} // namespace
