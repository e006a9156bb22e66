/*
 * Plays the other programs on an X display, so that a test can meet a key combination already
 * taken, a clipboard that yields no content, or real key input. The two classes open xcb
 * connections of their own, so the server treats them as clients separate from the test's Qt
 * application. What they hold lasts at most until the object is destroyed and its connection
 * closes. The key helpers block until xdotool exits, without turning the test's event loop.
 */
#pragma once

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

// Another X client on the test's display, holding key combinations the way a second
// program would.
class OtherXClient {
public:
    // Mod1 is Alt and Mod4 is Super on the usual layouts; the bits are 4 | 8 | 64 = 76.
    static constexpr quint16 ctrlAltSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

    OtherXClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
        , m_symbols(xcb_key_symbols_alloc(m_connection))
    {
    }
    // Closing the connection makes the server drop the grabs made through it. The symbol table
    // goes first, as it was allocated for that connection.
    ~OtherXClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    OtherXClient(const OtherXClient &) = delete;
    OtherXClient &operator=(const OtherXClient &) = delete;

    // Grabs the first key of `keysym` with exactly `mask` on the root window; true when
    // the X server granted it.
    bool grab(quint32 keysym, quint16 mask = ctrlAltSuper)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        // The checked form keeps an error for xcb_request_check, which waits for the server's
        // verdict, so the outcome is settled on return. The mask must match exactly: with Caps
        // Lock on, the state is 76 | 2 = 78 and a grab for 76 does not fire.
        const xcb_void_cookie_t cookie =
            xcb_grab_key_checked(m_connection, 1, m_root, mask, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_key_symbols_t *m_symbols;
};

// Another program on the clipboard that lists `targets` but hands none of them over:
// every request for content is refused, as by an owner that lost its data or crashed
// half-way. Serves on a thread of its own until destroyed.
class RefusingClipboardOwner {
public:
    explicit RefusingClipboardOwner(const QStringList &targets)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_targetsAtom = atom("TARGETS");
        // TARGETS is listed along with the rest, so two given targets make a list of three atoms.
        m_offered.push_back(m_targetsAtom);
        for (const QString &target : targets)
            m_offered.push_back(atom(target.toLatin1()));
        xcb_set_selection_owner(m_connection, m_window, atom("CLIPBOARD"), XCB_CURRENT_TIME);
        // Polling in serve() does not send buffered requests, so the ownership request has to be
        // pushed out here.
        xcb_flush(m_connection);
        // Started last: the thread reads m_offered and m_targetsAtom without a lock, and nothing
        // changes them from here on.
        m_thread = std::thread([this] { serve(); });
    }
    ~RefusingClipboardOwner()
    {
        // The thread uses the connection, so it must have ended before the disconnect. When idle
        // it notices the flag after a sleep of about 2 ms.
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_connection);
    }
    RefusingClipboardOwner(const RefusingClipboardOwner &) = delete;
    RefusingClipboardOwner &operator=(const RefusingClipboardOwner &) = delete;

private:
    xcb_atom_t atom(const QByteArray &name)
    {
        // The 0 asks the server to create the atom if the name is new.
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    void serve()
    {
        while (!m_stop) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // The top bit only marks events sent by another client: 158 & 0x7f = 30, a selection
            // request either way.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                xcb_atom_t property = XCB_ATOM_NONE; // refused
                if (request->target == m_targetsAtom) {
                    // Older clients may leave the property unset; the target's atom then names it.
                    property = request->property ? request->property : request->target;
                    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                        XCB_ATOM_ATOM, 32, uint32_t(m_offered.size()), m_offered.data());
                }
                xcb_selection_notify_event_t notify;
                std::memset(&notify, 0, sizeof notify);
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = property;
                // Sent after the property is written, because the asker reads it on this event.
                // The empty event mask delivers it to the client that created the requesting
                // window.
                xcb_send_event(m_connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char *>(&notify));
                xcb_flush(m_connection);
            }
            std::free(event);
        }
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_targetsAtom = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> m_offered;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Presses keys through xdotool ("ctrl+alt+super+w", "Caps_Lock", ...), as a user would.
inline void pressKeys(const QStringList &keys)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    // ASSERT_TRUE leaves only this helper, so a caller goes on after a failure unless it checks
    // for one.
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// Types text through xdotool, key by key, as a user would.
inline void typeText(const QString &text)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}
