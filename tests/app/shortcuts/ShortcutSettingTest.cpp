/*
 * Drives the shortcut rows without a display: a click on the button starts recording, synthetic
 * key events go straight to the recorder, and the control either refuses the key itself or hands a
 * candidate to the callback given to the row. The callback's answer decides what follows: true
 * stores the shortcut and ends recording, false leaves the control recording. Checks read the
 * outcome from the refused signal, the recording state, the button's text and the row's value. A
 * key has to follow a click, because recording ends with an accepted key or Escape.
 */
#include "shortcuts/ShortcutControl.h"
#include "shortcuts/ShortcutSetting.h"
#include "shortcuts/TemplateShortcutSetting.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Ctrl+Alt, which the recorder reports as 0xc0000: 0x40000 for Ctrl plus 0x80000 for Alt.
constexpr quint64 controlOption = KeyboardShortcut::control | KeyboardShortcut::option;

// sendEvent delivers synchronously, so the result can be checked on the next line and the event
// may live on the stack. The event carries no text, so the recorded character has to come from the
// key code.
void press(ShortcutControl *control, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(control->recorder(), &event);
}

// Counts the refused signals emitted while the action runs. Destroying the context on return drops
// the connection, so the lambda never touches a count that is gone. A refusal that comes later,
// from the event loop, is not counted.
int refusals(ShortcutControl *control, const std::function<void()> &action)
{
    int count = 0;
    QObject context;
    QObject::connect(control, &ShortcutControl::refused, &context, [&] { ++count; });
    action();
    return count;
}
} // namespace

TEST(ShortcutSettingTest, RefusesCombinationsWithoutAModifierAndTakesCtrlAltA)
{
    QList<KeyboardShortcut> offered;
    ShortcutSetting row(QStringLiteral("Word 转换"), {13, controlOption | KeyboardShortcut::command, QStringLiteral("W")},
                        [&](const KeyboardShortcut &s) {
                            offered << s;
                            return true;
                        });
    ShortcutControl *control = row.control();
    EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+Super+W"));
    control->button()->click();
    ASSERT_TRUE(control->isRecording());

    // Shift alone is not enough, no modifier at all neither, nor a key without characters.
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_A, Qt::ShiftModifier); }), 1);
    // Backspace is refused like other bare keys here; in a template's row it removes the shortcut
    // instead.
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_Backspace, Qt::NoModifier); }), 1);
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_MediaPlay, Qt::ControlModifier); }), 1);
    // A lone modifier is not a key press of its own.
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_Control, Qt::ControlModifier); }), 0);
    EXPECT_TRUE(control->isRecording());
    // The control turned these keys down by itself, without asking the callback.
    EXPECT_TRUE(offered.isEmpty());

    press(control, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(offered.size(), 1);
    // Code 0 is the A key, not a missing key. The character is kept in lower case, while the
    // button shows it in upper case.
    EXPECT_EQ(offered[0], (KeyboardShortcut{0, 0xc0000, QStringLiteral("a")}));
    EXPECT_FALSE(control->isRecording());
    EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+A"));
}

TEST(ShortcutSettingTest, ARefusalByTheOwnerBeepsAndEscapeKeepsTheOldShortcut)
{
    const KeyboardShortcut old{13, controlOption | KeyboardShortcut::command, QStringLiteral("W")};
    ShortcutSetting row(QStringLiteral("Word 转换"), old, [](const KeyboardShortcut &) { return false; });
    ShortcutControl *control = row.control();
    control->button()->click();
    // Ctrl+Super+K satisfies the modifier rule, so this one refusal comes from the callback's
    // false.
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier); }), 1);
    EXPECT_TRUE(control->isRecording());

    // Escape with a modifier cancels like Escape.
    press(control, Qt::Key_Escape, Qt::MetaModifier);
    EXPECT_FALSE(control->isRecording());
    EXPECT_EQ(row.value(), old);
    EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+Super+W"));
}

