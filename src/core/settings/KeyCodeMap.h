#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Stored shortcuts name keys by their macOS virtual key code, so that settings and
// prompt templates stay stable across platforms. This table translates those codes to
// the X11 keysym that a global grab needs, to the Qt key that key events report, and
// to the name shown in shortcut texts. Letters map to their lower-case keysym (the one
// XKeysymToKeycode resolves on every layout); keypad keys carry the keypad flag
// because Qt reports them with the keypad modifier and the main key's code.
class KeyCodeMap {
public:
    struct Entry {
        quint32 keyCode; // macOS virtual key code
        quint32 keysym;  // X11 keysym
        int qtKey;       // Qt::Key
        bool keypad;
        const char *name; // shown in shortcut texts ("W", "Space", "F5", "Left")
    };

    static const QList<Entry> &entries();
    static const Entry *forKeyCode(quint32 keyCode);
    static const Entry *forQtKey(int qtKey, bool keypad);
    static const Entry *forKeysym(quint32 keysym);
};
