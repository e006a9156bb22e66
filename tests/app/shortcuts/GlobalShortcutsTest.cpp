/*
 * Drives the hot key handling against a fake system grabber, an in-memory settings store and a log
 * of the actions that ran. A test prepares stored values or combinations held elsewhere,
 * constructs the shortcuts, starts them with the logging actions and then presses keys through the
 * fake or sends Qt key events. What counts is the agreement between the slot's value, the stored
 * data, the grabs, the error text and the log. Loading happens on construction and grabbing on
 * start, so anything that should affect either has to be set up before it.
 */
#include "platform/fake/FakeGlobalHotKeys.h"
#include "shortcuts/GlobalShortcuts.h"
#include "settings/Localization.h"
#include "settings/UserDefaults.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
// Stored JSON holds these bits as a decimal number: 786432 is control with option, and 1835008
// adds command.
constexpr quint64 ctrlAlt = KeyboardShortcut::control | KeyboardShortcut::option;
constexpr quint64 ctrlAltCmd = ctrlAlt | KeyboardShortcut::command;
// Command becomes Meta, which is the Super key on Linux, and never Control. This is the set of
// modifiers the fake should see for ctrlAltCmd.
constexpr Qt::KeyboardModifiers ctrlAltSuper = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Takes an X11 keysym, not the macOS key code used in KeyboardShortcut. For Latin letters it is
// the lower-case character code, so W, key code 13, is 0x77 here.
HotKeyCombination combination(quint32 keysym, Qt::KeyboardModifiers modifiers)
{
    return {keysym, modifiers};
}

// The title is built from the id, so that an error message can be matched to its template: id "A"
// appears as "模板 A".
PromptTemplate promptTemplate(const QString &id, bool enabled, std::optional<KeyboardShortcut> shortcut)
{
    PromptTemplate t;
    t.id = id;
    t.title = QStringLiteral("模板 ") + id;
    t.enabled = enabled;
    t.shortcut = shortcut;
    return t;
}

// Counts the key presses that reach it.
class KeyCatcher : public QWidget {
public:
    // Stays at zero when a key press was consumed before reaching the widget.
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++presses; }
};

// The tests create GlobalShortcuts as a local object, so it is destroyed before the store and the
// fake it was given, which live as long as the fixture.
class GlobalShortcutsTest : public ::testing::Test {
protected:
    UserDefaults defaults; // in memory
    FakeGlobalHotKeys hotKeys;
    // Actions append in the order they run. Tests clear it before a press, so that an action run
    // twice or a second one run by mistake shows up in the comparison.
    QStringList ran;

    GlobalShortcuts::Actions actions()
    {
        GlobalShortcuts::Actions a;
        a.convert = [this] { ran << QStringLiteral("convert"); };
        a.shelf = [this] { ran << QStringLiteral("shelf"); };
        a.plain = [this] { ran << QStringLiteral("plain"); };
        a.table = [this] { ran << QStringLiteral("table"); };
        a.imageTable = [this] { ran << QStringLiteral("imageTable"); };
        // The number is the enum's value, so ai0, ai1 and ai2 below tell the three AI slots apart.
        a.ai = [this](AIAction action) { ran << QStringLiteral("ai%1").arg(int(action)); };
        a.prompt = [this](const QString &id) { ran << QStringLiteral("prompt ") + id; };
        return a;
    }
};
} // namespace

