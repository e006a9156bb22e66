#pragma once

#include <QObject>
#include <QString>

#include <memory>

// A key combination as the desktop's hot-key facility sees it: one X11 keysym and the
// modifiers that must be held. Qt::MetaModifier stands for the Super (Windows) key.
struct HotKeyCombination {
    quint32 keysym = 0;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const HotKeyCombination &other) const
    {
        return keysym == other.keysym && modifiers == other.modifiers;
    }
};

// System-wide hot keys. A combination is held under a numeric id; pressing it anywhere
// on the desktop emits activated(id) on the main thread, after the native event that
// carried it has been handled.
class GlobalHotKeys : public QObject {
    Q_OBJECT
public:
    // Result of install() and grab(); logged as its number (0 is success).
    enum class Status {
        ok = 0,
        taken = 1,       // another program (or another id of ours) holds the combination
        unknownKey = 2,  // the keyboard has no key for the keysym
        unavailable = 3, // no hot-key facility in this session (not running on X11)
        failed = 4,      // the display refused the request for another reason
    };

    using QObject::QObject;

    // Starts listening for hot-key presses. Grabs made before install() are held but
    // their presses are only reported once it succeeded.
    virtual Status install() = 0;
    // Stops listening and releases every combination.
    virtual void uninstall() = 0;

    // Holds `combination` under `id`, replacing whatever `id` held before. On failure
    // nothing is held under `id`.
    virtual Status grab(quint32 id, const HotKeyCombination &combination) = 0;
    // Releases the combination held under `id` (nothing when there is none).
    virtual void release(quint32 id) = 0;

Q_SIGNALS:
    void activated(quint32 id);
};
