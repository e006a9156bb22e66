// The prompt templates of the AI page and their editor, on real preferences and the
// shortcut registrar over fake hot keys: clicks on a row's switch and buttons, the add
// and edit sheets, deleting, and restoring the presets.
#include "ColourTestSupport.h"
#include "SettingsTestSupport.h"

#include "aisettings/PromptEditorView.h"
#include "aisettings/PromptTemplateListModel.h"
#include "aisettings/PromptTemplateRowDelegate.h"
#include "aisettings/PromptTemplatesSection.h"
#include "desktop/UnsavedEdits.h"
#include "views/LongLineTextEdit.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QApplication>
#include <QToolTip>
#include <QHelpEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a template whose prompt follows from its title: "A" gets the prompt "A prompt", which the
// row and tooltip tests compare with. The icon is one fixed name, so a test that cares about icons
// has to set another. Left out, the switch is on and there is no hot key.
PromptTemplate custom(const QString &id, const QString &title, bool enabled = true,
                      std::optional<KeyboardShortcut> shortcut = std::nullopt)
{
    return PromptTemplate{id, QStringLiteral("globe"), title, title + QStringLiteral(" prompt"), enabled, shortcut};
}

// The one shortcut these tests hand out, given to at most one template of a list. A template that
// carries it shows whether its hot key is registered, dropped or kept through an edit.
const KeyboardShortcut hotKey{40, KeyboardShortcut::control | KeyboardShortcut::option | KeyboardShortcut::command,
                              QStringLiteral("k")};

// The section is a member of this struct while preferences and shortcuts come from the base, so
// the section is destroyed before the objects it works on.
struct PromptSectionFixture : SettingsFixture {
    std::unique_ptr<PromptTemplatesSection> section;

    PromptSectionFixture(const QList<PromptTemplate> &templates)
    {
        // The starting list is set before the connection below exists, so its change signal does
        // not reach the registrar; that is why syncTemplates is called once by hand. Later changes
        // arrive through the connection.
        preferences.setPromptTemplates(templates);
        shortcuts.start({});
        shortcuts.syncTemplates(preferences.promptTemplates());
        // The application follows the published list as AppDelegate does.
        QObject::connect(&preferences, &AppPreferences::promptTemplatesChanged, &shortcuts,
                         [this](const QList<PromptTemplate> &list) { shortcuts.syncTemplates(list); });
        section = std::make_unique<PromptTemplatesSection>(preferences);
        section->resize(560, 800);
        section->show();
        // The tests click at positions taken from the laid out rows and ask isVisible(), and both
        // need a window that is really on screen. EXPECT is used because ASSERT returns from the
        // function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    }

    // A click on a part of the row of the template `id`.
    void click(const QString &id, PromptTemplateRowDelegate::Part part)
    {
        // The switch and the buttons are areas of a row that the delegate computes, not widgets of
        // their own. The row is looked up by id, so a click still lands right after other rows
        // have gone. visualRect is in viewport coordinates, hence the click goes to the viewport
        // and not to the list.
        QListView *list = section->list();
        const QRect row = list->visualRect(section->model()->index(section->model()->rowOf(id), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PromptTemplateRowDelegate::partRect(row, part).center());
    }
    // The ids in list order, so a comparison with them checks the order as well as the members.
    QStringList ids() const
    {
        QStringList ids;
        for (const PromptTemplate &t : preferences.promptTemplates())
            ids << t.id;
        return ids;
    }
    // The list as written to the preferences file.
    QJsonArray stored() const
    {
        // A missing entry reads as an empty array: no bytes parse to a null document, and its
        // array() is empty.
        return QJsonDocument::fromJson(defaults.data(QStringLiteral("promptTemplates")).value_or(QByteArray())).array();
    }
    // Null while no sheet is open. An opening brings its own editor, so a test asks again after a
    // sheet has closed instead of keeping the old pointer.
    PromptEditorView *editor() const { return section->editor(); }
};

// Row 1 is read through the model's roles, then the list is emptied through the preferences and
// not through the page, so the test also covers the page following a change made elsewhere.
TEST(PromptTemplatesSectionTest, RowsShowEachTemplateAndAnEmptyListSaysHowToBegin)
{
    // B is the switched off one, so the EnabledRole check on row 1 cannot pass on the default
    // value of custom().
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A")),
                      custom(QStringLiteral("custom.b"), QStringLiteral("B"), false)});
    PromptTemplateListModel *model = f.section->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("B"));
    EXPECT_EQ(model->index(1, 0).data(PromptTemplateListModel::PromptRole).toString(), QStringLiteral("B prompt"));
    EXPECT_EQ(model->index(1, 0).data(PromptTemplateListModel::IconRole).toString(), QStringLiteral("globe"));
    EXPECT_FALSE(model->index(1, 0).data(PromptTemplateListModel::EnabledRole).toBool());
    EXPECT_TRUE(f.section->list()->isVisible());
    EXPECT_FALSE(f.section->emptyLine()->isVisible());
    // The list is exactly as tall as its rows, two here, so it needs no scrolling of its own
    // inside the page.
    EXPECT_EQ(f.section->list()->height(), 2 * PromptTemplateRowDelegate::rowHeight);

    f.preferences.setPromptTemplates({});
    EXPECT_FALSE(f.section->list()->isVisible());
    EXPECT_TRUE(f.section->emptyLine()->isVisible());
    EXPECT_EQ(f.section->emptyLine()->text(), QStringLiteral("还没有提示词，添加后即可在右键菜单中使用。"));
    EXPECT_TRUE(f.section->addButton()->isVisible() && f.section->restoreButton()->isVisible());
}