TEST_F(GlobalShortcutsTest, LoadsStoredShortcutsAndFallsBackToTheDefaults)
{
    defaults.setData(QStringLiteral("shortcut.plain"), QByteArray(R"({"keyCode":2,"modifiers":786432,"key":"d"})"));
    // The key code is a string where a number is needed, so the entry cannot be used and the slot
    // keeps its default.
    defaults.setData(QStringLiteral("shortcut.table"), QByteArray(R"({"keyCode":"14","modifiers":1,"key":"E"})"));
    // Stored as a string and not as data, another form that falls back to the default.
    defaults.setString(QStringLiteral("shortcut.shelf"), QStringLiteral("not data"));
    GlobalShortcuts shortcuts(defaults, hotKeys);

    // Nothing is stored for this slot, so this is the built-in default.
    EXPECT_EQ(shortcuts.convert(), (KeyboardShortcut{13, ctrlAltCmd, QStringLiteral("W")}));
    EXPECT_EQ(shortcuts.plain(), (KeyboardShortcut{2, ctrlAlt, QStringLiteral("d")}));
    EXPECT_EQ(shortcuts.table(), ShortcutSlots::defaultShortcut(ShortcutSlot::table));
    EXPECT_EQ(shortcuts.shelf(), (KeyboardShortcut{49, ctrlAlt, QStringLiteral(" ")}));
    EXPECT_EQ(shortcuts.imageTable(), (KeyboardShortcut{34, ctrlAltCmd, QStringLiteral("I")}));
    // Unusable stored values are replaced without an error being reported.
    EXPECT_FALSE(shortcuts.error());
    EXPECT_TRUE(hotKeys.grabs().isEmpty()); // nothing registered before start
}

TEST_F(GlobalShortcutsTest, StartRegistersEverySlotAndPressesRunTheirActions)
{
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    // One grab for each slot and none for templates, as no template list has been given yet. The
    // ids start at 1 for convert, 2 for shelf and 3 for plain.
    EXPECT_EQ(hotKeys.grabs().size(), 8);
    EXPECT_EQ(hotKeys.grabs().value(1), combination(0x77, ctrlAltSuper));                                // W
    EXPECT_EQ(hotKeys.grabs().value(2), combination(0x20, Qt::ControlModifier | Qt::AltModifier)); // Space

    // These seven slots share the same three modifiers. The shelf has no Super, so it is pressed
    // separately after the loop.
    const struct {
        quint32 keysym;
        const char *action;
    } presses[] = {{0x77, "convert"}, {0x76, "plain"}, {0x65, "table"}, {0x73, "ai0"},
                   {0x74, "ai1"},     {0x70, "ai2"},   {0x69, "imageTable"}};
    for (const auto &press : presses) {
        ran.clear();
        // The return value tells whether a grab matched; stopping here separates a missing grab
        // from a wrong action.
        ASSERT_TRUE(hotKeys.press(combination(press.keysym, ctrlAltSuper)));
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(press.action)});
    }
    ran.clear();
    hotKeys.press(combination(0x20, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(ran, QStringList{QStringLiteral("shelf")});
}

TEST_F(GlobalShortcutsTest, AComboTakenAtStartNamesTheSlotAndTheOthersStillWork)
{
    // Set before start, so the very first attempt to grab the table slot fails.
    hotKeys.setTakenElsewhere(combination(0x65, ctrlAltSuper)); // the table slot's E
    // Two stored slots with the same combination: the second one is refused.
    defaults.setData(QStringLiteral("shortcut.image-table"),
                     QByteArray(R"({"keyCode":1,"modifiers":1835008,"key":"S"})")); // = aiSummarize
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());

    // Two slots fail, but there is room for one message: it names the image table slot (8), not
    // the table slot (4).
    EXPECT_EQ(shortcuts.error(), QStringLiteral("图片表格转 Excel快捷键已被占用，请在设置中更改。"));
    EXPECT_FALSE(shortcuts.registrations().contains(4));
    EXPECT_FALSE(shortcuts.registrations().contains(8));
    // The summarize slot had the combination first and keeps it; the later slot with the same one
    // loses.
    EXPECT_TRUE(shortcuts.registrations().contains(5));
    // A failed registration does not put the slot back to its default I. The stored S remains, so
    // the user sees which shortcut has to be changed.
    EXPECT_EQ(shortcuts.imageTable().key, QStringLiteral("S")); // keeps its shortcut
    hotKeys.press(combination(0x73, ctrlAltSuper));
    EXPECT_EQ(ran, QStringList{QStringLiteral("ai0")});
}

