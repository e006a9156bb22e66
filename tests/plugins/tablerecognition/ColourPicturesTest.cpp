// Colour emoji written before a cell's words, as Markdown tables in dark pages hold them: a
// picture, no text of the cell, where coloured words and a picture alone stay.
#include "ColourPictures.h"
#include "LocalTableRecognizer.h"
#include "TableImages.h"

#include <gtest/gtest.h>

namespace {

QList<QStringList> sheetRows(const RecognizedTable &table)
{
    const TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
    EXPECT_TRUE(sheet.ok());
    return sheet.ok() ? sheet.value().rows : QList<QStringList>();
}

// A dark page's table, every cell framed, light grey words; `texts` as written.
TableDrawing darkTable(const QList<QStringList> &texts)
{
    TableDrawing d = TableDrawing::plain(texts);
    d.family = QStringLiteral("DejaVu Sans");
    d.pixelSize = 15;
    d.paddingX = 13;
    d.paddingY = 7;
    d.paper = QColor(0x0d, 0x11, 0x17);
    d.ink = QColor(0xe6, 0xed, 0xf3);
    d.line = QColor(0x3d, 0x44, 0x4d);
    d.boldHeader = true;
    return d;
}

// Whether `text` is an emoji, a space and words.
bool emojiBefore(const QString &text)
{
    const QList<uint> letters = text.toUcs4();
    return text.contains(u' ') && !letters.isEmpty() && QChar::category(letters.front()) == QChar::Symbol_Other;
}

// The words without the emoji and the space after it.
QList<QStringList> withoutEmoji(const QList<QStringList> &texts)
{
    QList<QStringList> out = texts;
    for (QStringList &row : out) {
        for (QString &text : row) {
            if (emojiBefore(text))
                text = text.mid(text.indexOf(u' ') + 1);
        }
    }
    return out;
}

const QList<QStringList> changes = {
    {QStringLiteral("Change"), QStringLiteral("Owner"), QStringLiteral("Status")},
    {QStringLiteral("🐛 Fix the crash"), QStringLiteral("Lina"), QStringLiteral("✅ Done")},
    {QStringLiteral("✨ Add dark theme"), QStringLiteral("Marco"), QStringLiteral("Open")},
    {QStringLiteral("Update the lock file"), QStringLiteral("Kenji"), QStringLiteral("⛔ Blocked")},
    {QStringLiteral("🔒 Rotate the keys"), QStringLiteral("Anna"), QStringLiteral("✅")},
    {QStringLiteral("🚀 Release the\nnew build"), QStringLiteral("Chen"), QStringLiteral("Open")},
};

// Every cell of `picture`'s tables keeps its box and its ink.
void expectLeftAsDrawn(const QImage &picture)
{
    const LocalTableRecognizer::Prepared prepared = LocalTableRecognizer::prepared(picture);
    LocalTableRecognizer::Layout layout = LocalTableRecognizer::readableLayout(prepared.letters);
    ASSERT_FALSE(layout.grids.empty());
    for (TableGrid &grid : layout.grids) {
        const std::vector<TableGrid::Cell> before = grid.cells;
        const cv::Mat ink = layout.textInk.clone();
        ColourPictures::leaveOutBeforeText(grid, layout.textInk, prepared.chroma, layout.textHeight);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(grid.cells[i].box, before[i].box) << i;
        EXPECT_EQ(cv::countNonZero(ink != layout.textInk), 0);
    }
}

} // namespace

