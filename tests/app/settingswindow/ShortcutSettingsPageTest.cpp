/*
 * Drives the shortcut settings page with synthetic key events and combo box signals, on in-memory
 * preferences and a fake hot key backend. A key pressed on a recording row goes to the registrar,
 * which refuses it with a message in the page's error line or grabs and stores it. Template keys
 * take a longer way: they are stored in the template list, whose change signal the fixture passes
 * on to the registrar. Tests show the page before they read row positions or visibility, and wait
 * on the event loop where a hot key's action or a row change arrives later.
 */
#include "settingswindow/ShortcutSettingsPage.h"

#include "PlatformTestSupport.h"
#include "TextFitTestSupport.h"
#include "platform/fake/FakeGlobalHotKeys.h"
#include "settings/Localization.h"
#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutControl.h"
#include "shortcuts/ShortcutSetting.h"
#include "shortcuts/TemplateShortcutSetting.h"
#include "store/AppPreferences.h"
#include "views/PreferenceRow.h"
#include "QtPrinters.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// The same three keys in two forms: Qt's flags for key events and the fake's hot keys, the
// KeyboardShortcut bits for what is stored and compared.
constexpr Qt::KeyboardModifiers ctrlAltSuper = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr quint64 ctrlAltCmd = KeyboardShortcut::control | KeyboardShortcut::option | KeyboardShortcut::command;

// The id is what templateSetting() looks a row up by. Without a shortcut the row's button reads
// "无".
PromptTemplate promptTemplate(const QString &id, const QString &title, bool enabled,
                              std::optional<KeyboardShortcut> shortcut = std::nullopt)
{
    PromptTemplate t;
    t.id = id;
    t.icon = QStringLiteral("sparkles");
    t.title = title;
    t.prompt = QStringLiteral("…");
    t.enabled = enabled;
    t.shortcut = shortcut;
    return t;
}

QStringList entryTexts(const QComboBox *picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts << picker->itemText(i);
    return texts;
}

// A key pressed while the row's recorder has the keyboard, delivered as Qt delivers it:
// the application's filters (the registrar's in-window hot keys) see it first.
void pressOn(ShortcutControl *control, int key, Qt::KeyboardModifiers modifiers)
{
    // Both events go out whatever becomes of the first. They carry no text, so the recorder has
    // only the key and modifiers to work from.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    override.ignore();
    QCoreApplication::sendEvent(control->recorder(), &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(control->recorder(), &press);
}

// Members are built in the order declared and destroyed in reverse: the registrar refers to
// defaults and hotKeys, the preferences to defaults, so those they refer to must stay above them.
class ShortcutSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GlobalShortcuts::Actions actions;
        // The actions only note their name in `ran`, so a test can tell which one a key reached,
        // or that none ran.
        actions.convert = [this] { ran << QStringLiteral("convert"); };
        actions.table = [this] { ran << QStringLiteral("table"); };
        actions.shelf = [this] { ran << QStringLiteral("shelf"); };
        actions.prompt = [this](const QString &id) { ran << QStringLiteral("prompt ") + id; };
        shortcuts.start(actions);
        // As the application does: the templates' hot keys follow the stored list.
        QObject::connect(&preferences, &AppPreferences::promptTemplatesChanged, &preferences,
                         [this](const QList<PromptTemplate> &templates) { shortcuts.syncTemplates(templates); });
    }
    // The installed language outlives the test that set it. Without this, the tests after an
    // English one would compare Chinese texts with English rows.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // The labels of the page's rows, top to bottom as shown.
    QStringList rowLabels(const ShortcutSettingsPage &page) const
    {
        // findChildren also returns hidden rows, and in object tree order, which need not be the
        // order on screen; hence the filter and the sort.
        QList<PreferenceRow *> rows = page.findChildren<PreferenceRow *>();
        rows.erase(std::remove_if(rows.begin(), rows.end(), [&page](PreferenceRow *row) { return !row->isVisibleTo(&page); }),
                   rows.end());
        std::sort(rows.begin(), rows.end(), [&page](PreferenceRow *a, PreferenceRow *b) {
            // Mapped to the page because y() counts from a row's own parent, so rows in different
            // containers could not be compared by it. Positions mean something only once the page
            // is laid out.
            return a->mapTo(&page, QPoint()).y() < b->mapTo(&page, QPoint()).y();
        });
        QStringList labels;
        for (PreferenceRow *row : rows)
            labels << row->label()->text();
        return labels;
    }

    // isVisible() is false for any child of a page that is not shown, so checks on the error line
    // depend on this. Processing events lets the pending layout finish.
    void show(ShortcutSettingsPage &page)
    {
        page.resize(596, 1600);
        page.show();
        QCoreApplication::processEvents();
    }

    UserDefaults defaults; // in memory
    AppPreferences preferences{defaults};
    FakeGlobalHotKeys hotKeys;
    GlobalShortcuts shortcuts{defaults, hotKeys};
    QStringList ran;
};

