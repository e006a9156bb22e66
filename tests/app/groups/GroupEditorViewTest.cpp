/*
 * Drives the group editing form both alone and inside its dialog, and checks the edit target, the
 * painted group icon and the unsaved edits the program's quit asks about. Most form tests build an
 * Editor, act on its widgets as a user would and compare the log of callbacks, where a successful
 * save reads "save" and then "close". The installed language and the list behind
 * UnsavedEdits::changed() are shared by the whole process, so a test that changes the language
 * sets it back, and forms must be gone before the next count of unsaved edits.
 */
#include "desktop/UnsavedEdits.h"
#include "groups/GroupEditTarget.h"
#include "groups/GroupEditorView.h"
#include "groups/GroupIcon.h"
#include "groups/GroupPalette.h"
#include "settings/Localization.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include "PlatformTestSupport.h"

namespace {

// Waits for a window that deletes itself when closed to be gone.
bool closes(const std::function<bool()> &gone)
{
    return waitUntil([&] {
        // deleteLater() only posts an event, and a nested wait may not deliver it. Sending the
        // DeferredDelete events for all objects (nullptr) before each look lets gone() see a
        // cleared QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone();
    });
}

// Briefcase and green differ from the folder and blue of a new form, so a form that ignored the
// group it was given would be noticed.
ClipGroup workGroup()
{
    ClipGroup group;
    group.name = QStringLiteral("工作");
    group.symbol = QStringLiteral("briefcase");
    group.color = GroupColor::green;
    return group;
}

// An editor whose callbacks write what they receive into `calls`.
struct Editor {
    // The callbacks capture this, so an Editor has to stay where it was built. Without offerDelete
    // the form gets an empty Action, not one that does nothing; that is how it knows to leave out
    // the delete button.
    explicit Editor(const std::optional<ClipGroup> &original, bool offerDelete = true)
        : view(original, [this](const ClipGroup &group) { calls << QStringLiteral("save"); saved << group; },
               offerDelete ? GroupEditorView::Action([this] { calls << QStringLiteral("delete"); })
                           : GroupEditorView::Action(),
               [this] { calls << QStringLiteral("close"); })
    {
    }
    // Both lists stand before the view: members are built in this order and destroyed in reverse,
    // so a callback never meets a list that is not yet there or already gone.
    QStringList calls;
    QList<ClipGroup> saved;
    GroupEditorView view;
};

// The cast is unchecked: the widget must exist and be a button, as the form's symbol cells and
// colour swatches are.
bool isChecked(QWidget *widget)
{
    return static_cast<QAbstractButton *>(widget)->isChecked();
}

} // namespace

TEST(GroupEditorViewTest, ANewGroupStartsEmptyInBlueWithTheFolderAndCannotBeSavedBlank)
{
    Editor editor(std::nullopt, false);
    GroupEditorView &view = editor.view;
    EXPECT_EQ(view.titleText(), QStringLiteral("新建分组"));
    EXPECT_EQ(view.name(), QString());
    EXPECT_EQ(view.nameField()->placeholderText(), QStringLiteral("分组名称"));
    EXPECT_TRUE(isChecked(view.symbolCell(QStringLiteral("folder"))));
    EXPECT_TRUE(isChecked(view.colorSwatch(GroupColor::blue)));
    EXPECT_EQ(view.deleteButton(), nullptr);
    EXPECT_EQ(view.width(), 320);

    // Blank names, with Return in the field or the button: nothing happens.
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral("\n\t \u3000")}) {
        // U+3000 is the ideographic space of Chinese input, which counts as white space like a
        // blank, tab or line break.
        view.setName(blank);
        EXPECT_FALSE(view.doneButton()->isEnabled()) << blank.toStdString();
        QTest::keyClick(view.nameField(), Qt::Key_Return);
        // A disabled button would swallow a click, so save() is called directly to show that it
        // refuses a blank name by itself.
        view.save();
    }
    EXPECT_TRUE(editor.calls.isEmpty());

    view.setName(QStringLiteral("  读书 笔记 \n"));
    EXPECT_TRUE(view.doneButton()->isEnabled());
    QTest::keyClick(view.nameField(), Qt::Key_Return);
    // Stops the test if it fails, because first() below needs a saved group.
    ASSERT_EQ(editor.calls, (QStringList{QStringLiteral("save"), QStringLiteral("close")}));
    const ClipGroup saved = editor.saved.first();
    EXPECT_EQ(saved.name, QStringLiteral("读书 笔记")); // trimmed, inner space kept
    EXPECT_EQ(saved.symbol, QStringLiteral("folder"));
    EXPECT_EQ(saved.color, GroupColor::blue);
    EXPECT_FALSE(saved.id.isNull());

    // Once closed, neither Return nor the button saves a second group.
    view.doneButton()->click();
    // The log keeps its two entries, "save" and "close", after a click and a direct call: the form
    // remembers that it has ended.
    view.save();
    EXPECT_EQ(editor.calls.size(), 2);
}