TEST(ShortcutSettingTest, RecordedKeysCarryTheirMacCodesAndCharacters)
{
    // The modifiers add up: Super 0x100000 and Shift 0x20000 give 0x120000. The keypad's 1 has its
    // own code, 83, but the keypad flag enters neither the mask nor the label.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyboardShortcut expected;
        const char *shown;
    } cases[] = {
        {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, {49, 0xc0000, QStringLiteral(" ")}, "Ctrl+Alt+Space"},
        {Qt::Key_F5, Qt::ControlModifier, {96, 0x40000, QString(QChar(0xf708))}, "Ctrl+F5"},
        {Qt::Key_Left, Qt::MetaModifier | Qt::ShiftModifier, {123, 0x120000, QString(QChar(0xf702))}, "Shift+Super+Left"},
        {Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, {83, 0x40000, QStringLiteral("1")}, "Ctrl+1"},
        {Qt::Key_Q, Qt::MetaModifier, {12, 0x100000, QStringLiteral("q")}, "Super+Q"},
    };
    for (const auto &c : cases) {
        // Fresh for each case, so a key that is never offered leaves it empty and fails the
        // comparison instead of passing on an earlier value.
        std::optional<KeyboardShortcut> offered;
        ShortcutSetting row(QString(), {}, [&](const KeyboardShortcut &s) {
            offered = s;
            return true;
        });
        row.control()->button()->click();
        press(row.control(), c.key, c.modifiers);
        EXPECT_EQ(offered, c.expected) << c.shown;
        EXPECT_EQ(row.control()->button()->text(), QString::fromUtf8(c.shown));
    }
}

TEST(ShortcutSettingTest, TheRecorderClaimsAcceleratorsWhileShown)
{
    // Super+Q would otherwise go to a menu entry of the window.
    QWidget window;
    auto *quit = new QAction(&window);
    quit->setShortcut(QKeySequence(Qt::META | Qt::Key_Q));
    window.addAction(quit);
    // Declared after its parent, so the row is destroyed first and detaches itself; the other way
    // round, the window would delete an object on the stack.
    ShortcutSetting row(QString(), {}, [](const KeyboardShortcut &) { return true; }, &window);
    row.control()->button()->click();

    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Q, Qt::MetaModifier);
    // Qt events start out accepted, so without this the check would pass even if the recorder did
    // nothing. An accepted override makes Qt deliver the key as an ordinary press instead of
    // matching it to a shortcut.
    override.ignore();
    QCoreApplication::sendEvent(row.control()->recorder(), &override);
    EXPECT_TRUE(override.isAccepted());
}

TEST(TemplateShortcutSettingTest, DeleteClearsAndEscapeCancels)
{
    // The outer optional tells whether the callback was called, the inner one whether it was given
    // a shortcut or a removal.
    std::optional<std::optional<KeyboardShortcut>> offered;
    bool accept = true;
    TemplateShortcutSetting row(KeyboardShortcut{0, controlOption, QStringLiteral("a")},
                                [&](const std::optional<KeyboardShortcut> &s) {
                                    offered = s;
                                    return accept;
                                });
    ShortcutControl *control = row.control();
    EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+A"));

    // A refused removal keeps recording without a beep.
    accept = false;
    control->button()->click();
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_Backspace, Qt::NoModifier); }), 0);
    EXPECT_TRUE(control->isRecording());

    accept = true;
    press(control, Qt::Key_Delete, Qt::NoModifier);
    ASSERT_TRUE(offered.has_value());
    EXPECT_FALSE(offered->has_value());
    EXPECT_FALSE(control->isRecording());
    EXPECT_EQ(control->button()->text(), QStringLiteral("无"));
    EXPECT_FALSE(row.value());

    control->button()->click();
    // The callback would accept now, so this refusal comes from the modifier rule, which holds
    // here too.
    EXPECT_EQ(refusals(control, [&] { press(control, Qt::Key_B, Qt::ShiftModifier); }), 1);
    press(control, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(control->isRecording());
    EXPECT_EQ(control->button()->text(), QStringLiteral("无"));
}
