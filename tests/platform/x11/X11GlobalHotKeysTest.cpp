// Runs against a real X server: tests/e2e/x11_hotkeys_test.sh starts this executable
// under Xvfb with the xcb platform. Under the offscreen platform every test skips.
#include "PlatformTestSupport.h"
#include "OtherXClient.h"
#include "platform/x11/X11GlobalHotKeys.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>


#include <memory>

namespace {
constexpr quint32 keysymW = 0x77, keysymE = 0x65, keysymQ = 0x71, keysymF7 = 0xffc4;

constexpr Qt::KeyboardModifiers ctrlAltSuper = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

class X11GlobalHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VASTEL_REQUIRE_X11();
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
    pressKeys({QStringLiteral("ctrl+alt+super+w")});
    EXPECT_EQ(nextPress(), 1u);

    // The same press with Caps Lock and then Num Lock on still counts.
    for (const QString &lock : {QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")}) {
        pressKeys({lock});
        pressKeys({QStringLiteral("ctrl+alt+super+w")});
        EXPECT_EQ(nextPress(), 1u) << lock.toStdString();
    }
    pressKeys({QStringLiteral("Caps_Lock"), QStringLiteral("Num_Lock")});

    // A different combination on the same key is not ours.
    pressKeys({QStringLiteral("ctrl+alt+w")});
    EXPECT_EQ(nextPress(300), 0u);
}

TEST_F(X11GlobalHotKeysTest, CombinationHeldByAnotherClientIsTakenAndLeavesNoPartialGrab)
{
    OtherXClient other;
    // The other program holds only the Num Lock variant; our grab must fail as a whole.
    ASSERT_TRUE(other.grab(keysymE, OtherXClient::ctrlAltSuper | XCB_MOD_MASK_2));
    EXPECT_EQ(hotKeys->grab(4, {keysymE, ctrlAltSuper}), GlobalHotKeys::Status::taken);

    // Nothing of ours stayed behind: a third program can grab the plain variant.
    OtherXClient third;
    EXPECT_TRUE(third.grab(keysymE, OtherXClient::ctrlAltSuper));
}

TEST_F(X11GlobalHotKeysTest, ReleaseGivesTheCombinationBack)
{
    ASSERT_EQ(hotKeys->grab(3, {keysymQ, ctrlAltSuper}), GlobalHotKeys::Status::ok);
    OtherXClient other;
    EXPECT_FALSE(other.grab(keysymQ, OtherXClient::ctrlAltSuper));

    hotKeys->release(3);
    pressKeys({QStringLiteral("ctrl+alt+super+q")});
    EXPECT_EQ(nextPress(300), 0u);
    EXPECT_TRUE(other.grab(keysymQ, OtherXClient::ctrlAltSuper));
}

TEST_F(X11GlobalHotKeysTest, RefusesTheSameCombinationUnderTwoIdsAndUnknownKeys)
{
    ASSERT_EQ(hotKeys->grab(1, {keysymF7, Qt::ControlModifier | Qt::ShiftModifier}), GlobalHotKeys::Status::ok);
    EXPECT_EQ(hotKeys->grab(2, {keysymF7, Qt::ControlModifier | Qt::ShiftModifier}), GlobalHotKeys::Status::taken);

    // Id 1 still fires.
    pressKeys({QStringLiteral("ctrl+shift+F7")});
    EXPECT_EQ(nextPress(), 1u);

    // A keysym that no key produces (a private-use one).
    EXPECT_EQ(hotKeys->grab(5, {0x1008fe99, Qt::ControlModifier}), GlobalHotKeys::Status::unknownKey);
}

TEST_F(X11GlobalHotKeysTest, UninstallReleasesEverything)
{
    ASSERT_EQ(hotKeys->grab(1, {keysymW, ctrlAltSuper}), GlobalHotKeys::Status::ok);
    hotKeys->uninstall();
    OtherXClient other;
    EXPECT_TRUE(other.grab(keysymW, OtherXClient::ctrlAltSuper));
}
