/*
 * Turns key combinations into passive key grabs on the X root window and reports their presses by
 * id. grab() translates a combination with the tables that loadKeyboard() fills, asks the server
 * for the keys and records them in m_registrations once they are held. Presses come in through
 * nativeEventFilter(), so activated() needs install() to have run, though grab() itself does not.
 * A keyboard map change reloads the tables and repeats the grabs. Without an X connection
 * m_connection is null, and install() and grab() report unavailable.
 */
#include "platform/x11/X11GlobalHotKeys.h"

#include "platform/x11/X11Support.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcHotKeys, "app.vastel.clipboard.shortcuts")

namespace {
// X protocol error code of a grab that another client already holds.
constexpr quint8 badAccess = 10;
// The low eight bits of an X key state are the modifiers; the bits above hold pointer buttons and
// the keyboard group, which must not keep a hot key from matching.
constexpr quint16 keyModifierBits = 0xff;

constexpr quint32 keysymShiftL = 0xffe1, keysymShiftR = 0xffe2;
constexpr quint32 keysymAltL = 0xffe9, keysymAltR = 0xffea;
constexpr quint32 keysymMetaL = 0xffe7, keysymMetaR = 0xffe8;
constexpr quint32 keysymSuperL = 0xffeb, keysymSuperR = 0xffec;
constexpr quint32 keysymNumLock = 0xff7f;
} // namespace

X11GlobalHotKeys::X11GlobalHotKeys(QObject *parent)
    : GlobalHotKeys(parent)
{
    m_connection = X11Support::connection();
    if (!m_connection)
        return;
    m_root = X11Support::rootWindow(m_connection);
    if (m_root == XCB_WINDOW_NONE) {
        // Without a root window there is nothing to grab on; a null connection makes the other
        // methods treat this like running off X11.
        m_connection = nullptr;
        return;
    }
    loadKeyboard();
}

X11GlobalHotKeys::~X11GlobalHotKeys()
{
    // Gives the keys back while the connection is still at hand. The connection is the
    // application's and stays open; the symbol table is this object's and is freed.
    uninstall();
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

GlobalHotKeys::Status X11GlobalHotKeys::install()
{
    if (!m_connection)
        return Status::unavailable;
    if (!m_installed) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_installed = true;
    }
    return Status::ok;
}

void X11GlobalHotKeys::uninstall()
{
    // A copy of the ids, since release() erases from the hash during the loop.
    const QList<quint32> ids = m_registrations.keys();
    for (quint32 id : ids)
        release(id);
    if (m_installed) {
        // The application object may already be gone when this runs from the destructor.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        m_installed = false;
    }
}

GlobalHotKeys::Status X11GlobalHotKeys::grab(quint32 id, const HotKeyCombination &combination)
{
    // The id's old combination goes first, even if the new one then fails: after a failed grab the
    // id holds nothing.
    release(id);
    if (!m_connection)
        return Status::unavailable;
    // X lets one client grab the same key twice (the second grab silently replaces the
    // first), so a combination held under another id counts as taken here.
    for (const Registration &held : std::as_const(m_registrations)) {
        if (held.combination == combination)
            return Status::taken;
    }
    Status status = Status::ok;
    const QList<Grab> grabs = grabsFor(combination, &status);
    if (status != Status::ok)
        return status;
    status = grabKeys(grabs);
    if (status == Status::ok)
        m_registrations.insert(id, Registration{combination, grabs});
    return status;
}

void X11GlobalHotKeys::release(quint32 id)
{
    const auto it = m_registrations.constFind(id);
    if (it == m_registrations.constEnd())
        return;
    ungrabKeys(it->grabs);
    m_registrations.erase(it);
    // Ungrab requests wait in the output buffer; without the flush the keys could stay taken from
    // other programs until something else is sent.
    if (m_connection)
        xcb_flush(m_connection);
}