TEST_F(GlobalShortcutsTest, AnUninstallableHandlerReportsItsStatus)
{
    // Has to come before start, which is when the handler's status is reported. The 3 in the
    // expected message is that status.
    hotKeys.setInstallStatus(GlobalHotKeys::Status::unavailable);
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    EXPECT_EQ(shortcuts.error(), QStringLiteral("无法注册全局快捷键（3）。请重新启动应用。"));
    // Once the handler cannot be installed, no combination is even tried.
    EXPECT_TRUE(hotKeys.grabAttempts().isEmpty());

    // Without system-wide hot keys a changed slot is still kept for use inside the program.
    const KeyboardShortcut next{40, ctrlAltCmd, QStringLiteral("K")};
    EXPECT_TRUE(shortcuts.update(next, ShortcutSlot::convert));
    EXPECT_EQ(shortcuts.convert(), next);
    // Accepting the change does not clear this error, unlike an error about a refused combination,
    // because the hot keys are still unavailable.
    EXPECT_TRUE(shortcuts.error().has_value());
}

TEST_F(GlobalShortcutsTest, UpdateReGrabsStoresAndRefusesDuplicatesAndTakenCombos)
{
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    // Counts the change signals: accepted updates must send one and refused ones none.
    int changes = 0;
    QObject::connect(&shortcuts, &GlobalShortcuts::shortcutChanged, &shortcuts, [&] { ++changes; });

    // A new combination replaces the old hot key and is stored as JSON data.
    const KeyboardShortcut k{40, ctrlAltCmd, QStringLiteral("k")};
    ASSERT_TRUE(shortcuts.update(k, ShortcutSlot::convert));
    EXPECT_EQ(shortcuts.convert(), k);
    EXPECT_EQ(hotKeys.grabs().value(1), combination(0x6b, ctrlAltSuper));
    // W no longer matches a grab, so the old combination was released and not merely joined by the
    // new one.
    EXPECT_FALSE(hotKeys.press(combination(0x77, ctrlAltSuper)));
    EXPECT_EQ(defaults.data(QStringLiteral("shortcut.convert")), k.toJsonBytes());
    EXPECT_EQ(changes, 1);
    // A second object on the same store reads what the first one wrote. It is never started and so
    // takes no grabs.
    EXPECT_EQ(GlobalShortcuts(defaults, hotKeys).convert(), k); // read back at the next start

    // Another slot's combination: refused, both registrations intact.
    EXPECT_FALSE(shortcuts.update(shortcuts.plain(), ShortcutSlot::convert));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("两个快捷键不能相同。"));
    // The refusal must leave both sides alone: convert still has K and plain still has V.
    EXPECT_EQ(hotKeys.grabs().value(1), combination(0x6b, ctrlAltSuper));
    EXPECT_EQ(hotKeys.grabs().value(3), combination(0x76, ctrlAltSuper));

    // Held by another program: refused, the old hot key is registered again.
    hotKeys.setTakenElsewhere(combination(0x6a, ctrlAltSuper));
    EXPECT_FALSE(shortcuts.update({38, ctrlAltCmd, QStringLiteral("j")}, ShortcutSlot::convert));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。"));
    EXPECT_EQ(shortcuts.convert(), k);
    ran.clear();
    // Pressing the old key proves that its grab works again; the slot's value alone would not show
    // that.
    hotKeys.press(combination(0x6b, ctrlAltSuper));
    EXPECT_EQ(ran, QStringList{QStringLiteral("convert")});
    EXPECT_EQ(defaults.data(QStringLiteral("shortcut.convert")), k.toJsonBytes());

    // The combination it already has: accepted, and the success clears the error.
    EXPECT_TRUE(shortcuts.update(k, ShortcutSlot::convert));
    EXPECT_FALSE(shortcuts.error());
    // One for the change to K and one for setting K again. The two refused updates in between
    // added nothing.
    EXPECT_EQ(changes, 2);
}