// One click has to reach four places: the list in memory, the stored list, the registered hot keys
// and the list of enabled templates. The neighbour B must stay untouched in the meantime.
TEST(PromptTemplatesSectionTest, TheSwitchTurnsOneTemplateOffWritesTheListAndDropsItsHotKey)
{
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"), true, hotKey),
                      custom(QStringLiteral("custom.b"), QStringLiteral("B"))});
    // The key has to be registered at the start, or its absence after the click would prove
    // nothing.
    ASSERT_TRUE(f.shortcuts.templateShortcuts().contains(QStringLiteral("custom.a")));
    f.click(QStringLiteral("custom.a"), PromptTemplateRowDelegate::Part::toggle);
    EXPECT_FALSE(f.preferences.promptTemplates().at(0).enabled);
    EXPECT_TRUE(f.preferences.promptTemplates().at(1).enabled);
    // Reads what was written, since the list in memory could be right while the stored one still
    // had the switch on.
    EXPECT_FALSE(f.stored().at(0).toObject().value(QStringLiteral("enabled")).toBool());
    EXPECT_FALSE(f.shortcuts.templateShortcuts().contains(QStringLiteral("custom.a")));
    EXPECT_EQ(f.preferences.enabledPromptTemplates().size(), 1);
    // On again, it has its key again.
    f.click(QStringLiteral("custom.a"), PromptTemplateRowDelegate::Part::toggle);
    EXPECT_TRUE(f.shortcuts.templateShortcuts().contains(QStringLiteral("custom.a")));
    // Space on the current row does the same.
    f.section->list()->setCurrentIndex(f.section->model()->index(1, 0));
    // The key acts on the current row, which is why row 1 is made current first. B was on until
    // now, so off means that Space reached it and not A.
    QTest::keyClick(f.section->list(), Qt::Key_Space);
    EXPECT_FALSE(f.preferences.promptTemplates().at(1).enabled);
}

