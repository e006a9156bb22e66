/*
 * Converts a key combination between its stored form, the X11 and Qt forms, the shown text and
 * JSON. The key itself is translated through KeyCodeMap, while the modifiers are mapped bit by bit
 * here. The conversions keep no state and report an unknown key or malformed input as an empty
 * optional, except display() and qtModifiers(), which return what they can.
 */
#include "settings/KeyboardShortcut.h"

#include "support/JsonNumber.h"
#include "settings/KeyCodeMap.h"

#include <QJsonDocument>

#include <limits>

namespace {
// X11 modifier masks (X.h).
constexpr quint32 x11ShiftMask = 1 << 0;
constexpr quint32 x11ControlMask = 1 << 2;
constexpr quint32 x11Mod1Mask = 1 << 3;
constexpr quint32 x11Mod4Mask = 1 << 6;

// A JSON number that is a whole value within 0..max.
std::optional<quint64> unsignedValue(const QJsonValue &value, quint64 max)
{
    const std::optional<qint64> n = jsonWholeNumber(value);
    // The sign is checked before the cast, since -1 would turn into 2^64 - 1 and pass the largest
    // limit.
    if (!n || *n < 0 || quint64(*n) > max)
        return std::nullopt;
    return quint64(*n);
}

// Tells whether a label cannot be shown as it is. One control or private-use character is enough:
// Return yields U+000D, and AppKit reports arrows and function keys as private-use characters.
bool needsKeyName(const QString &label)
{
    if (label.isEmpty())
        return true;
    for (const QChar c : label) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_PrivateUse)
            return true;
    }
    return false;
}
} // namespace

// Modifiers 1835008 (0x1C0000) are control, option and command, so with the label "W" the text is
// "Ctrl+Alt+Super+W".
QString KeyboardShortcut::display() const
{
    QString text;
    if (modifiers & control)
        text += QStringLiteral("Ctrl+");
    if (modifiers & option)
        text += QStringLiteral("Alt+");
    if (modifiers & shift)
        text += QStringLiteral("Shift+");
    if (modifiers & command)
        text += QStringLiteral("Super+");
    if (key == QStringLiteral(" ")) {
        text += QStringLiteral("Space");
    } else if (needsKeyName(key)) {
        const KeyCodeMap::Entry *entry = KeyCodeMap::forKeyCode(keyCode);
        // A key code outside the table leaves the raw label, which may be empty, so the text can
        // end in "+".
        text += entry ? QString::fromUtf8(entry->name) : key;
    } else {
        text += key.toUpper();
    }
    return text;
}

// The bits are translated one by one because the two systems number them differently: control,
// option and command give 0x4 | 0x8 | 0x40 = 0x4c.
quint32 KeyboardShortcut::x11Modifiers() const
{
    quint32 mask = 0;
    if (modifiers & shift)
        mask |= x11ShiftMask;
    if (modifiers & control)
        mask |= x11ControlMask;
    if (modifiers & option)
        mask |= x11Mod1Mask;
    if (modifiers & command)
        mask |= x11Mod4Mask;
    return mask;
}

std::optional<quint32> KeyboardShortcut::keysym() const
{
    const KeyCodeMap::Entry *entry = KeyCodeMap::forKeyCode(keyCode);
    return entry ? std::optional<quint32>(entry->keysym) : std::nullopt;
}

std::optional<int> KeyboardShortcut::qtKey() const
{
    const KeyCodeMap::Entry *entry = KeyCodeMap::forKeyCode(keyCode);
    return entry ? std::optional<int>(entry->qtKey) : std::nullopt;
}

Qt::KeyboardModifiers KeyboardShortcut::qtModifiers() const
{
    Qt::KeyboardModifiers result;
    if (modifiers & shift)
        result |= Qt::ShiftModifier;
    if (modifiers & control)
        result |= Qt::ControlModifier;
    if (modifiers & option)
        result |= Qt::AltModifier;
    if (modifiers & command)
        result |= Qt::MetaModifier;
    // The stored modifiers have no keypad bit; the key code alone tells. Key code 87 adds the
    // flag, so the result pairs with qtKey() to find the same row in forQtKey(). An unknown key
    // code just adds nothing.
    const KeyCodeMap::Entry *entry = KeyCodeMap::forKeyCode(keyCode);
    if (entry && entry->keypad)
        result |= Qt::KeypadModifier;
    return result;
}

// The keypad flag only helps to choose the key code and is not stored as a modifier. The label is
// kept as given, and since equality includes it, two presses of one key with different labels
// compare unequal.
std::optional<KeyboardShortcut> KeyboardShortcut::fromQtKey(int qtKey, Qt::KeyboardModifiers qtModifiers, const QString &label)
{
    const KeyCodeMap::Entry *entry = KeyCodeMap::forQtKey(qtKey, qtModifiers.testFlag(Qt::KeypadModifier));
    if (!entry)
        return std::nullopt;
    KeyboardShortcut result;
    result.keyCode = entry->keyCode;
    result.key = label;
    if (qtModifiers & Qt::ShiftModifier)
        result.modifiers |= shift;
    if (qtModifiers & Qt::ControlModifier)
        result.modifiers |= control;
    if (qtModifiers & Qt::AltModifier)
        result.modifiers |= option;
    if (qtModifiers & Qt::MetaModifier)
        result.modifiers |= command;
    return result;
}

QJsonObject KeyboardShortcut::toJson() const
{
    return QJsonObject{
        {QStringLiteral("keyCode"), qint64(keyCode)},
        // Modifier bits read from a file are below 2^63 (see fromJson); others are
        // written as the same (inexact) number rather than a negative one.
        {QStringLiteral("modifiers"), modifiers <= quint64(std::numeric_limits<qint64>::max())
                 ? QJsonValue(qint64(modifiers)) : QJsonValue(double(modifiers))},
        {QStringLiteral("key"), key},
    };
}

QByteArray KeyboardShortcut::toJsonBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<KeyboardShortcut> KeyboardShortcut::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // This limit is what makes the narrowing to quint32 at the end lossless: 4294967295 is
    // accepted, 4294967296 is not.
    const auto keyCode = unsignedValue(object.value(QStringLiteral("keyCode")), std::numeric_limits<quint32>::max());
    const auto modifiers = unsignedValue(object.value(QStringLiteral("modifiers")), std::numeric_limits<quint64>::max());
    const QJsonValue key = object.value(QStringLiteral("key"));
    if (!keyCode || !modifiers || !key.isString())
        return std::nullopt;
    return KeyboardShortcut{quint32(*keyCode), *modifiers, key.toString()};
}

// Empty or malformed bytes fail to parse, and a document whose top level is an array is refused
// too; the fields are then checked by fromJson().
std::optional<KeyboardShortcut> KeyboardShortcut::fromJsonBytes(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}