TEST_F(GlobalShortcutsTest, AKeyIsTheSameKeyWhateverLabelItWasStoredWith)
{
    // The defaults carry the key's label ("W"), a recorded key the character it gives
    // ("w"): the same combination all the same, refused as a duplicate, not passed on
    // to the desktop as if another program held it.
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    const KeyboardShortcut recordedW{13, ctrlAltCmd, QStringLiteral("w")};
    // Key code 13 and the modifiers match the convert slot although "w" and "W" differ, so the
    // label must not take part in the duplicate check.
    EXPECT_FALSE(shortcuts.update(recordedW, ShortcutSlot::table));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("两个快捷键不能相同。"));
    // The template list is empty, so the conflict can come only from a slot.
    EXPECT_FALSE(shortcuts.updateTemplateShortcut(recordedW, QStringLiteral("T"), {}));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("两个快捷键不能相同。"));
    // Its own slot takes it back under the other label.
    EXPECT_TRUE(shortcuts.update(recordedW, ShortcutSlot::convert));
}

TEST_F(GlobalShortcutsTest, ATemplateKeyAnotherProgramHoldsIsRefusedBeforeItIsStored)
{
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    const KeyboardShortcut held{38, ctrlAltCmd, QStringLiteral("j")};
    const KeyboardShortcut free{46, ctrlAltCmd, QStringLiteral("m")};
    // Held before the update is asked for, so the trial grab is what discovers it.
    hotKeys.setTakenElsewhere(combination(0x6a, ctrlAltSuper));
    const QList<PromptTemplate> templates = {promptTemplate(QStringLiteral("T"), true, free)};
    // The template currently has the other key, so this is a real change and has to be tried.
    EXPECT_FALSE(shortcuts.updateTemplateShortcut(held, QStringLiteral("T"), templates));
    EXPECT_EQ(shortcuts.error(), QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。"));
    // A free one is tried and let go again: the template's registration comes later.
    EXPECT_TRUE(shortcuts.updateTemplateShortcut(free, QStringLiteral("T"), templates));
    EXPECT_FALSE(shortcuts.error());
    // The trial uses an id of its own, and leaving it registered would keep the combination taken
    // when the template's own grab follows.
    EXPECT_FALSE(hotKeys.grabs().contains(GlobalShortcuts::probeID));
    // The key the template already holds is not tried against itself.
    shortcuts.syncTemplates(templates);
    // Counting attempts instead of grabs also catches a trial that was made and then released.
    const qsizetype attempts = hotKeys.grabAttempts().size();
    EXPECT_TRUE(shortcuts.updateTemplateShortcut(free, QStringLiteral("T"), templates));
    EXPECT_EQ(hotKeys.grabAttempts().size(), attempts);
}

TEST_F(GlobalShortcutsTest, TemplatesGetIdsFromAThousandInListOrder)
{
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    const KeyboardShortcut a{0, ctrlAltCmd, QStringLiteral("a")}, b{11, ctrlAltCmd, QStringLiteral("b")},
        d{2, ctrlAltCmd, QStringLiteral("d")};
    // Makes the first template fail while its place in the numbering is still used up.
    hotKeys.setTakenElsewhere(combination(0x61, ctrlAltSuper)); // A fails
    // A takes 1000 even though its grab fails. B is disabled and C has no shortcut, so neither
    // uses a number, and D gets 1001.
    shortcuts.syncTemplates({promptTemplate(QStringLiteral("A"), true, a), promptTemplate(QStringLiteral("B"), false, b),
                             promptTemplate(QStringLiteral("C"), true, std::nullopt),
                             promptTemplate(QStringLiteral("D"), true, d)});
    EXPECT_EQ(shortcuts.error(), QStringLiteral("模板 A快捷键已被占用，请在设置中更改。"));
    // Keyed by template id and holding only what was really registered, so A is absent.
    EXPECT_EQ(shortcuts.templateShortcuts().keys(), QStringList{QStringLiteral("D")});
    EXPECT_EQ(hotKeys.grabs().value(1001), combination(0x64, ctrlAltSuper));
    EXPECT_FALSE(hotKeys.grabs().contains(1000));
    hotKeys.press(combination(0x64, ctrlAltSuper));
    EXPECT_EQ(ran, QStringList{QStringLiteral("prompt D")});

    // A slot may not take a registered template's combination.
    EXPECT_FALSE(shortcuts.update(d, ShortcutSlot::plain));

    // A later list replaces the template hot keys; the slots stay.
    shortcuts.syncTemplates({});
    EXPECT_FALSE(hotKeys.grabs().contains(1001));
    // The eight slots are untouched by the replacement of the template list.
    EXPECT_EQ(hotKeys.grabs().size(), 8);
}

TEST_F(GlobalShortcutsTest, TemplateShortcutChecks)
{
    // Not started, so the checks below look at values alone and never try a grab.
    GlobalShortcuts shortcuts(defaults, hotKeys);
    const KeyboardShortcut x{7, ctrlAltCmd, QStringLiteral("x")};
    const QList<PromptTemplate> templates = {promptTemplate(QStringLiteral("on"), true, x),
                                             promptTemplate(QStringLiteral("off"), false,
                                                            KeyboardShortcut{16, ctrlAltCmd, QStringLiteral("y")})};
    // A key conflicts with the slots and with other enabled templates. A disabled template does
    // not reserve its key, and a template does not conflict with itself, which is why the id is
    // passed along.
    const struct {
        const char *name;
        std::optional<KeyboardShortcut> shortcut;
        const char *templateID;
        bool accepted;
    } cases[] = {
        {"a slot's combination", shortcuts.convert(), "new", false},
        {"another enabled template's", x, "new", false},
        {"its own", x, "on", true},
        {"a disabled template's", KeyboardShortcut{16, ctrlAltCmd, QStringLiteral("y")}, "new", true},
        {"cleared", std::nullopt, "on", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shortcuts.updateTemplateShortcut(c.shortcut, QString::fromLatin1(c.templateID), templates),
                  c.accepted)
            << c.name;
        // An accepted change has to clear the error left by the refusals before it, as the third
        // case shows.
        EXPECT_EQ(shortcuts.error().has_value(), !c.accepted) << c.name;
    }
    EXPECT_TRUE(hotKeys.grabAttempts().isEmpty());
}

TEST_F(GlobalShortcutsTest, KeyPressesInsideTheProgramRunTheActionAndAreConsumed)
{
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    shortcuts.syncTemplates({promptTemplate(QStringLiteral("T"), true, KeyboardShortcut{0, ctrlAlt, QStringLiteral("a")})});
    // Events are sent to this widget and never to the shortcuts directly, so an action can run
    // only if key events are watched for the whole application.
    KeyCatcher edit;

    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *action; // nullptr: reaches the window
    } cases[] = {
        {"command is Super, as in the grab", Qt::Key_W, ctrlAltSuper, "convert"},
        {"command is never Ctrl", Qt::Key_W, Qt::ControlModifier | Qt::AltModifier, nullptr},
        {"space without command", Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, "shelf"},
        {"a template", Qt::Key_A, Qt::ControlModifier | Qt::AltModifier, "prompt T"},
        {"other modifiers", Qt::Key_W, Qt::ControlModifier, nullptr},
        {"the keypad's 1 is not the main row's", Qt::Key_1, Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier,
         nullptr},
        {"another key", Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, nullptr},
    };
    for (const auto &c : cases) {
        ran.clear();
        // Both records are reset for each case, since the same widget and log serve them all.
        edit.presses = 0;
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(&edit, &press);
        if (c.action) {
            EXPECT_EQ(ran, QStringList{QString::fromLatin1(c.action)}) << c.name;
            EXPECT_EQ(edit.presses, 0) << c.name; // consumed
        } else {
            // A key that matches nothing has to pass through exactly once, neither swallowed nor
            // delivered twice.
            EXPECT_TRUE(ran.isEmpty()) << c.name;
            EXPECT_EQ(edit.presses, 1) << c.name;
        }
    }

    // A matching combination is claimed before menu accelerators see it.
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_W, ctrlAltSuper);
    // A Qt event starts out accepted, so without this the check below would pass even if nobody
    // claimed the key.
    override.ignore();
    QCoreApplication::sendEvent(&edit, &override);
    EXPECT_TRUE(override.isAccepted());

    // After stop nothing runs, and the slots keep their shortcuts.
    shortcuts.stop();
    ran.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(&edit, &press);
    // The system grab is released as well, not just the handling inside the program.
    EXPECT_FALSE(hotKeys.press(combination(0x77, ctrlAltSuper)));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(shortcuts.convert().key, QStringLiteral("W"));
}

