/*
 * Checks which form a dragged clip takes and what bytes that form carries. ClipDragPayload::make
 * gets the clip, the held keys and the settings, which name the keys for Word and Excel and may
 * offer a lookup for recognised tables; it returns the mime data and reports the chosen form
 * through a pointer. The first test goes through the choice case by case, the second reads the
 * data of the forms, and the third covers a picture whose table is already known.
 */
#include "ShelfTestSupport.h"

#include "shelfcards/ClipDragPayload.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Form = ClipDragPayload::Form;

// A header, the separator line and one row. As cells this is two rows, since the separator is not
// data.
const QString markdownTable = QStringLiteral("| 名称 | 数量 |\n|---|---|\n| apple | 3 |");

// One row of the table below: the clip and the held keys, the keys set for Word and Excel, then
// the expected form and mime formats. The formats are compared as a list, so their order counts as
// well.
struct Case {
    const char *name;
    ClipItem item;
    Qt::KeyboardModifiers held;
    DragModifier word;
    DragModifier excel;
    Form form;
    QStringList formats;
};

// The object that make returns belongs to the caller, so it goes straight into a unique_ptr.
std::unique_ptr<QMimeData> payload(const ClipItem &item, Qt::KeyboardModifiers held, DragModifier word,
                                   DragModifier excel, Form *form)
{
    ClipDragPayload::Settings settings;
    settings.wordModifier = word;
    settings.excelModifier = excel;
    return std::unique_ptr<QMimeData>(ClipDragPayload::make(item, held, settings, form));
}

TEST(ClipDragPayloadTest, TheHeldKeysAndTheClipChooseTheForm)
{
    // The limit counts UTF-8 bytes, not characters: textLimit - 3 letters of one byte and one
    // character of three bytes reach it exactly. With one more letter the text is a byte over, yet
    // still has only textLimit - 1 characters, so a count of characters would wrongly let it pass.
    const QString atLimit = QString(ClipDragPayload::textLimit - 3, u'a') + QStringLiteral("字"); // 3 bytes
    const QStringList rtf = {ClipDragPayload::rtfType, ClipDragPayload::utf8TextType};
    const QStringList table = {ClipDragPayload::htmlType, ClipDragPayload::utf8TextType};
    const QStringList plain = {QStringLiteral("text/plain")};
    const DragModifier option = DragModifier::option;
    const DragModifier shift = DragModifier::shift;
    const DragModifier none = DragModifier::none;
    // Word is tried before Excel, which matters when both have the same key: a table that fits
    // goes as Word, and a text too long for Word still gets the Excel test. That one needs a
    // table, and without it the drag is plain text.
    const Case cases[] = {
        {"no key: plain", textClip(QStringLiteral("# Hi")), Qt::NoModifier, option, shift, Form::plainText, plain},
        {"Alt: Word", textClip(QStringLiteral("# Hi")), Qt::AltModifier, option, shift, Form::word, rtf},
        {"Control and Super do not count", textClip(QStringLiteral("# Hi")), Qt::ControlModifier | Qt::MetaModifier,
         option, shift, Form::plainText, plain},
        {"exactly 2 MiB: Word", textClip(atLimit), Qt::AltModifier, option, shift, Form::word, rtf},
        {"a byte more: plain", textClip(atLimit + u'a'), Qt::AltModifier, option, shift, Form::plainText, plain},
        {"blank with Alt: plain", textClip(QStringLiteral("  \n ")), Qt::AltModifier, option, shift, Form::plainText,
         plain},
        {"Shift with a table: Excel", textClip(markdownTable), Qt::ShiftModifier, option, shift, Form::excel, table},
        {"Shift without a table: plain", textClip(QStringLiteral("one line")), Qt::ShiftModifier, option, shift,
         Form::plainText, plain},
        {"both on Shift: Word", textClip(markdownTable), Qt::ShiftModifier, shift, shift, Form::word, rtf},
        {"both on Shift, too long for Word: Excel test, no table", textClip(atLimit + u'a'), Qt::ShiftModifier,
         shift, shift, Form::plainText, plain},
        {"both none", textClip(markdownTable), Qt::AltModifier | Qt::ShiftModifier, none, none, Form::plainText,
         plain},
        {"image even with Alt", imageClip(), Qt::AltModifier, option, shift, Form::image,
         {QStringLiteral("application/x-qt-image")}},
        {"files: the first only", filesClip({QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.txt")}),
         Qt::ShiftModifier, option, shift, Form::file, {QStringLiteral("text/uri-list")}},
    };
    for (const Case &c : cases) {
        // Starts as a form that only the image row expects, so in the other rows a form that was
        // never written would fail the check.
        Form form = Form::image;
        const auto data = payload(c.item, c.held, c.word, c.excel, &form);
        // Compared as numbers so that a failure prints readable values; the name of the case says
        // which row it was.
        EXPECT_EQ(int(form), int(c.form)) << c.name;
        EXPECT_EQ(data->formats(), c.formats) << c.name;
    }
}

TEST(ClipDragPayloadTest, EachFormCarriesItsBytes)
{
    Form form;
    // Word: RTF of the document; its plain text (not the Markdown) only when asked.
    const auto word = payload(textClip(QStringLiteral("# Title\n\n**bold** text")), Qt::AltModifier,
                              DragModifier::option, DragModifier::shift, &form);
    EXPECT_TRUE(word->data(ClipDragPayload::rtfType).startsWith("{\\rtf1"));
    EXPECT_TRUE(word->data(ClipDragPayload::rtfType).contains("bold"));
    // The marks for heading and bold are gone, while the blank line between the paragraphs stays.
    EXPECT_EQ(word->data(ClipDragPayload::utf8TextType), QByteArray("Title\n\nbold text"));

    const auto excel = payload(textClip(markdownTable), Qt::ShiftModifier, DragModifier::option, DragModifier::shift,
                               &form);
    // Cells are parted by tabs and rows by line breaks, with none after the last row.
    EXPECT_EQ(excel->data(ClipDragPayload::utf8TextType), QStringLiteral("名称\t数量\napple\t3").toUtf8());
    EXPECT_TRUE(excel->data(ClipDragPayload::htmlType).contains("<table"));
    EXPECT_TRUE(excel->data(ClipDragPayload::htmlType).contains(QStringLiteral("名称").toUtf8()));

    const auto files = payload(filesClip({QStringLiteral("/tmp/a b.txt"), QStringLiteral("/tmp/c.txt")}),
                               Qt::NoModifier, DragModifier::option, DragModifier::shift, &form);
    EXPECT_EQ(files->urls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});

    const auto image = payload(imageClip(pngBytes(Qt::blue)), Qt::NoModifier, DragModifier::option,
                               DragModifier::shift, &form);
    const QImage picture = qvariant_cast<QImage>(image->imageData());
    EXPECT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::blue));

    // A picture that does not decode falls through to the clip's files, then its text.
    ClipItem broken = imageClip(QByteArray("not a picture"));
    // This clip has no files to fall back on, so the choice goes on to its text.
    broken.text = QStringLiteral("caption");
    const auto fallback = payload(broken, Qt::NoModifier, DragModifier::option, DragModifier::shift, &form);
    EXPECT_EQ(int(form), int(Form::plainText));
    EXPECT_EQ(fallback->text(), QStringLiteral("caption"));
}

