/*
 * Drives the export template editor through its form, its save and close paths and its reading of
 * docx files and pictures. `open` makes an editor whose host callbacks write to `saves` and
 * `closes`, while `accept` and `refusal` decide how the host answers a save. A test changes a
 * control and compares `draft()`, the working copy, or the recorded save. Reads are asynchronous:
 * a test starts one, waits until it is over and only then looks at the draft and the message. The
 * recorded calls are shared by the editors of one test, so loops reset what they count.
 */
#include "LoopbackTestClient.h"
#include "PlatformTestSupport.h"
#include "TestEnvironment.h"

#include "exporttemplates/BackgroundPicture.h"
#include "exporttemplates/ExportTemplateEditor.h"
#include "exporttemplates/TemplateStyleControls.h"
#include "office/StoredZIP.h"
#include "platform/fake/FakeFileChooser.h"
#include "settings/Localization.h"
#include "views/HexColorWell.h"
#include "views/SegmentedPicker.h"
#include "QtPrinters.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QAbstractItemView>

#include <gtest/gtest.h>

namespace {

// A stepper's text for `value`, with one decimal in the locale's format.
QString shown(double value)
{
    // Expected stepper texts go through the same locale as the widget; a literal "3.2" would fail
    // where the decimal sign is a comma.
    return QLocale().toString(value, 'f', 1);
}

// One record for each call of the host's save callback, in the order of the calls, with refused
// saves included.
struct SaveCall {
    ExportTemplateFile file;
    bool makeDefault;
    bool activate;
};

// Editors are locals of the test bodies and their callbacks capture this object, so they are
// destroyed before the records, the chooser and the temporary folder they use.
class ExportTemplateEditorTest : public ::testing::Test {
protected:
    // Runs even when a test stops halfway, so a language installed by one test does not reach the
    // next.
    void TearDown() override { Localization::install(Localization::sourceLanguage); }

    // An editor on `profile` whose host records its saves and answers `accept`.
    std::unique_ptr<ExportTemplateEditor> open(const ExportTemplateFile &profile, bool isNew = false)
    {
        // The template's own flag is passed a second time as the starting state of the default
        // switch; from then on the switch and the flag in the file are separate.
        auto editor = std::make_unique<ExportTemplateEditor>(profile, profile.isDefault, isNew, chooser);
        editor->onClose = [this] { ++closes; };
        editor->onSave = [this](const ExportTemplateFile &file, bool makeDefault, bool activate, QString *error) {
            // Recorded before the answer is given, so a refused call counts as well; the first
            // test reaches three records with two refusals among them.
            saves.append({file, makeDefault, activate});
            // With an empty `refusal` the error text is left alone and the editor falls back on
            // its own message, that the name already exists.
            if (!refusal.isEmpty() && error)
                *error = refusal;
            return accept;
        };
        editor->resize(628, 408);
        editor->show();
        editor->activateWindow();
        // Qt delivers window shortcuts only in the active window, so Ctrl+S and Escape would do
        // nothing if the keys were sent before activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        return editor;
    }

    static ExportTemplateFile profile(const QString &name = QStringLiteral("报告"))
    {
        // A fresh id, no default flag and the standard style, so two profiles of one test differ
        // in their id even under the same name.
        return ExportTemplateFile(QUuid::createUuid(), name, false, ExportTemplateStyle::standard());
    }
    template <typename T>
    static T *control(QWidget *editor, const QString &name)
    {
        T *found = editor->findChild<T *>(name);
        // The name goes into the message because a bare null result would not tell which of the
        // many controls was not found.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    static void choose(QComboBox *box, int index)
    {
        // Both steps are needed: setCurrentIndex moves the selection, and `activated`, which
        // QComboBox keeps for a user's choice, is then sent by hand so the editor takes the value
        // over.
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    static QStringList entries(const QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // As typed: replaces the text and reports an edit (QTest types ASCII only).
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        // Inserting over the selection replaces the old text and counts as an edit, where
        // QLineEdit's setText would not emit `textEdited`.
        field->insert(text);
    }
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        // The local file object closes and flushes when the function returns, so the path handed
        // back names a complete file.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A Word package with a first-level heading, a body style and page margins.
    QString wordFile(const QString &name)
    {
        // WordprocessingML counts font sizes in half points, spacing in twentieths of a point and
        // automatic line spacing in 240ths of a line. So 26 is 13 pt, 40 is 20 pt, 240 after the
        // paragraph is 12 pt, and 360 is a line spacing of 1.5.
        const QByteArray styles = QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "
            "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:pPr><w:spacing w:after=\"240\" w:line=\"360\" "
            "w:lineRule=\"auto\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Georgia\" w:eastAsia=\"Noto Serif CJK SC\"/>"
            "<w:sz w:val=\"26\"/><w:color w:val=\"112233\"/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:rPr><w:b/><w:sz w:val=\"40\"/>"
            "<w:color w:val=\"AA0011\"/></w:rPr></w:style></w:styles>");
        // Page margins are in twentieths of a point, about 567 to the centimetre: 1134 is 2.0 cm
        // at the top, 1701 is 3.0 at the bottom, 851 is 1.5 at the left and 1418 is 2.5 at the
        // right.
        const QByteArray document = QByteArrayLiteral(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p/>"
            "<w:sectPr><w:pgMar w:top=\"1134\" w:bottom=\"1701\" w:left=\"851\" w:right=\"1418\"/></w:sectPr>"
            "</w:body></w:document>");
        return write(name, StoredZIP::archive({{QStringLiteral("word/styles.xml"), styles},
                                               {QStringLiteral("word/document.xml"), document}}));
    }
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // Size and colour fix the picture completely, so a second call with the same size gives
        // the same bytes; tests rely on this when they compare stored data with a new `png(...)`.
        image.fill(QColor(0x33, 0x99, 0xCC));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir dir;
    // Stands in for the file dialog: a test queues the path to be chosen before it clicks, and can
    // read the requests afterwards.
    FakeFileChooser chooser;
    QList<SaveCall> saves;
    // Counts the editor's requests to be closed. The host does nothing else with them, so the
    // editor object lives on and can still be examined.
    int closes = 0;
    // The host's answer to a save: true lets the editor close, false keeps it open with a message.
    bool accept = true;
    // The reason the host gives along with its answer; empty means that it gives none.
    QString refusal;
};

TEST_F(ExportTemplateEditorTest, SavingChecksTheNameAndHandsTheCopyToTheHostWithBothSwitches)
{
    ExportTemplateFile stored = profile();
    stored.isDefault = true;
    auto editor = open(stored);
    EXPECT_EQ(control<QLabel>(editor.get(), QStringLiteral("editorTitle"))->text(), QStringLiteral("编辑模板"));
    // The default switch starts as the template's flag.
    EXPECT_TRUE(control<QAbstractButton>(editor.get(), QStringLiteral("makeDefaultSwitch"))->isChecked());

    auto *name = control<QLineEdit>(editor.get(), QStringLiteral("templateName"));
    type(name, QStringLiteral("   "));
    control<QPushButton>(editor.get(), QStringLiteral("saveButton"))->click();
    // A name of blanks only is empty once trimmed, and the editor refuses it by itself: the host
    // is never asked.
    EXPECT_TRUE(saves.isEmpty());
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("请输入模板名称。"));
    EXPECT_EQ(closes, 0);

