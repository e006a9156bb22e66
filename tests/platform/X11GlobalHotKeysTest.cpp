// Runs against a real X server: tests/e2e/x11_hotkeys_test.sh starts this executable
// under Xvfb with the xcb platform. Under the offscreen platform every test skips.
#include "X11GlobalHotKeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "WaitUntil.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace {
constexpr quint32 keysymW = 0x77, keysymE = 0x65, keysymQ = 0x71, keysymF7 = 0xffc4;

// Another X client on the same display, the way a second program would hold keys.
class OtherClient {
public:
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    xcb_keycode_t keycode(quint32 keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    // True when the X server granted the grab.
    bool grab(quint32 keysym, quint16 mask)
    {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, mask, keycode(keysym),
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
};

constexpr Qt::KeyboardModifiers ctrlAltSuper = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

class X11GlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display and the xcb platform";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        hotKeys = std::make_unique<X11GlobalHotKeys>();
        ASSERT_EQ(hotKeys->install(), GlobalHotKeys::Status::ok);
        listen();
    }
    void TearDown() override { hotKeys.reset(); }

    // Ids in the order their presses arrived.
    QList<quint32> pressed;
    std::unique_ptr<X11GlobalHotKeys> hotKeys;

    void listen()
    {
        QObject::connect(hotKeys.get(), &GlobalHotKeys::activated, hotKeys.get(),
                         [this](quint32 id) { pressed.append(id); });
    }
    // The next press that arrives within the deadline, or 0.
    quint32 nextPress(int milliseconds = 5000)
    {
        if (!waitUntil([this] { return !pressed.isEmpty(); }, milliseconds))
            return 0;
        return pressed.takeFirst();
    }
};
} // namespace

TEST_F(X11GlobalHotKeysTest, GrabbedCombinationFiresWithAndWithoutLocks)
{
    ASSERT_EQ(hotKeys->grab(1, {keysymW, ctrlAltSuper}), GlobalHotKeys::Status::ok);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+w")});
    EXPECT_EQ(nextPress(), 1u);

    // The same press with Caps Lock and then Num Lock on still counts.
    for (const QString &lock : {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")}) {
        xdotool({QStringLiteral("key"), lock});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+w")});
        EXPECT_EQ(nextPress(), 1u) << lock.toStdString();
    }
    xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")});

    // A different combination on the same key is not ours.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+w")});
    EXPECT_EQ(nextPress(300), 0u);
}

TEST_F(X11GlobalHotKeysTest, CombinationHeldByAnotherClientIsTakenAndLeavesNoPartialGrab)
{
    OtherClient other;
    // The other program holds only the Num Lock variant; our grab must fail as a whole.
    ASSERT_TRUE(other.grab(keysymE, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_2));
    EXPECT_EQ(hotKeys->grab(4, {keysymE, ctrlAltSuper}), GlobalHotKeys::Status::taken);

    // Nothing of ours stayed behind: a third program can grab the plain variant.
    OtherClient third;
    EXPECT_TRUE(third.grab(keysymE, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
}

TEST_F(X11GlobalHotKeysTest, ReleaseGivesTheCombinationBack)
{
    ASSERT_EQ(hotKeys->grab(3, {keysymQ, ctrlAltSuper}), GlobalHotKeys::Status::ok);
    OtherClient other;
    EXPECT_FALSE(other.grab(keysymQ, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4));

    hotKeys->release(3);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+super+q")});
    EXPECT_EQ(nextPress(300), 0u);
    EXPECT_TRUE(other.grab(keysymQ, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
}

TEST_F(X11GlobalHotKeysTest, RefusesTheSameCombinationUnderTwoIdsAndUnknownKeys)
{
    ASSERT_EQ(hotKeys->grab(1, {keysymF7, Qt::ControlModifier | Qt::ShiftModifier}), GlobalHotKeys::Status::ok);
    EXPECT_EQ(hotKeys->grab(2, {keysymF7, Qt::ControlModifier | Qt::ShiftModifier}), GlobalHotKeys::Status::taken);

    // Id 1 still fires.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+F7")});
    EXPECT_EQ(nextPress(), 1u);

    // A keysym that no key produces (a private-use one).
    EXPECT_EQ(hotKeys->grab(5, {0x1008fe99, Qt::ControlModifier}), GlobalHotKeys::Status::unknownKey);
}

TEST_F(X11GlobalHotKeysTest, UninstallReleasesEverything)
{
    ASSERT_EQ(hotKeys->grab(1, {keysymW, ctrlAltSuper}), GlobalHotKeys::Status::ok);
    hotKeys->uninstall();
    OtherClient other;
    EXPECT_TRUE(other.grab(keysymW, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
}