// Fills the symbol table and the three modifier masks that maskFor(), grabsFor() and
// lockVariants() work with. It must run again after a keyboard map change, as the table is a copy
// of the old map.
void X11GlobalHotKeys::loadKeyboard()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    m_symbols = xcb_key_symbols_alloc(m_connection);

    // Alt, Super and Num Lock sit on whichever of Mod1..Mod5 the keyboard map says.
    m_altMask = m_superMask = m_numLockMask = 0;
    xcb_get_modifier_mapping_reply_t *mapping = xcb_get_modifier_mapping_reply(
        m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (mapping && m_symbols) {
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int perModifier = mapping->keycodes_per_modifier;
        // The map is eight rows of perModifier key codes, with Shift, Lock and Control in rows 0
        // to 2. With four codes per row, Mod4 is row 6: its codes start at index 24 and its bit is
        // 1 << 6 = 0x40.
        for (int modifier = 3; modifier < 8; ++modifier) { // Mod1 .. Mod5
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[modifier * perModifier + i];
                // Zero marks an unused slot in the row.
                if (code == 0)
                    continue;
                // A key can carry Alt or Meta in a shifted column, so four columns are looked at.
                // The first modifier found for a role keeps it.
                for (int column = 0; column < 4; ++column) {
                    const xcb_keysym_t sym = xcb_key_symbols_get_keysym(m_symbols, code, column);
                    const quint16 bit = quint16(1u << modifier);
                    if ((sym == keysymAltL || sym == keysymAltR || sym == keysymMetaL || sym == keysymMetaR)
                        && !m_altMask)
                        m_altMask = bit;
                    else if ((sym == keysymSuperL || sym == keysymSuperR) && !m_superMask)
                        m_superMask = bit;
                    else if (sym == keysymNumLock && !m_numLockMask)
                        m_numLockMask = bit;
                }
            }
        }
    }
    std::free(mapping);
    // The customary places, used when the map could not be read or names no such key. After
    // loading, none of the three masks is zero.
    if (!m_altMask)
        m_altMask = XCB_MOD_MASK_1;
    if (!m_superMask)
        m_superMask = XCB_MOD_MASK_4;
    if (!m_numLockMask)
        m_numLockMask = XCB_MOD_MASK_2;
}

// Shift and Control have fixed bits in X, the others come from the keyboard map, and Qt's Meta
// stands for Super. The keypad modifier is accepted but adds no bit; a modifier outside this set
// makes the result false, and grabsFor() then reports failed.
bool X11GlobalHotKeys::maskFor(Qt::KeyboardModifiers modifiers, quint16 *mask) const
{
    *mask = 0;
    if (modifiers & Qt::ShiftModifier)
        *mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        *mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        *mask |= m_altMask;
    if (modifiers & Qt::MetaModifier)
        *mask |= m_superMask;
    return !(modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier
                           | Qt::KeypadModifier));
}

QList<X11GlobalHotKeys::Grab> X11GlobalHotKeys::grabsFor(const HotKeyCombination &combination,
                                                         Status *status) const
{
    QList<Grab> grabs;
    quint16 mask = 0;
    if (!maskFor(combination.modifiers, &mask)) {
        *status = Status::failed;
        return grabs;
    }
    // The library allocates this list, ended by XCB_NO_SYMBOL, and leaves freeing it to the
    // caller. It is null when no key carries the keysym, which ends as unknownKey.
    xcb_keycode_t *codes = m_symbols ? xcb_key_symbols_get_keycode(m_symbols, combination.keysym) : nullptr;
    // A keysym can sit on several keys (both Shift keys, the keypad and the main row).
    for (xcb_keycode_t *code = codes; code && *code != XCB_NO_SYMBOL; ++code) {
        bool seen = false;
        for (const Grab &grab : std::as_const(grabs))
            seen = seen || grab.keycode == *code;
        if (!seen)
            grabs.append(Grab{*code, mask});
    }
    std::free(codes);
    *status = grabs.isEmpty() ? Status::unknownKey : Status::ok;
    return grabs;
}