    // A refused save keeps the editor open with the trimmed name and the message.
    accept = false;
    type(name, QStringLiteral("  Weekly \n"));
    control<QPushButton>(editor.get(), QStringLiteral("saveAndUseButton"))->click();
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].file.name, QStringLiteral("Weekly"));
    EXPECT_TRUE(saves[0].activate);
    EXPECT_TRUE(saves[0].makeDefault);
    // The trimmed name is written back into the field too, so what the user sees is what was
    // handed to the host.
    EXPECT_EQ(name->text(), QStringLiteral("Weekly"));
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("模板名称已存在，请使用其他名称。"));
    EXPECT_EQ(closes, 0);
    // A write that failed says why instead.
    refusal = QStringLiteral("导出模板保存失败：磁盘空间不足");
    editor->save(false);
    EXPECT_EQ(editor->errorMessage(), refusal);

    // Ctrl+S saves without activating; the default switch goes along as set.
    accept = true;
    control<QAbstractButton>(editor.get(), QStringLiteral("makeDefaultSwitch"))->click();
    // The key goes to the name field, which has the focus while someone types; the editor's
    // shortcut has to work from there.
    QTest::keyClick(name, Qt::Key_S, Qt::ControlModifier);
    // Three calls by now: the name refused as taken, the save refused with a reason, and the
    // accepted one from Ctrl+S at index 2.
    ASSERT_EQ(saves.size(), 3);
    EXPECT_FALSE(saves[2].activate);
    EXPECT_FALSE(saves[2].makeDefault);
    // Renaming keeps the id, so the host can still tell which stored template the copy belongs to.
    EXPECT_EQ(saves[2].file.id, stored.id);
    // `refusal` is still set, so the host writes an error text even while it accepts; the editor
    // goes by the return value and closes.
    EXPECT_EQ(closes, 1);
}