TEST_F(ShortcutSettingsPageTest, RowsInPageOrderWithTheEnabledTemplatesBeforeTheShelf)
{
    // Given to both the enabled custom.a and the disabled custom.b, so the lack of a row for
    // custom.b comes from its being disabled, not from having no key.
    const KeyboardShortcut templateKey{40, ctrlAltCmd, QStringLiteral("k")};
    preferences.setPromptTemplates({promptTemplate(QStringLiteral("custom.a"), QStringLiteral("周报"), true, templateKey),
                                    promptTemplate(QStringLiteral("custom.b"), QStringLiteral("停用的"), false, templateKey),
                                    promptTemplate(QStringLiteral("custom.c"), QStringLiteral("Slides"), true)});
    ShortcutSettingsPage page(shortcuts, preferences);
    show(page);
    // Seven fixed rows take indexes 0 to 6, the enabled templates 7 and 8 in list order, the shelf
    // comes last. The mid(6) further down relies on "AI 润色" being at 6.
    EXPECT_EQ(rowLabels(page), (QStringList{"转换为 Word", "转换为 Excel", "图片表格转 Excel", "无格式文本", "AI 总结",
                                            "AI 翻译", "AI 润色", "周报", "Slides", "晾衣架"}));
    // A disabled template keeps its key but has no row; keys read the Linux way.
    EXPECT_EQ(page.templateSetting(QStringLiteral("custom.b")), nullptr);
    EXPECT_EQ(page.templateSetting(QStringLiteral("custom.a"))->control()->button()->text(),
              QStringLiteral("Ctrl+Alt+Super+K"));
    EXPECT_EQ(page.templateSetting(QStringLiteral("custom.c"))->control()->button()->text(), QStringLiteral("无"));
    EXPECT_EQ(page.slotSetting(ShortcutSlot::convert)->control()->button()->text(), QStringLiteral("Ctrl+Alt+Super+W"));
    EXPECT_EQ(page.slotSetting(ShortcutSlot::shelf)->control()->button()->text(), QStringLiteral("Ctrl+Alt+Space"));

    // Disabling every template leaves the shelf's row right under "AI 润色", 24 apart.
    QList<PromptTemplate> templates = preferences.promptTemplates();
    for (PromptTemplate &t : templates)
        t.enabled = false;
    // promptTemplates() gave a copy, so nothing changes until the whole list is set back.
    preferences.setPromptTemplates(templates);
    ASSERT_TRUE(waitUntil([&] { return page.templateRows().isEmpty(); }));
    // The rows are gone from the page's list, but the shelf's row gets its new y only when the
    // layout has run again.
    QCoreApplication::processEvents();
    EXPECT_EQ(rowLabels(page).mid(6), (QStringList{"AI 润色", "晾衣架"}));
    const QWidget *polish = page.slotRow(ShortcutSlot::aiPolish);
    const QWidget *shelf = page.slotRow(ShortcutSlot::shelf);
    // With the polish row at y 300 and 40 high, the shelf must start at 364. Both y values count
    // from the parent, so the rows have to share one.
    EXPECT_EQ(shelf->y(), polish->y() + polish->height() + 24);
}