TEST_F(GlobalShortcutsTest, TextFieldsKeepTheirEditingKeysWhateverTheHotKeys)
{
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    // Templates recorded with command (Super here) and one recorded on Ctrl+C itself.
    constexpr quint64 command = KeyboardShortcut::command;
    constexpr quint64 control = KeyboardShortcut::control;
    // The Super templates show that Ctrl is not taken for command. The Ctrl templates deliberately
    // collide with copy and undo, where the text field has to win.
    shortcuts.syncTemplates({promptTemplate(QStringLiteral("SuperC"), true, KeyboardShortcut{8, command, QStringLiteral("c")}),
                             promptTemplate(QStringLiteral("SuperV"), true, KeyboardShortcut{9, command, QStringLiteral("v")}),
                             promptTemplate(QStringLiteral("CtrlC"), true, KeyboardShortcut{8, control, QStringLiteral("c")}),
                             promptTemplate(QStringLiteral("CtrlZ"), true, KeyboardShortcut{6, control, QStringLiteral("z")})});

    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    // Constructed with the window as parent, the layout installs itself there and is owned by it,
    // as are the field and the button.
    new QVBoxLayout(&window);
    window.layout()->addWidget(field);
    window.layout()->addWidget(button);
    window.show();
    // Qt reports a focus widget only within the active window, and the outcome depends on which
    // widget has the focus.
    QApplication::setActiveWindow(&window);

    const struct {
        const char *name;
        QWidget *focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *action; // nullptr: left to the widget
    } cases[] = {
        {"Ctrl+V in a field is paste, not the Super+V template", field, Qt::Key_V, Qt::ControlModifier, nullptr},
        {"Super+V in a field is the template", field, Qt::Key_V, Qt::MetaModifier, "prompt SuperV"},
        {"Ctrl+C in a field is copy even with a template on Ctrl+C", field, Qt::Key_C, Qt::ControlModifier, nullptr},
        {"Ctrl+Z in a field is undo", field, Qt::Key_Z, Qt::ControlModifier, nullptr},
        {"Ctrl+C on a button is the template", button, Qt::Key_C, Qt::ControlModifier, "prompt CtrlC"},
    };
    for (const auto &c : cases) {
        // The focus decides the case: Ctrl+C is copy in the field but runs the template on the
        // button. The ASSERT keeps a failed focus change from passing as a result.
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus) << c.name;
        ran.clear();
        // As Qt delivers a key: first offered to the shortcuts (ignored), then pressed.
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers);
        override.ignore();
        QCoreApplication::sendEvent(c.focus, &override);
        // Checked only where a hot key should win. A line edit accepts the override for its own
        // editing keys too, so being accepted would prove nothing in the other cases.
        if (c.action) {
            EXPECT_TRUE(override.isAccepted()) << c.name;
        }
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        QCoreApplication::sendEvent(c.focus, &press);
        // For a null action the log must be empty, which means the key was left to the widget.
        EXPECT_EQ(ran, c.action ? QStringList{QString::fromLatin1(c.action)} : QStringList()) << c.name;
    }
}

TEST_F(GlobalShortcutsTest, MessagesFollowTheInterfaceLanguage)
{
    // Comes before start, where the table slot's refused grab produces the message.
    Localization::install(QStringLiteral("en"));
    hotKeys.setTakenElsewhere(combination(0x65, ctrlAltSuper));
    GlobalShortcuts shortcuts(defaults, hotKeys);
    shortcuts.start(actions());
    // Copied out before the language is put back, and compared only afterwards, so a mismatch
    // cannot leave English installed for the tests that follow; this fixture has no TearDown to do
    // it.
    const std::optional<QString> error = shortcuts.error();
    Localization::install(Localization::sourceLanguage);
    EXPECT_EQ(error, QStringLiteral("The Excel conversion shortcut is already in use. Please change it in the settings."));
}