// The close button, "取消" and Escape close an editor without changes at once; with
// changes they ask first: "不保存" drops them, "保存" saves and closes, "取消" keeps the
// editor with its edits.
TEST_F(ExportTemplateEditorTest, CloseCancelAndEscapeAskBeforeDroppingChanges)
{
    // `unchanged` means that no question is expected at all; the other three name the button the
    // question is answered with.
    enum class Answer { unchanged, discard, save, keepEditing };
    // The first two are object names of buttons to click. "escape" names no widget and only
    // selects the branch that sends the key.
    const QString ways[] = {QStringLiteral("closeEditorButton"), QStringLiteral("cancelButton"), QStringLiteral("escape")};
    // The last two numbers are the expected calls of the host's close and save callbacks for one
    // run.
    const struct Case {
        const char *what;
        Answer answer;
        int closes;
        int saves;
    } cases[] = {
        {"nothing changed", Answer::unchanged, 1, 0},
        {"不保存", Answer::discard, 1, 0},
        {"保存", Answer::save, 1, 1},
        {"取消", Answer::keepEditing, 0, 0},
    };
    for (const QString &way : ways) {
        for (const Case &c : cases) {
            SCOPED_TRACE(way.toStdString() + ", " + c.what);
            // Three ways times four cases make twelve runs on the same records, so both are
            // cleared before each new editor.
            closes = 0;
            saves.clear();
            // Opened as a new template, which was never stored; even so, closing it untouched must
            // not raise a question.
            auto editor = open(profile(), true);
            EXPECT_EQ(control<QLabel>(editor.get(), QStringLiteral("editorTitle"))->text(), QStringLiteral("新建模板"));
            auto *name = control<QLineEdit>(editor.get(), QStringLiteral("templateName"));
            if (c.answer != Answer::unchanged)
                type(name, QStringLiteral("改过"));
            EXPECT_EQ(editor->hasChanges(), c.answer != Answer::unchanged);
            if (way == QStringLiteral("escape"))
                QTest::keyClick(name, Qt::Key_Escape);
            else
                control<QAbstractButton>(editor.get(), way)->click();
            // Without changes there is no question to answer, and the close is already counted
            // when the checks below are reached.
            if (c.answer != Answer::unchanged) {
                QMessageBox *question = editor->closeQuestion();
                ASSERT_NE(question, nullptr);
                EXPECT_TRUE(question->isVisible());
                EXPECT_EQ(question->text(), QStringLiteral("保存所做的更改？"));
                // As long as the question is open, the host has not been told to close.
                EXPECT_EQ(closes, 0);
                if (c.answer == Answer::keepEditing)
                    QTest::keyClick(question, Qt::Key_Escape); // its "取消"
                else
                    control<QAbstractButton>(question, c.answer == Answer::save ? QStringLiteral("saveChanges")
                                                                                : QStringLiteral("discardChanges"))
                        ->click();
                // The question may go only when events are processed, so the test waits for it
                // instead of checking once right after the click.
                EXPECT_TRUE(waitUntil([&] { return editor->closeQuestion() == nullptr; }));
            }
            EXPECT_EQ(closes, c.closes);
            // Has to stop the test on a wrong count, since the first record is read next.
            ASSERT_EQ(saves.size(), c.saves);
            if (c.saves) {
                EXPECT_EQ(saves[0].file.name, QStringLiteral("改过"));
            }
            if (c.answer == Answer::keepEditing) {
                EXPECT_EQ(editor->draft().name, QStringLiteral("改过"));
            }
        }
    }
}

// The program's quit asks about the editor's changes with every other editor's, once:
// Ctrl+Q used to end the program and drop them without a word. Its answer goes through
// the editor's own save and close.
TEST_F(ExportTemplateEditorTest, TheProgramsQuitAsksAboutTheChangesAndSavesOrDropsThem)
{
    for (const bool saving : {true, false}) {
        SCOPED_TRACE(saving ? "保存" : "不保存");
        closes = 0;
        saves.clear();
        auto editor = open(profile());
        // An editor without edits is not listed. In the second round this also shows that the
        // first round's editor left nothing behind.
        EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
        type(control<QLineEdit>(editor.get(), QStringLiteral("templateName")), QStringLiteral("Weekly"));
        ASSERT_EQ(UnsavedEdits::changed().size(), 1);
        // The title carries the name being typed, not the stored 报告, so the quit question speaks
        // of the template as the user sees it now.
        EXPECT_EQ(UnsavedEdits::changed().first()->title(), QStringLiteral("Word 模板“Weekly”"));
        // What a signal would keep: the working copy as a template file.
        const std::optional<UnsavedEdits::Draft> draft = UnsavedEdits::changed().first()->draft();
        ASSERT_TRUE(draft);
        // The draft's bytes are JSON that the normal template reader accepts, so the kept copy can
        // be turned back into a template with its edited name.
        const std::optional<ExportTemplateFile> kept =
            ExportTemplateFile::fromJson(QJsonDocument::fromJson(draft->bytes).object());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->name, QStringLiteral("Weekly"));

        // Counts how often the quit is let through; it must happen once for either answer, because
        // dropping the changes also settles the question.
        int quits = 0;
        UnsavedEdits::confirmQuit([&quits] { ++quits; });
        ASSERT_NE(UnsavedEdits::quitQuestion(), nullptr);
        control<QAbstractButton>(UnsavedEdits::quitQuestion(), saving ? QStringLiteral("saveChanges")
                                                                      : QStringLiteral("discardChanges"))
            ->click();
        // Read right after the click with no waiting: by then the editor has saved or dropped its
        // changes, asked to close, and the quit has gone on.
        EXPECT_EQ(quits, 1);
        EXPECT_EQ(closes, 1);
        ASSERT_EQ(saves.size(), saving ? 1 : 0);
        if (saving) {
            EXPECT_EQ(saves.first().file.name, QStringLiteral("Weekly"));
        }
        // Closed, it holds nothing to ask about, whatever its working copy.
        EXPECT_TRUE(UnsavedEdits::changed().isEmpty());
    }
}