TEST_F(ShortcutSettingsPageTest, DragPickersNeverOfferTheOtherFormatsModifier)
{
    // The picker's own current value plays no part: the entries depend on the other format's
    // modifier alone. "None" is left in even when the other has it, so both can be off at once.
    const struct {
        DragModifier other;
        QList<DragModifier> entries;
    } cases[] = {
        {DragModifier::none, {DragModifier::none, DragModifier::option, DragModifier::shift}},
        {DragModifier::option, {DragModifier::none, DragModifier::shift}},
        {DragModifier::shift, {DragModifier::none, DragModifier::option}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortcutSettingsPage::dragModifierEntries(c.other), c.entries) << int(c.other);

    // The defaults: Word with Alt, Excel with Shift.
    ShortcutSettingsPage page(shortcuts, preferences);
    show(page);
    // Excel holds Shift, so Word's list lacks it; Word holds Alt, so Excel's list lacks that.
    EXPECT_EQ(entryTexts(page.wordDragPicker()), (QStringList{"不启用", "Alt"}));
    EXPECT_EQ(entryTexts(page.excelDragPicker()), (QStringList{"不启用", "Shift"}));
    EXPECT_EQ(page.wordDragPicker()->currentText(), QStringLiteral("Alt"));

    // Word drags without a key: the Excel picker may now take Alt too; stored at once.
    page.wordDragPicker()->setCurrentIndex(0);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand.
    Q_EMIT page.wordDragPicker()->activated(0);
    EXPECT_EQ(preferences.dragWordModifier(), DragModifier::none);
    EXPECT_EQ(defaults.string(QStringLiteral("dragWordModifier")), QStringLiteral("none"));
    // Alt returns between the two old entries, so index 1 now means Alt where it meant Shift
    // before. The next step picks by that index.
    EXPECT_EQ(entryTexts(page.excelDragPicker()), (QStringList{"不启用", "Alt", "Shift"}));
    EXPECT_EQ(entryTexts(page.wordDragPicker()), (QStringList{"不启用", "Alt"}));

    page.excelDragPicker()->setCurrentIndex(1);
    Q_EMIT page.excelDragPicker()->activated(1);
    EXPECT_EQ(preferences.dragExcelModifier(), DragModifier::option);
    // Alt has gone to Excel and Shift is free again. Refilling the list must not move Word's own
    // choice, which the next line checks.
    EXPECT_EQ(entryTexts(page.wordDragPicker()), (QStringList{"不启用", "Shift"}));
    EXPECT_EQ(page.wordDragPicker()->currentText(), QStringLiteral("不启用"));

    // "不启用" follows the interface language; the keys keep their names.
    Localization::install(QStringLiteral("en"));
    ShortcutSettingsPage english(shortcuts, preferences);
    EXPECT_EQ(entryTexts(english.excelDragPicker()), (QStringList{"Off", "Alt", "Shift"}));
}

// A row that records says so in full in either language: the English prompt was cut
// at the Chinese width ("Press a new key combinat").
TEST_F(ShortcutSettingsPageTest, TheRecordingPromptIsShownWhole)
{
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        Localization::install(language);
        // A new page for each language, built after the install, so its texts are made in that
        // language.
        ShortcutSettingsPage page(shortcuts, preferences);
        show(page);
        ShortcutControl *table = page.slotSetting(ShortcutSlot::table)->control();
        table->button()->click();
        ASSERT_TRUE(table->isRecording());
        // The prompt appears with the click; the layout must settle before the widths are
        // measured.
        QCoreApplication::processEvents();
        const QStringList cut = cutTexts(&page);
        EXPECT_TRUE(cut.isEmpty()) << language.toStdString() << ": " << cut.join(QStringLiteral(" | ")).toStdString();
        // Escape ends the recording before the page is destroyed at the end of the round.
        pressOn(table, Qt::Key_Escape, Qt::NoModifier);
        EXPECT_FALSE(table->isRecording());
    }
}