TEST(GroupEditorViewTest, EditingKeepsTheIdAndChangesOnlyWhatWasPicked)
{
    const ClipGroup original = workGroup();
    Editor editor(original);
    GroupEditorView &view = editor.view;
    EXPECT_EQ(view.titleText(), QStringLiteral("编辑分组"));
    EXPECT_EQ(view.name(), QStringLiteral("工作"));
    EXPECT_TRUE(isChecked(view.symbolCell(QStringLiteral("briefcase"))));
    EXPECT_TRUE(isChecked(view.colorSwatch(GroupColor::green)));

    static_cast<QAbstractButton *>(view.colorSwatch(GroupColor::purple))->click();
    // The swatches exclude one another: choosing purple must also release green.
    EXPECT_TRUE(isChecked(view.colorSwatch(GroupColor::purple)));
    EXPECT_FALSE(isChecked(view.colorSwatch(GroupColor::green)));
    view.doneButton()->click();

    ASSERT_EQ(editor.calls, (QStringList{QStringLiteral("save"), QStringLiteral("close")}));
    // Starts from a copy of the original, so the comparison also catches a changed id, name or
    // symbol and not just a wrong colour.
    ClipGroup expected = original;
    expected.color = GroupColor::purple;
    EXPECT_EQ(editor.saved.first(), expected);
}

// The question "删除" asks first, answered by its deleting button or by "取消".
void answerDeletion(GroupEditorView &view, bool confirm)
{
    // The click on delete has already returned while the question is still open, so the form must
    // show it without blocking; with exec() this line would never be reached. It is found by
    // object name among the view's children.
    auto *question = view.findChild<QMessageBox *>(QStringLiteral("deleteGroupAlert"));
    ASSERT_NE(question, nullptr);
    // The question names the group as stored, "工作", although the test has typed another name into
    // the field. Cancelling goes through defaultButton(), which also pins that Return in the
    // question does not delete.
    EXPECT_EQ(question->text(), QStringLiteral("删除分组“工作”？"));
    (confirm ? question->findChild<QPushButton *>(QStringLiteral("confirmDeleteGroup")) : question->defaultButton())->click();
}

TEST(GroupEditorViewTest, EachWayOutCallsOnlyWhatItShould)
{
    struct Case {
        const char *way;
        std::function<void(GroupEditorView &)> act;
        // The exact log expected, in order; an empty list means the form is still open.
        QStringList calls;
    };
    const Case cases[] = {
        {"delete, confirmed", [](GroupEditorView &v) { v.deleteButton()->click(); answerDeletion(v, true); },
         {"delete", "close"}},
        // The group stays and the editor with it.
        {"delete, cancelled", [](GroupEditorView &v) { v.deleteButton()->click(); answerDeletion(v, false); }, {}},
        {"cancel", [](GroupEditorView &v) { v.cancelButton()->click(); }, {"close"}},
        {"escape", [](GroupEditorView &v) { QTest::keyClick(v.nameField(), Qt::Key_Escape); }, {"close"}},
        {"twice", [](GroupEditorView &v) { v.cancelButton()->click(); v.deleteButton()->click(); }, {"close"}},
    };
    for (const Case &c : cases) {
        // A new form for each way, since one that has closed ignores further actions.
        Editor editor(workGroup());
        editor.view.show();
        // Focus is given only within the active window, so the window is activated before the
        // field asks for it.
        QApplication::setActiveWindow(&editor.view);
        editor.view.nameField()->setFocus();
        // Leaves a valid, unsaved change in the form. A way out that saved by mistake would then
        // succeed and show up in editor.saved.
        editor.view.setName(QStringLiteral("改过的名字"));
        c.act(editor.view);
        EXPECT_EQ(editor.calls, c.calls) << c.way;
        EXPECT_TRUE(editor.saved.isEmpty()) << c.way;
    }
}