// Escape in an open pop-up of the form closes the pop-up and nothing else; the editor
// keeps its edits, and only the next Escape is the editor's (which then asks). The
// editor's Escape shortcut used to take the key before the pop-up saw it.
TEST_F(ExportTemplateEditorTest, EscapeInAnOpenPopUpClosesOnlyThePopUp)
{
    // Pickers from different parts of the form: the table's size and kind, the page number and the
    // title. The rule has to hold for each of them and not just for one special case.
    for (const char *pickerName : {"table.fontSize", "table.kind", "pageNumber.position", "title.alignment"}) {
        SCOPED_TRACE(pickerName);
        closes = 0;
        auto editor = open(profile());
        // The name and the margin give the editor something to lose. Without changes an Escape
        // that slipped through would close it without a question, and the draft checks would prove
        // nothing.
        type(control<QLineEdit>(editor.get(), QStringLiteral("templateName")), QStringLiteral("季度报告"));
        control<QDoubleSpinBox>(editor.get(), QStringLiteral("margin.top"))->setValue(3.5);
        auto *picker = control<QComboBox>(editor.get(), QString::fromLatin1(pickerName));
        picker->setFocus();
        picker->showPopup();
        // The list has to be on screen before the key is sent, or the key would not meet an open
        // pop-up.
        ASSERT_TRUE(waitUntil([&] { return picker->view()->isVisible(); }));
        // Where the desktop sends the key: the open list.
        QTest::keyClick(picker->view(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !picker->view()->isVisible(); }));
        EXPECT_EQ(closes, 0);
        // No question means that the key did not reach the editor, which has changes and would
        // have asked.
        EXPECT_EQ(editor->closeQuestion(), nullptr);
        EXPECT_EQ(editor->draft().name, QStringLiteral("季度报告"));
        EXPECT_DOUBLE_EQ(editor->draft().style.margins.top, 3.5);
        // The next Escape is the editor's: with changes, it asks.
        QTest::keyClick(picker, Qt::Key_Escape);
        ASSERT_NE(editor->closeQuestion(), nullptr);
        EXPECT_EQ(closes, 0);
        // Dropping the changes ends this round with a closed editor, so the next picker starts
        // with no question left open.
        control<QAbstractButton>(editor->closeQuestion(), QStringLiteral("discardChanges"))->click();
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(ExportTemplateEditorTest, ControlsWriteTheirFieldsIntoTheWorkingCopy)
{
    auto editor = open(profile());
    // A stored value shown rounded stays as stored until it is changed.
    auto *left = control<QDoubleSpinBox>(editor.get(), QStringLiteral("margin.left"));
    EXPECT_EQ(left->text(), shown(3.2));
    // The box already shows 3.2, so this is no change for it and the stored margin is not
    // overwritten by its rounded form. Going to 3.5 is a real change and is written.
    left->setValue(3.2);
    EXPECT_DOUBLE_EQ(editor->draft().style.margins.left, ExportTemplateStyle::standard().margins.left);
    left->setValue(3.5);
    EXPECT_DOUBLE_EQ(editor->draft().style.margins.left, 3.5);
    // Index 0 is the smallest size in the list, 9 pt; the draft holds the number and not the
    // index.
    choose(control<QComboBox>(editor.get(), QStringLiteral("heading1.size")), 0);
    EXPECT_EQ(editor->draft().style.headings[0].size, 9);
    choose(control<QComboBox>(editor.get(), QStringLiteral("title.alignment")), 2);
    EXPECT_EQ(editor->draft().style.title.alignment, TemplateAlignment::right);
    // Control names count headings from 1 and the array from 0, so `heading2` writes
    // `headings[1]`. Bold is on in the standard style, which is why one click clears it.
    control<QCheckBox>(editor.get(), QStringLiteral("heading2.bold"))->click();
    EXPECT_FALSE(editor->draft().style.headings[1].bold);
    control<QDoubleSpinBox>(editor.get(), QStringLiteral("heading3.before"))->setValue(12);
    EXPECT_DOUBLE_EQ(editor->draft().style.headings[2].beforeSpacing, 12);
    // The two heading panels write different fields of one style, never a stale copy.
    EXPECT_EQ(editor->draft().style.headings[0].size, 9);
    control<QDoubleSpinBox>(editor.get(), QStringLiteral("body.lineSpacing"))->setValue(2.0);
    EXPECT_DOUBLE_EQ(editor->draft().style.body.lineSpacing, 2.0);
    control<QCheckBox>(editor.get(), QStringLiteral("body.orderedPeriod"))->click();
    EXPECT_TRUE(editor->draft().style.body.orderedListUsesPeriod);
    // Angle brackets and the ampersand stay in the draft exactly as typed; the working copy holds
    // plain text and no markup.
    type(control<QLineEdit>(editor.get(), QStringLiteral("header.text")), QStringLiteral("季度 <报告> & 总结"));
    EXPECT_EQ(editor->draft().style.headerFooter.headerText, QStringLiteral("季度 <报告> & 总结"));
    choose(control<QComboBox>(editor.get(), QStringLiteral("pageNumber.position")), 3);
    EXPECT_EQ(editor->draft().style.headerFooter.pageNumber, TemplateHeaderFooter::PageNumber::right);
    // QDoubleSpinBox cuts a value to its range, so 30 arrives in the draft as the maximum of 24
    // and is not rejected.
    control<QDoubleSpinBox>(editor.get(), QStringLiteral("pageNumber.size"))->setValue(30); // beyond its range
    EXPECT_EQ(editor->draft().style.headerFooter.pageNumberSize, 24);

    // The table's size: "follow the body" is no size.
    auto *size = control<QComboBox>(editor.get(), QStringLiteral("table.fontSize"));
    // The extra entry at the front shifts the sizes by one: index 1 is 9 pt and index 5, chosen
    // below, is 14 pt.
    EXPECT_EQ(entries(size), (QStringList{"跟随正文", "9 pt", "10 pt", "11 pt", "12 pt", "14 pt", "16 pt"}));
    EXPECT_EQ(size->currentIndex(), 0);
    choose(size, 5);
    EXPECT_EQ(editor->draft().style.table.fontSize, 14);
    choose(size, 0);
    // Going back to index 0 empties the optional size instead of storing 0 or the body's present
    // size, so the table goes on following the body.
    EXPECT_FALSE(editor->draft().style.table.fontSize);
    control<QCheckBox>(editor.get(), QStringLiteral("table.borders"))->click();
    EXPECT_FALSE(editor->draft().style.tableBorders);

    // Steppers stop at the ends of their ranges.
    auto *lineSpacing = control<QDoubleSpinBox>(editor.get(), QStringLiteral("title.lineSpacing"));
    EXPECT_EQ(lineSpacing->minimum(), 0.5);
    EXPECT_EQ(lineSpacing->maximum(), 3);
    auto *margin = control<QDoubleSpinBox>(editor.get(), QStringLiteral("margin.top"));
    EXPECT_EQ(margin->maximum(), 8);
    EXPECT_DOUBLE_EQ(margin->singleStep(), 0.1);
    margin->setValue(8);
    // At the top of the range a step of 0.1 neither goes past 8 nor wraps round to the minimum.
    margin->stepUp();
    EXPECT_DOUBLE_EQ(editor->draft().style.margins.top, 8);
    EXPECT_EQ(control<QDoubleSpinBox>(editor.get(), QStringLiteral("table.cellPadding"))->maximum(), 32);
    EXPECT_EQ(control<QDoubleSpinBox>(editor.get(), QStringLiteral("table.afterSpacing"))->singleStep(), 0.5);

    // Switching the background between kinds keeps the colour and the picture.
    ExportTemplateFile withPicture = profile();
    // Starts with a colour and a picture both set, so a switch of kind that dropped either part
    // would have something to drop.
    withPicture.style.background = PageBackground(PageBackground::Kind::image, QStringLiteral("FFEEDD"),
                                                  png(4, 4), QStringLiteral("paper.png"));
    auto second = open(withPicture);
    EXPECT_EQ(control<QLabel>(second.get(), QStringLiteral("backgroundPictureName"))->text(), QStringLiteral("paper.png"));
    control<QAbstractButton>(second.get(), QStringLiteral("backgroundKind.solid"))->click();
    second->save(false);
    ASSERT_FALSE(saves.isEmpty());
    // Only the kind has changed. The picture's name and bytes are still in the saved file, so
    // going back to the picture needs no new choice.
    EXPECT_EQ(saves.last().file.style.background.kind, PageBackground::Kind::solid);
    EXPECT_EQ(saves.last().file.style.background.imageName, QStringLiteral("paper.png"));
    EXPECT_EQ(saves.last().file.style.background.imageData, png(4, 4));
}

TEST_F(ExportTemplateEditorTest, FontAndSizePopUpsKeepAValueFromOutsideTheirLists)
{
    using Controls = TemplateStyleControls;
    ExportTemplateFile imported = profile();
    imported.style.headings[0].chineseFont = QStringLiteral("Noto Serif CJK SC");
    imported.style.headings[0].size = 15;
    imported.style.body.size = 12;
    // An empty font name is a value of its own in the table's settings, meaning that the table
    // uses the body's font.
    imported.style.table.westernFont.clear();
    auto editor = open(imported);
    auto *font = control<QComboBox>(editor.get(), QStringLiteral("heading1.chineseFont"));
    // A font from outside the list is put in front of the seven known ones, so index 0 is the
    // stored name and 黑体 moves to index 2.
    EXPECT_EQ(entries(font), (QStringList{"Noto Serif CJK SC", "苹方", "黑体", "楷体", "仿宋", "宋体", "Arial", "Times New Roman"}));
    EXPECT_EQ(font->currentIndex(), 0);
    choose(font, 2);
    // The list shows 黑体 while the draft stores the font's family name, Heiti SC; the shown text
    // must never end up in the template.
    EXPECT_EQ(editor->draft().style.headings[0].chineseFont, QStringLiteral("Heiti SC"));
    EXPECT_EQ(font->count(), 7); // the outside name is gone
    EXPECT_EQ(font->currentText(), QStringLiteral("黑体"));

    auto *size = control<QComboBox>(editor.get(), QStringLiteral("heading1.size"));
    // An outside size is sorted in rather than put in front: 15 lands at index 5, between 14 and
    // 16.
    EXPECT_EQ(size->itemText(5), QStringLiteral("15 pt"));
    EXPECT_EQ(size->itemText(4), QStringLiteral("14 pt"));
    EXPECT_EQ(size->itemText(6), QStringLiteral("16 pt"));
    EXPECT_EQ(size->currentText(), QStringLiteral("15 pt"));
    // The body's 12 pt is already in the list, so nothing is added and the count stays at the
    // twelve usual sizes.
    EXPECT_EQ(control<QComboBox>(editor.get(), QStringLiteral("body.size"))->count(), 12);

    // The editor's own pickers follow the body with the empty name.
    auto *tableFont = control<QComboBox>(editor.get(), QStringLiteral("table.westernFont"));
    EXPECT_EQ(tableFont->itemText(1), QStringLiteral("跟随正文"));
    EXPECT_EQ(tableFont->currentIndex(), 1);
    // For a text style the empty name adds no entry, leaving the seven fonts without a blank one
    // in front.
    EXPECT_EQ(Controls::fontEntries(QString(), Controls::FontList::textStyle).size(), 7);
    // 14 stands at index 4 in the plain list, so 13 takes that place and pushes it on; the 12 in
    // the next line is already there and must not appear twice.
    EXPECT_EQ(Controls::sizeEntries(13, Controls::textSizes()).indexOf(13), 4);
    EXPECT_EQ(Controls::sizeEntries(12, Controls::textSizes()).count(12), 1);
}

TEST_F(ExportTemplateEditorTest, ColourTextIsTakenOnlyAsSixHexDigitsAndASaveWithABadOneIsRefused)
{
    auto editor = open(profile());
    auto *colour = control<QLineEdit>(editor.get(), QStringLiteral("body.colour"));
    EXPECT_EQ(colour->text(), ExportTemplateStyle::standard().body.colorHex);
    type(colour, QStringLiteral("#1f6feb"));
    // The draft takes the colour during typing, without the leading # and in upper case. The field
    // itself is left alone until Return, so the text does not change under the cursor.
    EXPECT_EQ(editor->draft().style.body.colorHex, QStringLiteral("1F6FEB"));
    QTest::keyClick(colour, Qt::Key_Return);
    EXPECT_EQ(colour->text(), QStringLiteral("1F6FEB")); // shown as stored

    // What normalising would have turned into a colour is no colour here.
    for (const QString &bad : {QStringLiteral("12 34 56"), QStringLiteral("FFF"), QStringLiteral("\"/><x"),
                               QStringLiteral("1F6FEB7")}) {
        type(colour, bad);
        EXPECT_EQ(editor->draft().style.body.colorHex, QStringLiteral("1F6FEB")) << bad.toStdString();
        EXPECT_FALSE(TemplateStyleControls::holdsValidColour(colour));
        EXPECT_FALSE(colour->toolTip().isEmpty());
    }
    // The draft still holds a valid 1F6FEB, so the refusal has to come from the field's text.
    // Checking the draft alone would save a colour other than the one on screen.
    EXPECT_FALSE(editor->save(false));
    EXPECT_TRUE(saves.isEmpty());
    // The message quotes 1F6FEB7, the last of the bad texts, because that is what the field still
    // shows.
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("颜色“1F6FEB7”无效：请输入六位十六进制数字，如 1F6FEB。"));
    type(colour, QStringLiteral("a1b2c3"));
    EXPECT_TRUE(editor->save(false));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves[0].file.style.body.colorHex, QStringLiteral("A1B2C3"));

    // A heading's colour well writes six upper-case digits.
    auto second = open(profile());
    auto *well = control<HexColorWell>(second.get(), QStringLiteral("heading1.colour"));
    EXPECT_EQ(well->toolTip(), ExportTemplateStyle::standard().headings[0].colorHex);
    well->click();
    // The dialog is open but the click has returned, so the test can set a colour and accept it as
    // a user would.
    ASSERT_NE(well->dialog(), nullptr);
    well->dialog()->setCurrentColor(QColor(0x12, 0xab, 0xef));
    well->dialog()->accept();
    EXPECT_EQ(second->draft().style.headings[0].colorHex, QStringLiteral("12ABEF"));
    EXPECT_EQ(well->toolTip(), QStringLiteral("12ABEF"));
    // Text that is no colour gives black, so a caller always has a valid QColor to paint with.
    EXPECT_EQ(HexColorWell::colour(QStringLiteral("not a colour")), QColor(Qt::black));
}