TEST(ColourPictures, NarrowsACellToTheWordsAfterAnEmoji)
{
    for (const qreal scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    TableDrawing d = darkTable(changes);
    d.scale = scale;
    const QImage picture = d.draw();
    const LocalTableRecognizer::Prepared prepared = LocalTableRecognizer::prepared(picture);
    LocalTableRecognizer::Layout layout = LocalTableRecognizer::readableLayout(prepared.letters);
    ASSERT_EQ(layout.grids.size(), 1u);
    TableGrid grid = layout.grids.front();
    ASSERT_EQ(grid.rowCount, 6);
    ASSERT_EQ(grid.columnCount, 3);
    const std::vector<TableGrid::Cell> before = grid.cells;
    ColourPictures::leaveOutBeforeText(grid, layout.textInk, prepared.chroma, layout.textHeight);
    ASSERT_EQ(grid.cells.size(), before.size());
    QFont font(d.family);
    font.setPixelSize(d.pixelSize);
    for (size_t i = 0; i < before.size(); ++i) {
        const TableGrid::Cell &cell = grid.cells[i];
        const QString text = changes[cell.rows.lower][cell.columns.lower];
        if (!emojiBefore(text)) {
            // Plain words, and an emoji alone in its cell (a mark as the writer chose it).
            EXPECT_EQ(cell.box, before[i].box) << text.toStdString();
            continue;
        }
        // The words' first letter starts about a space after where the cell now starts.
        const int words = int(scale * (d.geometry().x[cell.columns.lower] + d.paddingX
                                       + QFontMetrics(font).horizontalAdvance(text.left(text.indexOf(u' ') + 1))));
        const cv::Rect emoji(before[i].box.x, before[i].box.y, words - layout.textHeight / 2 - before[i].box.x,
                             before[i].box.height / 2);
        EXPECT_EQ(cv::countNonZero(layout.textInk(emoji)), 0) << text.toStdString();
        if (text.contains(u'\n')) {
            // The next line, set from the cell's edge under the emoji, stays.
            EXPECT_EQ(cell.box, before[i].box) << text.toStdString();
            continue;
        }
        EXPECT_GT(cell.box.x, words - layout.textHeight) << text.toStdString();
        EXPECT_LE(cell.box.x, words) << text.toStdString();
        EXPECT_EQ(cell.box.br().x, before[i].box.br().x) << text.toStdString();
    }
    }

    // A word in a link's colour before grey words is stroked, not filled: it stays, as
    // does every cell of a table all of whose words are coloured.
    TableDrawing links = darkTable({{QStringLiteral("Issue"), QStringLiteral("Note")},
                                    {QStringLiteral("#42 wrong totals"), QStringLiteral("OK 7 days")},
                                    {QStringLiteral("#7 slow start"), QStringLiteral("WIP 2 days")}});
    links.ink = QColor(0x44, 0x93, 0xf8);
    expectLeftAsDrawn(links.draw());
}

// Text drawn for an LCD screen colours every letter's upright edges, reddish on one side
// and bluish on the other: a Chinese first letter so drawn is as coloured as the words
// after it, and stays (a dark xterm's postings at 9 pt, subpixel rendered).
TEST(ColourPictures, LeavesAFirstLetterDrawnForAnLcdScreen)
{
    const QImage picture(QStringLiteral(VASTEL_SOURCE_DIR)
                         + QStringLiteral("/bench/tablesets/kinds/tuning/reading-mono-small-xterm-postings-subpixel-dark-9pt.png"));
    ASSERT_FALSE(picture.isNull());
    expectLeftAsDrawn(picture);
}

TEST(ColourPictures, ReadsTheWordsAfterAnEmojiWithoutIt)
{
    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    QList<QStringList> want = withoutEmoji(changes);
    want[4][2] = QString(); // an emoji alone is a picture, no text
    for (const qreal scale : {1.0, 2.0}) {
        TableDrawing d = darkTable(changes);
        d.scale = scale;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
        ASSERT_TRUE(result.ok()) << scale;
        ASSERT_EQ(result.value().size(), 1) << scale;
        QList<QStringList> read = sheetRows(result.value().first());
        ASSERT_EQ(read.size(), want.size()) << scale;
        // What the readers make of a lone emoji is not this step's: it is left as it was.
        read[4][2] = QString();
        EXPECT_EQ(read, want) << scale;
    }
}