// The end state equals the start after two turns, so the test records the states published on the
// way instead of looking at the final one.
TEST(PromptTemplatesSectionTest, TwoQuickClicksOnTheSwitchTurnItTwice)
{
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"))});
    QListView *list = f.section->list();
    const QPoint at = PromptTemplateRowDelegate::partRect(list->visualRect(f.section->model()->index(0, 0)),
                                                          PromptTemplateRowDelegate::Part::toggle).center();
    // Gets one entry per published list: the state of the first template's switch at that moment.
    QList<bool> seen;
    QObject::connect(&f.preferences, &AppPreferences::promptTemplatesChanged, &f.preferences,
                     [&](const QList<PromptTemplate> &list) { seen << list.first().enabled; });
    // What a widget gets of two quick clicks: the second press comes as a double click.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        // A release reports no button as still held, while the press and the double click report
        // the left one. The events are built by hand, so this has to be set as a real mouse would.
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
    // Starting from on, the first click publishes off and the second on. A list that ignored the
    // double click would give {false} alone.
    EXPECT_EQ(seen, (QList<bool>{false, true}));
}

// A template is deleted for good: the row's trash, Delete in the list and the editor's
// "删除" ask first, naming it; "取消" keeps it (it used to go at the first click).
TEST(PromptTemplatesSectionTest, TheTrashDeleteAndTheEditorAskBeforeDeleting)
{
    // Far longer than a question can show: the alert is expected to name this template by its
    // first 40 characters and an ellipsis.
    const QString longName(5000, u'长');
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"), true, hotKey),
                            custom(QStringLiteral("custom.b"), QStringLiteral("B")),
                            custom(QStringLiteral("custom.c"), longName)});
    // A way to ask for a deletion: the template it aims at, the name expected in the question and
    // the action that opens it. The ways run in this order on one fixture, so C goes first, then
    // B, and A is left for the editor's part below.
    const struct Way {
        const char *what;
        QString id;
        QString named;
        std::function<void()> ask;
    } ways[] = {
        {"the row's trash", QStringLiteral("custom.c"), QString(40, u'长') + QStringLiteral("…"),
         [&] { f.click(QStringLiteral("custom.c"), PromptTemplateRowDelegate::Part::remove); }},
        {"Delete in the list", QStringLiteral("custom.b"), QStringLiteral("B"),
         [&] {
             f.section->list()->setFocus();
             f.section->list()->setCurrentIndex(f.section->model()->index(f.section->model()->rowOf(QStringLiteral("custom.b")), 0));
             QTest::keyClick(f.section->list(), Qt::Key_Delete);
         }},
    };
    for (const Way &way : ways) {
        // Cancelling comes first, so the template is still there for the confirming pass. To
        // cancel, the test clicks the alert's default button, which also holds that default to be
        // the answer that keeps the template.
        for (const bool confirm : {false, true}) {
            const QStringList before = f.ids();
            way.ask();
            // The alert is looked up right after ask() returns, so asking must not block until
            // there is an answer. The result comes later, through the button that is clicked.
            QMessageBox *alert = f.section->deleteAlert();
            ASSERT_NE(alert, nullptr) << way.what;
            EXPECT_EQ(alert->text(), QStringLiteral("删除提示词“") + way.named + QStringLiteral("”？")) << way.what;
            EXPECT_EQ(f.ids(), before) << way.what << ": nothing goes before the answer";
            keepScreenshot(alert->grab().toImage(), QStringLiteral("prompt-delete-question"));
            (confirm ? alert->findChild<QPushButton *>(QStringLiteral("confirmDeletePrompt")) : alert->defaultButton())->click();
            // The next pass opens a question of its own, so this one must be gone first, or
            // deleteAlert() could still return the old one.
            ASSERT_TRUE(waitUntil([&] { return f.section->deleteAlert() == nullptr; })) << way.what;
            EXPECT_EQ(f.ids().contains(way.id), !confirm) << way.what << (confirm ? ", confirmed" : ", cancelled");
        }
    }
    ASSERT_EQ(f.ids(), QStringList{QStringLiteral("custom.a")});
    EXPECT_EQ(f.stored().size(), 1);
    // The list has shrunk with its rows, from three to one.
    EXPECT_EQ(f.section->list()->height(), PromptTemplateRowDelegate::rowHeight);

    // The editor's "删除" asks too, over the sheet; cancelled, the sheet stays open.
    f.section->editTemplate(QStringLiteral("custom.a"));
    ASSERT_NE(f.editor(), nullptr);
    for (const bool confirm : {false, true}) {
        // The answer is arranged before the click that opens the question, so it is ready even if
        // the click does not return until the question is answered.
        answerAlertWhenOpen(QStringLiteral("deletePromptAlert"), confirm ? QStringLiteral("删除") : QStringLiteral("取消"));
        QTest::mouseClick(f.editor()->deleteButton(), Qt::LeftButton);
        if (!confirm) {
            ASSERT_TRUE(waitUntil([&] { return openAlert(QStringLiteral("deletePromptAlert")) == nullptr; }));
            // Gives a close that is merely queued the time to happen; checked at once, the sheet
            // could still be there although it was about to go.
            runEventLoopFor(50);
            EXPECT_NE(f.section->sheet(), nullptr);
            EXPECT_EQ(f.ids(), QStringList{QStringLiteral("custom.a")});
        }
    }
    ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
    EXPECT_TRUE(f.ids().isEmpty());
    EXPECT_TRUE(f.stored().isEmpty());
    // A held the hot key, so deleting it must also free the key.
    EXPECT_TRUE(f.shortcuts.templateShortcuts().isEmpty());
}