TEST(GroupEditorViewTest, AnUnknownStoredSymbolMarksNoCellAndIsKept)
{
    ClipGroup group = workGroup();
    // A symbol outside ClipGroup::symbols(), so the form has no cell for it.
    group.symbol = QStringLiteral("custom.symbol");
    Editor editor(group);
    for (const QString &symbol : ClipGroup::symbols())
        EXPECT_FALSE(isChecked(editor.view.symbolCell(symbol))) << symbol.toStdString();
    // Saved without touching a cell: the form must hand back the symbol it was given, not one read
    // from the checked cell, as there is none.
    editor.view.save();
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved.first().symbol, QStringLiteral("custom.symbol"));

    // Picking one marks exactly that one.
    Editor other(group);
    static_cast<QAbstractButton *>(other.view.symbolCell(QStringLiteral("gift")))->click();
    EXPECT_EQ(other.view.symbol(), QStringLiteral("gift"));
    // Each checked cell adds 1, so a total of 1 together with symbol() being "gift" rules out a
    // second mark.
    int checked = 0;
    for (const QString &symbol : ClipGroup::symbols())
        checked += isChecked(other.view.symbolCell(symbol));
    EXPECT_EQ(checked, 1);
}

TEST(GroupEditorViewTest, TheSheetClosesOnceWhateverEndsIt)
{
    QWidget host;
    host.show();
    int saves = 0;
    int closed = 0;
    // The QPointer turns null when the dialog deletes itself, which is what closes() waits for.
    // The callbacks refer to the local counters, so the sheet has to be gone before the test
    // returns.
    QPointer<QDialog> sheet = GroupEditorView::openSheet(
        &host, GroupEditTarget::create(), [&](const ClipGroup &) { ++saves; }, {}, [&] { ++closed; });
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    auto *view = sheet->findChild<GroupEditorView *>();
    ASSERT_NE(view, nullptr);
    // A blank name would make Return do nothing.
    view->setName(QStringLiteral("新的"));
    // Return reaches both the field and the sheet's default button.
    QTest::keyClick(view->nameField(), Qt::Key_Return);
    EXPECT_TRUE(closes([&] { return !sheet; }));
    // Exactly one, not at least one: Return handled by both the field and the default button would
    // otherwise store the group twice.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(closed, 1);

    // Escape on the sheet closes without saving.
    sheet = GroupEditorView::openSheet(&host, GroupEditTarget::edit(workGroup()), [&](const ClipGroup &) { ++saves; },
                                       [] {}, [&] { ++closed; });
    // QDialog answers Escape with reject(), so this takes the same path without depending on
    // focus.
    sheet->reject();
    EXPECT_TRUE(closes([&] { return !sheet; }));
    EXPECT_EQ(saves, 1);
    // The counters run on from the first sheet: one close for each of the two, and still the
    // single save.
    EXPECT_EQ(closed, 2);
}

// Tooltips name the symbols and colours in words of the interface language.
TEST(GroupEditorViewTest, SymbolsAndColoursAreNamedInWords)
{
    for (const QString &language : {Localization::sourceLanguage, QStringLiteral("en")}) {
        SCOPED_TRACE(language.toStdString());
        // Installed before the form is built, so that its tooltips are made in this language.
        Localization::install(language);
        Editor editor(std::nullopt);
        QStringList tips;
        for (const QString &symbol : ClipGroup::symbols()) {
            QWidget *cell = editor.view.symbolCell(symbol);
            ASSERT_TRUE(cell);
            tips << cell->toolTip();
            // A tooltip equal to the raw symbol name would mean that the symbol has no words of
            // its own.
            EXPECT_NE(cell->toolTip(), symbol);
            EXPECT_EQ(cell->accessibleName(), cell->toolTip());
        }
        for (GroupColor color : ClipGroup::allColors()) {
            QWidget *swatch = editor.view.colorSwatch(color);
            tips << swatch->toolTip();
            EXPECT_NE(swatch->toolTip(), ClipGroup::colorRawValue(color));
        }
        for (const QString &tip : tips) {
            EXPECT_FALSE(tip.isEmpty());
            // Symbols and colours share one list, so a symbol named with the same word as a colour
            // fails too: both would count 2.
            EXPECT_EQ(tips.count(tip), 1) << tip.toStdString();
            // English words in English, none of the Chinese keys.
            if (language == QStringLiteral("en")) {
                // A capital "A" is 65 and passes; a Chinese character such as "工" (U+5DE5) is
                // neither upper case nor below 128.
                EXPECT_TRUE(tip.at(0).isUpper() && tip.at(0).unicode() < 128) << tip.toStdString();
            }
        }
    }
    // Other tests compare Chinese texts such as "新建分组" and would fail if English stayed installed.
    Localization::install(Localization::sourceLanguage);
}

// A form of one size: its window asks for a close button, no minimise or maximise.
TEST(GroupEditorViewTest, TheSheetOffersOnlyToClose)
{
    QWidget host;
    host.show();
    // With all callbacks empty, opening and rejecting the sheet must still work.
    QPointer<QDialog> sheet = GroupEditorView::openSheet(&host, GroupEditTarget::create(), {}, {}, {});
    ASSERT_TRUE(sheet);
    const Qt::WindowFlags flags = sheet->windowFlags();
    // The window type shares its bits with the hints, so it is masked out before the comparison.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum mean that the sheet cannot be resized.
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize());
    sheet->reject();
    EXPECT_TRUE(closes([&] { return !sheet; }));
}