TEST_F(ExportTemplateEditorTest, AWordFileReplacesTheWholeStyleOffTheMainThreadAndKeepsNameAndSwitch)
{
    ExportTemplateFile stored = profile(QStringLiteral("我的模板"));
    // The old header and picture are there to be replaced: the import starts from the standard
    // style, and any leftover of this one would show up in the comparisons below.
    stored.style.headerFooter.headerText = QStringLiteral("旧页眉");
    stored.style.background = PageBackground(PageBackground::Kind::image, QStringLiteral("FFFFFF"), png(2, 2),
                                             QStringLiteral("old.png"));
    auto editor = open(stored);
    // Moved before the import, so that the end of the test can tell whether the switch survived
    // it.
    control<QAbstractButton>(editor.get(), QStringLiteral("makeDefaultSwitch"))->click();

    // A file that is no Word package: the message, and the copy as it was.
    chooser.answerOpens(write(QStringLiteral("broken.docx"), "not a zip"));
    control<QAbstractButton>(editor.get(), QStringLiteral("importWordButton"))->click();
    // `isReading` is false before the read starts as well as after it ends, so the wait also asks
    // for a recorded request and a message.
    ASSERT_TRUE(waitUntil([&] { return !chooser.openRequests().isEmpty() && !editor->isReading()
                                    && !editor->errorMessage().isEmpty(); }));
    EXPECT_EQ(chooser.openRequests().first().extensions, QStringList{QStringLiteral("docx")});
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("Word 文档缺少可读取的 word/styles.xml"));
    // Equal although the default switch was moved: the switch is kept beside the draft and not in
    // it.
    EXPECT_EQ(editor->draft(), stored);

    // The read is started and the form stays usable until it is done.
    editor->importWordFile(wordFile(QStringLiteral("公司模板.docx")));
    // Looked at right after the call: the read has begun, and the copy still has its old style.
    EXPECT_TRUE(editor->isReading());
    EXPECT_EQ(editor->draft().style, stored.style);
    ASSERT_TRUE(waitUntil([&] { return !editor->isReading(); }));
    const ExportTemplateStyle &imported = editor->draft().style;
    EXPECT_EQ(imported.headings[0].size, 20);
    EXPECT_EQ(imported.headings[0].colorHex, QStringLiteral("AA0011"));
    EXPECT_EQ(imported.body.westernFont, QStringLiteral("Georgia"));
    // The tolerance is needed because the file's units do not divide evenly into centimetres: 851
    // / 567 is 1.501, not 1.5.
    EXPECT_NEAR(imported.margins.top, 2.0, 0.01);
    EXPECT_NEAR(imported.margins.left, 1.5, 0.01);
    // Everything else is the standard template's: header, picture and all.
    EXPECT_EQ(imported.headerFooter, ExportTemplateStyle::standard().headerFooter);
    EXPECT_EQ(imported.background, ExportTemplateStyle::standard().background);
    // Only the file's name is kept as the source, without the folder it was read from.
    EXPECT_EQ(editor->draft().sourceDocument, QStringLiteral("公司模板.docx"));
    EXPECT_EQ(editor->draft().name, QStringLiteral("我的模板"));
    EXPECT_EQ(editor->draft().id, stored.id);
    EXPECT_TRUE(editor->makeDefault());
    // The failure no longer stands once a file has been read.
    EXPECT_EQ(editor->errorMessage(), QString());
    EXPECT_TRUE(control<QLabel>(editor.get(), QStringLiteral("editorError"))->isHidden());

    // The form shows the file's values.
    EXPECT_EQ(control<QComboBox>(editor.get(), QStringLiteral("heading1.size"))->currentText(), QStringLiteral("20 pt"));
    EXPECT_EQ(control<HexColorWell>(editor.get(), QStringLiteral("heading1.colour"))->hex(), QStringLiteral("AA0011"));
    EXPECT_EQ(control<QComboBox>(editor.get(), QStringLiteral("body.westernFont"))->currentText(), QStringLiteral("Georgia"));
    // 13 is not one of the usual sizes, so the picker has to add it in order to show the imported
    // value.
    EXPECT_EQ(control<QComboBox>(editor.get(), QStringLiteral("body.size"))->currentText(), QStringLiteral("13 pt"));
    EXPECT_EQ(control<QLineEdit>(editor.get(), QStringLiteral("body.colour"))->text(), QStringLiteral("112233"));
    EXPECT_EQ(control<QDoubleSpinBox>(editor.get(), QStringLiteral("body.after"))->text(), shown(12.0));
    EXPECT_EQ(control<QDoubleSpinBox>(editor.get(), QStringLiteral("body.lineSpacing"))->text(), shown(1.5));
    EXPECT_EQ(control<QDoubleSpinBox>(editor.get(), QStringLiteral("margin.bottom"))->text(), shown(3.0));
    // 1418 / 567 is about 2.501, which the stepper shows with one decimal as 2.5.
    EXPECT_EQ(control<QDoubleSpinBox>(editor.get(), QStringLiteral("margin.right"))->text(), shown(2.5));
    EXPECT_EQ(control<QLineEdit>(editor.get(), QStringLiteral("templateName"))->text(), QStringLiteral("我的模板"));
}