TEST(ClipDragPayloadTest, APictureWhoseTableWasRecognisedDragsAsThatTableWithTheExcelKey)
{
    const ClipItem known = imageClip(pngBytes(Qt::green));
    const ClipItem unknown = imageClip(pngBytes(Qt::blue));
    // A cell is its text, then its first and last row, then its first and last column, both ends
    // included. The first cell covers rows 0 to 1 of column 0, the second covers columns 1 to 2 of
    // row 0, and Q1 and Q2 sit below the second.
    const RecognizedTable table{{{QStringLiteral("地区"), {0, 1}, {0, 0}}, {QStringLiteral("销售"), {0, 0}, {1, 2}},
                                 {QStringLiteral("Q1"), {1, 1}, {1, 1}}, {QStringLiteral("Q2"), {1, 1}, {2, 2}}},
                                {},
                                {},
                                {},
                                0};
    ClipDragPayload::Settings settings;
    int asked = 0;
    // An empty optional means that no recognition is known for this clip. The counter shows when
    // the lookup is used at all.
    settings.recognizedTables = [&](const ClipItem &item) -> std::optional<QList<RecognizedTable>> {
        ++asked;
        if (item.id == known.id)
            return QList<RecognizedTable>{table};
        return std::nullopt;
    };
    Form form = Form::plainText;
    const std::unique_ptr<QMimeData> dropped(ClipDragPayload::make(known, Qt::ShiftModifier, settings, &form));
    EXPECT_EQ(int(form), int(Form::excel));
    // A merged cell gives its text only at its top left place and leaves the others blank. So the
    // first row ends in an empty cell after its second text, and the second row begins with one.
    EXPECT_EQ(dropped->data(ClipDragPayload::utf8TextType), QStringLiteral("地区\t销售\t\n\tQ1\tQ2").toUtf8());
    EXPECT_TRUE(dropped->data(ClipDragPayload::htmlType).contains(QStringLiteral("销售").toUtf8()));
    // Without the key, or not recognised yet (a drag never waits for a recognition): the picture.
    const std::unique_ptr<QMimeData> plain(ClipDragPayload::make(known, Qt::NoModifier, settings, &form));
    EXPECT_EQ(int(form), int(Form::image));
    const std::unique_ptr<QMimeData> fresh(ClipDragPayload::make(unknown, Qt::ShiftModifier, settings, &form));
    EXPECT_EQ(int(form), int(Form::image));
    // Only the two drags with Shift held asked for tables; the one without the key went to the
    // picture without a lookup.
    EXPECT_EQ(asked, 2);
}

} // namespace