// Opens the add sheet twice, once cancelled and once saved, to show that opening it leaves the
// list alone and that the two openings do not share an id.
TEST(PromptTemplatesSectionTest, AddingMakesANewEnabledTemplateOnlyWhenSaved)
{
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"))});
    // Closed without saving: nothing is added.
    QTest::mouseClick(f.section->addButton(), Qt::LeftButton);
    ASSERT_NE(f.editor(), nullptr);
    EXPECT_EQ(f.editor()->titleLabel()->text(), QStringLiteral("添加提示词"));
    // A template that is not in the list yet has nothing to delete, so the editor has no such
    // button at all, not a disabled one.
    EXPECT_EQ(f.editor()->deleteButton(), nullptr);
    EXPECT_FALSE(f.editor()->saveButton()->isEnabled());
    EXPECT_TRUE(f.editor()->iconCell(QStringLiteral("sparkles"))->isChecked());
    // Kept to compare with the second opening: an id used again would tie a new template to one
    // that was given up.
    const QString firstID = f.editor()->workingCopy().id;
    QTest::mouseClick(f.editor()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
    EXPECT_EQ(f.ids().size(), 1);

    QTest::mouseClick(f.section->addButton(), Qt::LeftButton);
    PromptEditorView *editor = f.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->workingCopy().id, firstID);
    editor->nameField()->setText(QStringLiteral("会议纪要"));
    // A name alone is not enough; the button comes on once the prompt has text too.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->promptField()->setText(QStringLiteral("整理成会议纪要。\n"));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    QTest::mouseClick(editor->iconCell(QStringLiteral("envelope")), Qt::LeftButton);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));

    // A new template goes to the end of the list.
    const PromptTemplate added = f.preferences.promptTemplates().last();
    // The id is "custom." and a UUID in upper case hex digits, in groups of 8, 4, 4, 4 and 12.
    // Lower case digits or braces around it would fail the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^custom\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                    .match(added.id)
                    .hasMatch())
        << added.id.toStdString();
    EXPECT_EQ(added.title, QStringLiteral("会议纪要"));
    // Stored as typed, the line break included.
    EXPECT_EQ(added.prompt, QStringLiteral("整理成会议纪要。\n"));
    EXPECT_EQ(added.icon, QStringLiteral("envelope"));
    EXPECT_TRUE(added.enabled);
    EXPECT_FALSE(added.shortcut.has_value());
    EXPECT_EQ(f.section->model()->rowCount(), 2);
}