// A refused file is said in the interface language, in the program's own words (an
// entity-laden part was refused with the XML reader's English inside the Chinese), and a
// later good file clears it in either language.
TEST_F(ExportTemplateEditorTest, AWordFileRefusalIsSaidInTheInterfaceLanguageUntilAGoodFileIsRead)
{
    // The refusal is for the declaration as such. The reader does not have to expand the nested
    // entities to find out how long the name would become.
    const QByteArray entities = "<?xml version=\"1.0\"?><!DOCTYPE w:styles [<!ENTITY a \"aaaaaaaaaa\">"
                                "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                "<w:styles><w:style w:styleId=\"Normal\"><w:name w:val=\"&b;&b;&b;&b;\"/>"
                                "</w:style></w:styles>";
    const QString laughs = write(QStringLiteral("laughs.docx"),
                                 StoredZIP::archive({{QStringLiteral("word/styles.xml"), entities},
                                                     {QStringLiteral("word/document.xml"), "<w:document/>"}}));
    const QString broken = write(QStringLiteral("cut.docx"),
                                 StoredZIP::archive({{QStringLiteral("word/styles.xml"), "<w:styles>"},
                                                     {QStringLiteral("word/document.xml"), "<w:document/>"}}));
    const QString good = wordFile(QStringLiteral("good.docx"));
    // `declared` is the message expected for the file with entities and `cut` the one for the
    // unfinished XML, both in the given language.
    struct Case {
        QString language, declared, cut;
    };
    const Case cases[] = {
        {Localization::sourceLanguage,
         QStringLiteral("Word 文档中的 word/styles.xml 含有文档类型或实体声明，为安全起见没有读取。"),
         QStringLiteral("Word 文档中的 word/styles.xml 不是有效的 XML（第 1 行），无法读取。")},
        {QStringLiteral("en"),
         QStringLiteral("word/styles.xml in the Word document declares a document type or entities; it was not read, "
                        "for safety."),
         QStringLiteral("word/styles.xml in the Word document is not valid XML (line 1) and could not be read.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // Installed before the editor is made, so its texts and messages are in this language from
        // the start.
        Localization::install(c.language);
        auto editor = open(profile());
        auto *line = control<QLabel>(editor.get(), QStringLiteral("editorError"));
        // Starts a read, waits for its end and returns the message it leaves; an empty string
        // means that the file was taken.
        const auto read = [&](const QString &path) {
            editor->importWordFile(path);
            EXPECT_TRUE(waitUntil([&] { return !editor->isReading(); }));
            return editor->errorMessage();
        };
        EXPECT_EQ(read(laughs), c.declared);
        EXPECT_EQ(line->text(), c.declared);
        EXPECT_FALSE(line->isHidden());
        // A refused file leaves the style untouched, not half replaced.
        EXPECT_EQ(editor->draft().style, ExportTemplateStyle::standard());
        EXPECT_EQ(read(broken), c.cut);
        // The good file has to come last: the message standing from the two refusals is what it
        // must clear, and the label is hidden again along with it.
        EXPECT_EQ(read(good), QString());
        EXPECT_TRUE(line->isHidden());
        EXPECT_EQ(editor->draft().sourceDocument, QStringLiteral("good.docx"));
    }
}

TEST_F(ExportTemplateEditorTest, ABackgroundPictureIsCheckedAndCappedBeforeItIsTaken)
{
    ExportTemplateFile stored = profile();
    // The kind alone is set, with no picture data, which is the state in which the form says that
    // no picture has been chosen.
    stored.style.background.kind = PageBackground::Kind::image;
    auto editor = open(stored);
    EXPECT_EQ(control<QLabel>(editor.get(), QStringLiteral("backgroundPictureName"))->text(), QStringLiteral("未选择图片"));

    // Text under a picture's name, a PNG cut after 60 bytes, and a file over the size limit. The
    // last begins with a complete picture followed by as many zero bytes as the limit allows, so
    // its size alone is what rules it out.
    const struct {
        QString file;
        QByteArray bytes;
        QString error;
    } refused[] = {
        {QStringLiteral("notes.png"), "just text, named as a picture",
         QStringLiteral("notes.png 不是可用的图片：请选择 PNG、JPEG、GIF 或 WebP 图片。")},
        {QStringLiteral("cut.png"), png(64, 64).left(60), QStringLiteral("cut.png 不是可用的图片：请选择 PNG、JPEG、GIF 或 WebP 图片。")},
        {QStringLiteral("huge.png"), png(8, 8) + QByteArray(BackgroundPicture::maximumBytes, '\0'),
         QStringLiteral("背景图片不能超过 8 MB，请选择较小的图片。")},
    };
    // One editor takes all the files in turn, so each message must replace the one before it.
    for (const auto &r : refused) {
        editor->takePicture(write(r.file, r.bytes));
        ASSERT_TRUE(waitUntil([&] { return !editor->isReading(); }));
        EXPECT_EQ(editor->errorMessage(), r.error);
        EXPECT_FALSE(editor->draft().style.background.imageData) << r.file.toStdString();
    }
    // A folder may carry a picture's name too. It gets the same answer as a file that is no
    // picture, while a path that does not exist is reported with the reason the read failed.
    QDir(dir.path()).mkdir(QStringLiteral("folder.png"));
    editor->takePicture(dir.filePath(QStringLiteral("folder.png")));
    ASSERT_TRUE(waitUntil([&] { return !editor->isReading(); }));
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("folder.png 不是可用的图片：请选择 PNG、JPEG、GIF 或 WebP 图片。"));
    editor->takePicture(dir.filePath(QStringLiteral("absent.png")));
    ASSERT_TRUE(waitUntil([&] { return !editor->isReading(); }));
    EXPECT_EQ(editor->errorMessage(), QStringLiteral("无法读取图片 absent.png：文件或文件夹不存在"));

    chooser.answerOpens(write(QStringLiteral("paper.png"), png(40, 30)));
    control<QAbstractButton>(editor.get(), QStringLiteral("chooseBackgroundButton"))->click();
    // Waits for the data itself, since `isReading` can still be false just after the click and
    // would end the wait too early.
    ASSERT_TRUE(waitUntil([&] { return editor->draft().style.background.imageData.has_value(); }));
    EXPECT_EQ(*editor->draft().style.background.imageData, png(40, 30)); // the file's bytes, unchanged
    EXPECT_EQ(editor->draft().style.background.imageName, QStringLiteral("paper.png"));
    // The refusals before no longer stand.
    EXPECT_EQ(editor->errorMessage(), QString());
    // The label is looked up again on each try and may be null in between, so the wait also holds
    // if the form puts a new label in place of the old one.
    EXPECT_TRUE(waitUntil([&] {
        auto *name = editor->findChild<QLabel *>(QStringLiteral("backgroundPictureName"));
        return name && name->text() == QStringLiteral("paper.png");
    }));
}

} // namespace
