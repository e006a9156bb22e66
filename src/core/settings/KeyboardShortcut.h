#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <Qt>

#include <optional>

// One key combination: the eight global hot-key slots, a prompt template's hot key and
// every shortcut text shown in menus. The stored form keeps macOS virtual key codes and
// AppKit modifier bits so that saved settings stay stable; KeyCodeMap and the methods
// below translate them for X11 and Qt. Equality compares all three fields, every
// modifier bit and the label included.
struct KeyboardShortcut {
    // AppKit modifier-flag bits.
    static constexpr quint64 shift = 0x20000;
    static constexpr quint64 control = 0x40000;
    static constexpr quint64 option = 0x80000;
    static constexpr quint64 command = 0x100000;
    // The four bits a recorded or compared shortcut carries.
    static constexpr quint64 modifierMask = shift | control | option | command;

    quint32 keyCode = 0;
    quint64 modifiers = 0;
    // The characters the key produced with modifiers ignored ("W", " ", ...).
    QString key;

    bool operator==(const KeyboardShortcut &other) const = default;

    // The Linux form: "Ctrl+Alt+Shift+Super+W" (control, option, shift, command in that
    // order; command is the Super key for system-wide hot keys), then the key: "Space"
    // for a single space, the upper-cased label otherwise, or the key's name when the
    // label is empty or a control or private-use character (Return, arrows, F-keys).
    QString display() const;

    // The X11 modifier mask for a global grab: ShiftMask, ControlMask, Mod1 (Alt) and
    // Mod4 (Super). Other bits are dropped.
    quint32 x11Modifiers() const;
    // The X11 keysym of the key, when the key code is one the table knows.
    std::optional<quint32> keysym() const;
    // The Qt key and modifiers of the combination as a system-wide hot key (command is
    // Meta, which Qt reports for Super on X11).
    std::optional<int> qtKey() const;
    Qt::KeyboardModifiers qtModifiers() const;
    // A recorded Qt key press as a shortcut (Meta becomes command, Ctrl control, Alt
    // option). None for keys the table does not know.
    static std::optional<KeyboardShortcut> fromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString &label);

    // {"keyCode":13,"modifiers":1835008,"key":"W"}.
    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // All three keys are required with their types (a negative, fractional or too large
    // number is the wrong type; "modifiers" must stay below 2^63, far above any real
    // flag); other keys are ignored. Any failure gives none.
    static std::optional<KeyboardShortcut> fromJson(const QJsonValue &value);
    static std::optional<KeyboardShortcut> fromJsonBytes(const QByteArray &bytes);
};