// A prompt typed at length is not lost to one Escape: with changes, Escape, the close
// button and "取消" ask first, and "取消" of the question keeps the editor as it was.
TEST(PromptTemplatesSectionTest, ClosingWithChangesAsksFirst)
{
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"))});
    // Waits for the question and returns it. The sheet is looked up again at each poll because it
    // may have closed, in which case the result is null and not a stale pointer.
    const auto question = [&]() -> QMessageBox * {
        QMessageBox *found = nullptr;
        waitUntil([&] {
            found = f.section->sheet() ? f.section->sheet()->findChild<QMessageBox *>(QStringLiteral("unsavedChangesAlert")) : nullptr;
            return found && found->isVisible();
        });
        return found;
    };
    // Buttons are found by object name, so the check does not depend on their wording.
    const auto answer = [&](QMessageBox *box, const char *name) {
        QTest::mouseClick(box->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    };
    // Three ways to close, one through the keyboard in the prompt field, one through the editor's
    // button and one through the sheet itself. The editor is a parameter because an opening
    // creates a new one.
    const struct {
        const char *what;
        std::function<void(PromptEditorView *)> close;
    } ways[] = {
        {"Escape", [](PromptEditorView *editor) { QTest::keyClick(editor->promptField(), Qt::Key_Escape); }},
        {"取消", [](PromptEditorView *editor) { QTest::mouseClick(editor->cancelButton(), Qt::LeftButton); }},
        {"the close button", [&](PromptEditorView *) { f.section->sheet()->close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.what);
        // Unchanged, it closes at once.
        f.section->addTemplate();
        ASSERT_NE(f.editor(), nullptr);
        // Nothing has been typed, so no question may come; one that did would keep the sheet open
        // and the wait below would fail.
        way.close(f.editor());
        ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));

        f.section->addTemplate();
        PromptEditorView *editor = f.editor();
        ASSERT_NE(editor, nullptr);
        editor->nameField()->setText(QStringLiteral("周报"));
        editor->promptField()->setText(QStringLiteral("把这些笔记整理成周报。"));
        way.close(editor);
        QMessageBox *asked = question();
        ASSERT_NE(asked, nullptr);
        answer(asked, "keepEditing");
        // Lets a close that is still queued run, so that finding the sheet afterwards means it was
        // kept.
        runEventLoopFor(20);
        ASSERT_NE(f.section->sheet(), nullptr);
        EXPECT_EQ(f.editor()->promptField()->text(), QStringLiteral("把这些笔记整理成周报。"));
        way.close(f.editor());
        asked = question();
        ASSERT_NE(asked, nullptr);
        answer(asked, "discardChanges");
        ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
        EXPECT_EQ(f.ids().size(), 1);
    }
    // "保存" of the question stores the template.
    f.section->addTemplate();
    f.editor()->nameField()->setText(QStringLiteral("周报"));
    f.editor()->promptField()->setText(QStringLiteral("整理成周报。"));
    // Escape is sent from the name field here, while the table above sends it from the prompt
    // field; both must lead to the same question.
    QTest::keyClick(f.editor()->nameField(), Qt::Key_Escape);
    answer(question(), "saveChanges");
    ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
    EXPECT_EQ(f.ids().size(), 2);
    EXPECT_EQ(f.preferences.promptTemplates().last().title, QStringLiteral("周报"));
}

// Blank means nothing but white space: spaces, tabs and line breaks do not count as a name or a
// prompt.
TEST(PromptTemplatesSectionTest, BlankNameOrPromptCannotBeSaved)
{
    PromptSectionFixture f({});
    f.section->addTemplate();
    PromptEditorView *editor = f.editor();
    ASSERT_NE(editor, nullptr);
    const struct Case {
        const char *name;
        const char *prompt;
        bool canSave;
    } cases[] = {{"名字", " \n\t ", false}, {" \n", "提示", false}, {"名字", "提示", true}};
    for (const Case &c : cases) {
        editor->nameField()->setText(QString::fromUtf8(c.name));
        editor->promptField()->setText(QString::fromUtf8(c.prompt));
        EXPECT_EQ(editor->saveButton()->isEnabled(), c.canSave) << c.name << "|" << c.prompt;
    }
    editor->nameField()->clear();
    // Calls save() directly, past the disabled button. The prompt still holds the last case's text
    // and the name is empty, so save() itself has to refuse.
    editor->save();
    EXPECT_TRUE(f.preferences.promptTemplates().isEmpty());
}