// With Num Lock on Mod2 these are 0, 0x02, 0x10 and 0x12, so Ctrl+Alt with Alt on Mod1 (0x0c) is
// grabbed as 0x0c, 0x0e, 0x1c and 0x1e.
QList<quint16> X11GlobalHotKeys::lockVariants() const
{
    return {0, XCB_MOD_MASK_LOCK, m_numLockMask, quint16(XCB_MOD_MASK_LOCK | m_numLockMask)};
}

GlobalHotKeys::Status X11GlobalHotKeys::grabKeys(const QList<Grab> &grabs)
{
    QList<xcb_void_cookie_t> cookies;
    for (const Grab &grab : grabs) {
        for (quint16 lock : lockVariants()) {
            // The requests are sent together and checked afterwards, so that waiting for the
            // server is shared: two key codes make eight requests. The asynchronous modes keep
            // keyboard and pointer events flowing while a grabbed key is down.
            cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, grab.mask | lock, grab.keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    Status status = Status::ok;
    // The first error decides the status, but the loop goes on, since the remaining errors have to
    // be collected and freed too.
    for (const xcb_void_cookie_t &cookie : std::as_const(cookies)) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            if (status == Status::ok)
                status = error->error_code == badAccess ? Status::taken : Status::failed;
            std::free(error);
        }
    }
    // Never keep half a hot key: a combination that works only with Caps Lock off
    // would fire at random.
    if (status != Status::ok) {
        ungrabKeys(grabs);
        xcb_flush(m_connection);
    }
    return status;
}

// Only queues the requests; the callers flush.
void X11GlobalHotKeys::ungrabKeys(const QList<Grab> &grabs)
{
    if (!m_connection)
        return;
    // Ungrabbing a combination that another client holds leaves that grab alone.
    for (const Grab &grab : grabs) {
        for (quint16 lock : lockVariants())
            xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.mask | lock);
    }
}

// Works the grabs out again from the stored combinations, as their key codes may have moved. A
// combination that cannot be held any more is dropped with a log line and no signal, so its id
// stays silent until grab() is called for it again.
void X11GlobalHotKeys::regrabAll()
{
    for (auto it = m_registrations.begin(); it != m_registrations.end();) {
        ungrabKeys(it->grabs);
        Status status = Status::ok;
        it->grabs = grabsFor(it->combination, &status);
        if (status == Status::ok)
            status = grabKeys(it->grabs);
        if (status != Status::ok) {
            qCWarning(lcHotKeys, "hot key %u lost after a keyboard change, status=%d", it.key(), int(status));
            // erase() returns the next entry, which is why the loop header does not advance.
            it = m_registrations.erase(it);
        } else {
            ++it;
        }
    }
    xcb_flush(m_connection);
}

bool X11GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; without it the type compares cleanly.
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        auto *mapping = reinterpret_cast<xcb_mapping_notify_event_t *>(event);
        if (mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER) {
            // The tables come first, because regrabAll() looks its key codes and masks up in them.
            loadKeyboard();
            regrabAll();
        }
        // Qt has to see the change too, for its own keyboard handling.
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
    // Grabbed keys are reported on the root window; key events for other windows are ordinary
    // typing and go on to Qt.
    if (key->event != m_root)
        return false;
    // Stored masks leave out the locks, so they are removed here. Ctrl+Alt with Num Lock on Mod2
    // and the first mouse button held is 0x11c: the low bits give 0x1c, and without the locks 0x0c
    // is left, which matches.
    const quint16 state = key->state & keyModifierBits & ~quint16(XCB_MOD_MASK_LOCK | m_numLockMask);
    for (auto it = m_registrations.cbegin(); it != m_registrations.cend(); ++it) {
        for (const Grab &grab : it->grabs) {
            if (grab.keycode != key->detail || grab.mask != state)
                continue;
            // A matching release is consumed like the press but emits nothing.
            if (type == XCB_KEY_PRESS) {
                const quint32 id = it.key();
                // Run the action after the event has been handled, never inside it.
                QMetaObject::invokeMethod(this, [this, id] { Q_EMIT activated(id); }, Qt::QueuedConnection);
            }
            return true;
        }
    }
    return false;
}
