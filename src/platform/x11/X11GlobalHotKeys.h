#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>

struct xcb_connection_t;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

// Hot keys through passive key grabs on the root window. Each combination is grabbed
// once for every state of Caps Lock and Num Lock, since X compares the full modifier
// state and those two locks are usually on or off at random.
class X11GlobalHotKeys final : public GlobalHotKeys, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Uses the application's own X connection; every call reports `unavailable` when
    // the application does not run on xcb.
    explicit X11GlobalHotKeys(QObject *parent = nullptr);
    ~X11GlobalHotKeys() override;

    Status install() override;
    void uninstall() override;
    Status grab(quint32 id, const HotKeyCombination &combination) override;
    void release(quint32 id) override;

private:
    // One grabbed key: a key code and the modifier mask without the lock variants.
    struct Grab {
        quint8 keycode = 0;
        quint16 mask = 0;
    };
    struct Registration {
        HotKeyCombination combination;
        QList<Grab> grabs;
    };

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void loadKeyboard();
    bool maskFor(Qt::KeyboardModifiers modifiers, quint16 *mask) const;
    QList<Grab> grabsFor(const HotKeyCombination &combination, Status *status) const;
    Status grabKeys(const QList<Grab> &grabs);
    void ungrabKeys(const QList<Grab> &grabs);
    QList<quint16> lockVariants() const;
    void regrabAll();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    quint16 m_altMask = 0;
    quint16 m_superMask = 0;
    quint16 m_numLockMask = 0;
    bool m_installed = false;
    QHash<quint32, Registration> m_registrations;
};