TEST(PromptTemplatesSectionTest, EditingKeepsThePlaceIdSwitchAndHotKeyAndDeleteRemovesIt)
{
    // B stands in the middle, is switched off and has the hot key, so an edit that moved it,
    // switched it on or dropped its key would show.
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A")),
                      custom(QStringLiteral("custom.b"), QStringLiteral("B"), false, hotKey),
                      custom(QStringLiteral("custom.c"), QStringLiteral("C"))});
    f.click(QStringLiteral("custom.b"), PromptTemplateRowDelegate::Part::edit);
    PromptEditorView *editor = f.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("编辑提示词"));
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("B"));
    EXPECT_TRUE(editor->iconCell(QStringLiteral("globe"))->isChecked());
    editor->nameField()->setText(QStringLiteral("B2"));
    // Return in the name field saves, with no click on the button.
    QTest::keyClick(editor->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
    const PromptTemplate edited = f.preferences.promptTemplates().at(1);
    EXPECT_EQ(edited.id, QStringLiteral("custom.b"));
    EXPECT_EQ(edited.title, QStringLiteral("B2"));
    EXPECT_FALSE(edited.enabled);
    EXPECT_EQ(edited.shortcut, hotKey);

    // A stored icon the editor does not offer stays unless another is picked.
    QList<PromptTemplate> list = f.preferences.promptTemplates();
    // An icon outside the editor's choices, so the loop below finds no cell checked. If saving
    // took the icon from the checked cell alone, "brain" would be lost although just the prompt
    // was changed.
    list[0].icon = QStringLiteral("brain");
    f.preferences.setPromptTemplates(list);
    f.section->editTemplate(QStringLiteral("custom.a"));
    ASSERT_NE(f.editor(), nullptr);
    for (const QString &icon : PromptTemplate::iconChoices())
        EXPECT_FALSE(f.editor()->iconCell(icon)->isChecked()) << icon.toStdString();
    f.editor()->promptField()->setText(QStringLiteral("new"));
    f.editor()->save();
    EXPECT_EQ(f.preferences.promptTemplates().at(0).icon, QStringLiteral("brain"));

    // Delete in the editor, confirmed: gone, the sheet closed.
    f.section->editTemplate(QStringLiteral("custom.c"));
    ASSERT_NE(f.editor(), nullptr);
    answerAlertWhenOpen(QStringLiteral("deletePromptAlert"), QStringLiteral("删除"));
    QTest::mouseClick(f.editor()->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
    EXPECT_EQ(f.ids(), (QStringList{QStringLiteral("custom.a"), QStringLiteral("custom.b")}));
}

// The list starts with a template that is not a preset and holds a hot key, so the test can tell
// replacing the list from adding the presets to it, and sees the old key released.
TEST(PromptTemplatesSectionTest, RestoringAsksAndThenPutsBackThePresetsWithoutHotKeys)
{
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"), true, hotKey)});
    // Cancelled first, which must leave the template and its key alone, and then confirmed on the
    // same fixture.
    for (const bool confirm : {false, true}) {
        answerAlertWhenOpen(QStringLiteral("restorePromptsAlert"), confirm ? QStringLiteral("恢复默认") : QStringLiteral("取消"));
        QTest::mouseClick(f.section->restoreButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return f.section->restoreAlert() == nullptr; }));
        if (!confirm) {
            EXPECT_EQ(f.ids(), QStringList{QStringLiteral("custom.a")});
            EXPECT_FALSE(f.shortcuts.templateShortcuts().isEmpty());
        }
    }
    // Compares whole templates in order; the stored list and the model must then agree on the
    // number, five.
    EXPECT_EQ(f.preferences.promptTemplates(), PromptTemplate::presets());
    EXPECT_EQ(f.stored().size(), 5);
    EXPECT_TRUE(f.shortcuts.templateShortcuts().isEmpty());
    EXPECT_EQ(f.section->model()->rowCount(), 5);
}

} // namespace