TEST_F(ShortcutSettingsPageTest, AKeyInUseIsRefusedWithTheErrorLineAndTheOldKeyStays)
{
    ShortcutSettingsPage page(shortcuts, preferences);
    show(page);
    ShortcutControl *table = page.slotSetting(ShortcutSlot::table)->control();
    const KeyboardShortcut oldTable = shortcuts.table();
    EXPECT_FALSE(page.errorLine()->isVisible());

    // The convert key, pressed while the Excel row records: the recorder gets it (the
    // in-window hot key does not run) and the registrar refuses it.
    table->button()->click();
    ASSERT_TRUE(table->isRecording());
    pressOn(table, Qt::Key_W, ctrlAltSuper);
    // An entry here would mean the in-window hot key took the press before the recorder did.
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u',').toStdString();
    EXPECT_EQ(shortcuts.table(), oldTable);
    EXPECT_TRUE(page.errorLine()->isVisible());
    EXPECT_EQ(page.errorLine()->text(), QStringLiteral("两个快捷键不能相同。"));
    // A refusal does not end the recording, so the next key can be pressed without another click
    // on the button, as happens with J below.
    EXPECT_TRUE(table->isRecording());
    EXPECT_EQ(table->button()->text(), QStringLiteral("Ctrl+Alt+Super+E"));

    // One another program holds: refused too, the old key is still grabbed.
    hotKeys.setTakenElsewhere({0x6a, ctrlAltSuper}); // Ctrl+Alt+Super+J
    pressOn(table, Qt::Key_J, ctrlAltSuper);
    EXPECT_EQ(shortcuts.table(), oldTable);
    EXPECT_EQ(page.errorLine()->text(), QStringLiteral("这个快捷键已被其他应用占用，请换一个组合。"));
    // 0x65 is the keysym of E, the old key. press() tells whether the key is grabbed; the action
    // itself comes through the event loop, hence the wait.
    EXPECT_TRUE(hotKeys.press({0x65, ctrlAltSuper}));
    EXPECT_TRUE(waitUntil([this] { return ran.contains(QStringLiteral("table")); }));

    // A free one: grabbed at once, stored, the line goes and the row stops recording.
    ran.clear();
    pressOn(table, Qt::Key_K, ctrlAltSuper);
    EXPECT_EQ(shortcuts.table(), (KeyboardShortcut{40, ctrlAltCmd, QStringLiteral("k")}));
    EXPECT_FALSE(page.errorLine()->isVisible());
    EXPECT_FALSE(table->isRecording());
    EXPECT_EQ(table->button()->text(), QStringLiteral("Ctrl+Alt+Super+K"));
    EXPECT_TRUE(hotKeys.press({0x6b, ctrlAltSuper}));
    // The change must let go of the old key as well as grab the new one.
    EXPECT_FALSE(hotKeys.press({0x65, ctrlAltSuper}));
    // Compared with the whole list, not with contains(), so a second run or another action would
    // fail too.
    EXPECT_TRUE(waitUntil([this] { return ran == QStringList{QStringLiteral("table")}; }));
    EXPECT_TRUE(defaults.data(QStringLiteral("shortcut.table")).has_value());
}