TEST(GroupEditorViewTest, TargetsAreToldApartByTheirGroup)
{
    const ClipGroup group = workGroup();
    EXPECT_EQ(GroupEditTarget::create().id(), QStringLiteral("create"));
    // The UUID in capitals without braces. It can never equal "create", which has letters that are
    // no hexadecimal digits.
    EXPECT_EQ(GroupEditTarget::edit(group).id(), group.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(GroupEditTarget::edit(group).kind(), GroupEditTarget::Kind::edit);
    EXPECT_EQ(GroupEditTarget::create().group(), std::nullopt);
}

TEST(GroupIconTest, DrawsAWhiteSymbolOnADiscOfTheGroupsColour)
{
    ClipGroup group = workGroup();
    group.symbol = QStringLiteral("not.a.theme.icon"); // falls back to the name's letter
    for (GroupColor color : ClipGroup::allColors()) {
        group.color = color;
        QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        GroupIcon::paint(&painter, QRectF(0, 0, 36, 36), group);
        // Painting has to be finished before the pixels are read.
        painter.end();
        // The disc has its centre at 18, 18 and a radius of 18. This point lies about 14 left of
        // the centre: inside the disc, but outside the middle square searched for the symbol. The
        // corner below lies about 25 away, outside the disc.
        EXPECT_EQ(image.pixelColor(4, 18).rgb(), GroupPalette::color(color).rgb()) << int(color);
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // round, not square
        // Counts pure white in the middle 16 by 16 pixels; the blended edges of the letter do not
        // count, so a low threshold is enough.
        int white = 0;
        for (int y = 10; y < 26; ++y)
            for (int x = 10; x < 26; ++x)
                white += image.pixelColor(x, y) == QColor(Qt::white);
        EXPECT_GT(white, 4) << "no symbol drawn";
    }
    EXPECT_DOUBLE_EQ(GroupIcon::symbolSize(18), 9.9);
    GroupIcon widget(group, 18);
    EXPECT_EQ(widget.sizeHint(), QSize(18, 18));
}

// The program's quit asks about a group being named or restyled, with the other editors,
// and its answer goes through the form's own save and close.
TEST(GroupEditorViewTest, TheProgramsQuitAsksAboutAnUnsavedGroupAndSavesOrDropsIt)
{
    const struct Case {
        const char *what;
        std::optional<ClipGroup> original;
        bool change;
        QString title; // none: not asked about
    } cases[] = {
        {"a new group with nothing typed", std::nullopt, false, QString()},
        {"a new group named", std::nullopt, true, QStringLiteral("分组“报表”")},
        {"an existing group unchanged", workGroup(), false, QString()},
        {"an existing group renamed", workGroup(), true, QStringLiteral("分组“报表”")},
    };
    for (const Case &c : cases) {
        for (const bool saving : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (saving ? ", saved" : ", dropped"));
            // Lives for one round, so the form is gone before the next round counts the unsaved
            // edits.
            Editor e(c.original);
            if (c.change)
                e.view.setName(QStringLiteral("报表"));
            const QList<std::shared_ptr<UnsavedEdits::Editor>> changed = UnsavedEdits::changed();
            // Just this form can be listed, and only once it differs from what it started with.
            ASSERT_EQ(changed.size(), c.title.isEmpty() ? 0 : 1);
            if (c.title.isEmpty())
                continue;
            // The title carries the name as typed, "报表", not the stored "工作".
            EXPECT_EQ(changed.first()->title(), c.title);
            EXPECT_FALSE(changed.first()->draft());
            if (saving)
                EXPECT_TRUE(changed.first()->save());
            else
                changed.first()->discard();
            // Saving runs the form's usual "save" and "close"; dropping just closes, so the group
            // stays as it was.
            EXPECT_EQ(e.calls, saving ? QStringList({QStringLiteral("save"), QStringLiteral("close")})
                                      : QStringList({QStringLiteral("close")}));
            // Asked afresh, as the list taken above still holds its entry after the form has
            // closed.
            EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
        }
    }
    // A blank name cannot be saved: the quit stays, the form open.
    Editor blank{std::nullopt};
    // A colour alone makes the form count as changed while its name is still blank, which gives an
    // edit that is listed but cannot be saved.
    blank.view.chooseColor(GroupColor::red);
    ASSERT_EQ(UnsavedEdits::changed().size(), 1);
    EXPECT_FALSE(UnsavedEdits::changed().first()->save());
    EXPECT_TRUE(blank.calls.isEmpty());
}