// The program's quit asks about a prompt being written, with the other editors; "保存"
// stores it as the editor's own save does, "不保存" closes the sheet and stores nothing,
// and a signal keeps its name and prompt as text.
TEST(PromptTemplatesSectionTest, TheProgramsQuitAsksAboutAnUnsavedPromptAndSavesOrDropsIt)
{
    // A fresh fixture for each answer, so that the template saved in the first pass does not count
    // in the second.
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "保存" : "不保存");
        PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A"))});
        f.section->addTemplate();
        PromptEditorView *editor = f.editor();
        ASSERT_NE(editor, nullptr);
        // The list of changed editors belongs to the whole program and not to the fixture, so this
        // also shows that an earlier test or pass left nothing in it.
        EXPECT_TRUE(UnsavedEdits::changed().isEmpty()) << "nothing typed yet";
        editor->nameField()->setText(QStringLiteral("周报"));
        editor->promptField()->setText(QString(3000, u'要') + QStringLiteral("\n整理"));
        // ASSERT, because first() on an empty list below would not be valid.
        ASSERT_EQ(UnsavedEdits::changed().size(), 1);
        const std::shared_ptr<UnsavedEdits::Editor> asked = UnsavedEdits::changed().first();
        EXPECT_EQ(asked->title(), QStringLiteral("提示词“周报”"));
        // The draft is UTF-8 text: the name, an empty line, the prompt and a closing line break.
        // The prompt here ends in "整理", so the last "\n" belongs to the draft and is not part of
        // what is saved below.
        EXPECT_EQ(asked->draft()->bytes, (QStringLiteral("周报\n\n") + QString(3000, u'要') + QStringLiteral("\n整理\n")).toUtf8());
        if (saving)
            EXPECT_TRUE(asked->save());
        else
            asked->discard();
        ASSERT_TRUE(waitUntil([&] { return f.section->sheet() == nullptr; }));
        EXPECT_EQ(f.ids().size(), saving ? 2 : 1);
        if (saving) {
            EXPECT_EQ(f.preferences.promptTemplates().last().prompt, QString(3000, u'要') + QStringLiteral("\n整理"));
        }
        EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
    }
}

// Hovering a row shows the prompt in a tooltip: a prompt of 2 MB in one line by its first
// 500 characters (the whole of it held the program for 18 s while Qt laid it out).
TEST(PromptTemplatesSectionTest, ARowsTooltipShowsALongPromptsBeginning)
{
    // 2,097,152 characters without a space or line break, so there is no place to wrap the text.
    const QString prompt(2 * 1024 * 1024, u'p');
    PromptTemplate longPrompt = custom(QStringLiteral("custom.long"), QStringLiteral("Long"));
    longPrompt.prompt = prompt;
    PromptSectionFixture f({custom(QStringLiteral("custom.a"), QStringLiteral("A")), longPrompt});
    QListView *list = f.section->list();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        QToolTip::hideText();
        const QRect rect = list->visualRect(f.section->model()->index(row, 0));
        // Sent by hand, the event needs no resting mouse and no hover delay. It carries the point
        // twice: in the viewport, to find the row, and on the screen, to place the tip.
        QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(list->viewport(), &help);
        ASSERT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
        // Row 0 is the counterpart: its prompt is shorter than the limit and appears whole, with
        // no ellipsis. Row 1 gives 500 characters and then the ellipsis, 501 in total.
        EXPECT_EQ(QToolTip::text(), row == 0 ? QStringLiteral("A prompt") : QString(500, u'p') + QChar(0x2026));
    }
    // The tooltip belongs to the application and not to this fixture, so it is put away here and
    // not left to the tests that follow.
    QToolTip::hideText();
    // The row's own lines still read from the whole prompt.
    EXPECT_EQ(f.section->model()->index(1, 0).data(PromptTemplateListModel::PromptRole).toString(), prompt);
}