TEST_F(ShortcutSettingsPageTest, TemplateKeysAreCheckedStoredAndCleared)
{
    preferences.setPromptTemplates({promptTemplate(QStringLiteral("custom.a"), QStringLiteral("周报"), true)});
    ShortcutSettingsPage page(shortcuts, preferences);
    show(page);
    ShortcutControl *control = page.templateSetting(QStringLiteral("custom.a"))->control();

    // The accepted key comes last: it stores a shortcut, while the refused cases expect the
    // template to have none.
    const struct {
        const char *name;
        int key;
        const char *error; // nullptr: accepted
    } cases[] = {
        {"a slot's key", Qt::Key_W, "两个快捷键不能相同。"},
        {"held by another program", Qt::Key_J, "这个快捷键已被其他应用占用，请换一个组合。"},
        {"a free key", Qt::Key_M, nullptr},
    };
    hotKeys.setTakenElsewhere({0x6a, ctrlAltSuper});
    for (const auto &c : cases) {
        control->button()->click();
        pressOn(control, c.key, ctrlAltSuper);
        QCoreApplication::processEvents();
        if (c.error) {
            EXPECT_EQ(page.errorLine()->text(), QString::fromUtf8(c.error)) << c.name;
            EXPECT_FALSE(preferences.promptTemplates().at(0).shortcut.has_value()) << c.name;
            EXPECT_TRUE(control->isRecording()) << c.name;
            // Ends the recording a refusal leaves open, so that the click of the next round starts
            // a new one.
            pressOn(control, Qt::Key_Escape, Qt::NoModifier);
        } else {
            EXPECT_FALSE(page.errorLine()->isVisible()) << c.name;
            EXPECT_EQ(preferences.promptTemplates().at(0).shortcut,
                      (KeyboardShortcut{46, ctrlAltCmd, QStringLiteral("m")}))
                << c.name;
            EXPECT_EQ(control->button()->text(), QStringLiteral("Ctrl+Alt+Super+M")) << c.name;
        }
    }
    // Registered by the application as the list changed; the row is the same row.
    EXPECT_EQ(shortcuts.templateShortcuts().value(QStringLiteral("custom.a")).key, QStringLiteral("m"));
    // A rebuilt row would also leave `control` pointing at a deleted widget for the steps below.
    EXPECT_EQ(page.templateSetting(QStringLiteral("custom.a"))->control(), control);

    // Delete while recording clears the key, always accepted, and the line goes.
    control->button()->click();
    // A refused key first, so that the error line is showing and its going away with Delete can be
    // seen.
    pressOn(control, Qt::Key_W, ctrlAltSuper);
    EXPECT_TRUE(page.errorLine()->isVisible());
    pressOn(control, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page.errorLine()->isVisible());
    EXPECT_FALSE(preferences.promptTemplates().at(0).shortcut.has_value());
    EXPECT_EQ(control->button()->text(), QStringLiteral("无"));
    // The cleared key reaches the registrar through the fixture's connection to
    // promptTemplatesChanged.
    EXPECT_TRUE(shortcuts.templateShortcuts().isEmpty());
}

TEST_F(ShortcutSettingsPageTest, RowsFollowTheRegistrarAndItsMessageChangedElsewhere)
{
    ShortcutSettingsPage page(shortcuts, preferences);
    show(page);
    // Changed at the registrar, not through the page, so the row can only be right if it listens
    // for the change.
    ASSERT_TRUE(shortcuts.update({2, ctrlAltCmd, QStringLiteral("d")}, ShortcutSlot::plain));
    EXPECT_EQ(page.slotSetting(ShortcutSlot::plain)->control()->button()->text(), QStringLiteral("Ctrl+Alt+Super+D"));
    // The plain text slot took this key two lines up, so giving it to convert is a clash.
    EXPECT_FALSE(shortcuts.update({2, ctrlAltCmd, QStringLiteral("d")}, ShortcutSlot::convert));
    EXPECT_EQ(page.errorLine()->text(), QStringLiteral("两个快捷键不能相同。"));

    // A page opened later shows the message that still stands.
    ShortcutSettingsPage later(shortcuts, preferences);
    later.resize(596, 1600);
    later.show();
    // The second page saw no refusal itself; it has to ask the registrar for the standing message
    // when it is built.
    EXPECT_TRUE(later.errorLine()->isVisible());
}

} // namespace
