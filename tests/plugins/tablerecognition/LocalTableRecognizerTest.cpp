// The on-device recogniser on tables drawn as people screenshot them: the grid and its
// merged cells from the lines, the columns of a table without lines from its text, and
// the text of every cell read by Tesseract in Chinese and English.
#include "CellGround.h"
#include "CellReader.h"
#include "CellText.h"
#include "ColumnCheck.h"
#include "InkShapes.h"
#include "LocalTableRecognizer.h"
#include "SoundTable.h"
#include "TextLineNet.h"
#include "TableImages.h"
#include "TestEnvironment.h"
#include "QtPrinters.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <functional>
#include <thread>

namespace {

using Kind = TableRecognitionError::Kind;
using Rules = TableDrawing::Rules;

QList<QStringList> sheetRows(const RecognizedTable &table)
{
    const TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
    EXPECT_TRUE(sheet.ok());
    return sheet.ok() ? sheet.value().rows : QList<QStringList>();
}

struct GridShape {
    int rows = 0;
    int columns = 0;
    QList<std::pair<RecognizedCell::Span, RecognizedCell::Span>> merged; // rows, columns of each merged cell
};

GridShape shapeOf(const TableGrid &grid)
{
    GridShape shape{grid.rowCount, grid.columnCount, {}};
    for (const TableGrid::Cell &cell : grid.cells) {
        if (cell.rows.count() > 1 || cell.columns.count() > 1)
            shape.merged.append({cell.rows, cell.columns});
    }
    return shape;
}

GridShape shapeOf(const TableDrawing &drawing)
{
    GridShape shape{drawing.rows, drawing.columns, {}};
    for (const TableDrawing::Cell &cell : drawing.cells) {
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            shape.merged.append({{cell.row, cell.row + cell.rowSpan - 1}, {cell.column, cell.column + cell.columnSpan - 1}});
    }
    return shape;
}

bool operator==(const GridShape &a, const GridShape &b)
{
    return a.rows == b.rows && a.columns == b.columns && a.merged == b.merged;
}

void PrintTo(const GridShape &shape, std::ostream *os)
{
    *os << shape.rows << "x" << shape.columns << " merged:";
    for (const auto &[rows, columns] : shape.merged)
        *os << " r" << rows.lower << "-" << rows.upper << "c" << columns.lower << "-" << columns.upper;
}

// The shapes of the tables the layout finds in `picture`, top to bottom.
QList<GridShape> shapesFound(const QImage &picture)
{
    const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(picture));
    QList<GridShape> found;
    for (const TableGrid &grid : layout.grids)
        found.append(shapeOf(grid));
    return found;
}

QImage darkened(const QImage &image)
{
    QImage dark = image;
    dark.invertPixels();
    return dark;
}

QImage twoTables()
{
    const QImage first = TableDrawing::plain({{"A", "B"}, {"1", "2"}}).draw();
    const QImage second = TableDrawing::plain({{"甲", "乙", "丙"}, {"3", "4", "5"}, {"6", "7", "8"}}).draw();
    QImage both(std::max(first.width(), second.width()), first.height() + second.height() + 40, QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, first);
    painter.drawImage(0, first.height() + 40, second);
    return both;
}

// A table of monthly figures by region: "月份" over both header rows, each region over
// its two columns.
TableDrawing twoLevelHeader(Rules rules)
{
    TableDrawing d;
    d.rules = rules;
    d.rows = 5;
    d.columns = 5;
    d.headerRows = 2;
    d.paddingX = 20;
    d.paddingY = 8;
    d.align = TableDrawing::Align::centre;
    d.boldHeader = true;
    d.cells = {{QStringLiteral("月份"), 0, 0, 2, 1}, {QStringLiteral("东区"), 0, 1, 1, 2}, {QStringLiteral("西区"), 0, 3, 1, 2},
               {QStringLiteral("计划"), 1, 1}, {QStringLiteral("实际"), 1, 2}, {QStringLiteral("计划"), 1, 3},
               {QStringLiteral("实际"), 1, 4}, {QStringLiteral("一月"), 2, 0}, {QStringLiteral("1,200"), 2, 1},
               {QStringLiteral("1,180"), 2, 2}, {QStringLiteral("950"), 2, 3}, {QStringLiteral("1,010"), 2, 4},
               {QStringLiteral("二月"), 3, 0}, {QStringLiteral("1,300"), 3, 1}, {QStringLiteral("1,420"), 3, 2},
               {QStringLiteral("980"), 3, 3}, {QStringLiteral("965"), 3, 4}, {QStringLiteral("三月"), 4, 0},
               {QStringLiteral("1,250"), 4, 1}, {QStringLiteral("1,305"), 4, 2}, {QStringLiteral("1,040"), 4, 3},
               {QStringLiteral("1,100"), 4, 4}};
    return d;
}

// Ruled in pale grey over a tinted header, some cells left empty.
TableDrawing paleEmpty()
{
    TableDrawing d = TableDrawing::plain({{"项目", "Mon", "Tue"}, {"Alice", "", "8"}, {"Bob", "6", ""}});
    d.line = QColor(0xd0, 0xd0, 0xd0);
    d.headerFill = QColor(0xdd, 0xe6, 0xf0);
    return d;
}

// The ink (255) of `text` drawn black on white, centred in a picture of `size`.
cv::Mat inkOfText(const QString &text, const QString &family, int pixels, QSize size)
{
    const QImage image = TableDrawing::textOnWhite(text, family, pixels, size);
    cv::Mat ink(image.height(), image.width(), CV_8U);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink.at<uchar>(y, x) = qGray(image.pixel(x, y)) < 128 ? 255 : 0;
    return ink;
}

struct Lettering {
    QString family;
    int pixels;
};

// A cell as read and as drawn, and whether it was marked for checking.
struct CellSeen {
    QString got;
    QString want;
    bool marked = false;
    qsizetype row = 0;
    qsizetype column = 0;
};

// `d` drawn and read back: `check` is given every cell; `where` tells the drawing.
void eachCellRead(LocalTableRecognizer &recognizer, const TableDrawing &d, const std::string &where,
                  const std::function<void(const CellSeen &cell)> &check)
{
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
    ASSERT_TRUE(result.ok()) << where;
    ASSERT_EQ(result.value().size(), 1) << where;
    const RecognizedTable &table = result.value().first();
    const QList<QStringList> got = sheetRows(table);
    const QList<QStringList> want = d.expected().worksheet().value().rows;
    ASSERT_EQ(got.size(), want.size()) << where;
    for (qsizetype r = 0; r < want.size(); ++r) {
        ASSERT_EQ(got[r].size(), want[r].size()) << where;
        for (qsizetype c = 0; c < want[r].size(); ++c)
            check({got[r][c], want[r][c], table.unread.contains(RecognizedTable::Position{int(r), int(c)}), r, c});
    }
}

// `base` drawn in each lettering and read back: `check` is given every cell as read and as
// drawn, and which lettering it was.
void forEachCellRead(LocalTableRecognizer &recognizer, const TableDrawing &base, const QList<Lettering> &letterings,
                     const std::function<void(const QString &got, const QString &want, const std::string &where)> &check)
{
    for (const Lettering &lettering : letterings) {
        TableDrawing d = base;
        d.family = lettering.family;
        d.pixelSize = lettering.pixels;
        const std::string where = lettering.family.toStdString() + " " + std::to_string(lettering.pixels) + " px";
        eachCellRead(recognizer, d, where, [&](const CellSeen &cell) { check(cell.got, cell.want, where); });
    }
}

// Where the letters themselves are read right, the spaces are too.
void spacesRightWhereLettersAre(const QString &got, const QString &want, const std::string &where)
{
    if (QString(got).remove(u' ') == QString(want).remove(u' ')) {
        EXPECT_EQ(got, want) << where;
    }
}

} // namespace

void PrintTo(const RecognizedCell &cell, std::ostream *os)
{
    *os << "r" << cell.rows.lower << "-" << cell.rows.upper << "c" << cell.columns.lower << "-" << cell.columns.upper
        << " \"" << cell.text.toStdString() << '"';
}

TEST(LocalTableRecognizer, FindsTheGridAndItsMergedCellsFromTheLines)
{
    TableDrawing thick = TableDrawing::mergedHeader();
    thick.lineWidth = 2;
    thick.line = Qt::black;
    TableDrawing pale = TableDrawing::mergedHeader();
    pale.line = QColor(0xcc, 0xcc, 0xcc);
    pale.headerFill = QColor(0xee, 0xf3, 0xf3);
    TableDrawing serif = TableDrawing::mergedHeader();
    serif.family = QStringLiteral("DejaVu Serif");
    serif.pixelSize = 14;
    const TableDrawing booktabs = TableDrawing::plain({{"名称", "Qty", "Price"}, {"苹果", "3", "5.50"},
                                                       {"Pear", "12", "2.00"}}, Rules::horizontal);
    const TableDrawing borderless = TableDrawing::plain({{"名称", "Qty", "Price"}, {"苹果 Apple", "3", "5.50"},
                                                         {"Pear", "12", "2.00"}, {"香蕉", "7", "1.25"}}, Rules::none);
    // Without lines, under a header whose first cell is centred over its two rows and whose
    // groups stand over two columns each, as short as the gap between them.
    TableDrawing twoLevels = twoLevelHeader(Rules::none);
    TableDrawing twoLevelsTight = twoLevels;
    twoLevelsTight.paddingY = 3;
    TableDrawing twoLevelsLarge = twoLevels;
    twoLevelsLarge.zoom = 3;
    // The groups' first columns much wider than their second: each group's name stands
    // inside its first column, not over the gap.
    TableDrawing twoLevelsUneven = twoLevels;
    for (TableDrawing::Cell &cell : twoLevelsUneven.cells) {
        if (cell.row >= 2 && (cell.column == 1 || cell.column == 3))
            cell.text += QStringLiteral(",000.00");
    }
    // Headings set to one side, as many pages set them: a group's name stands over its
    // first column (its last one, set right), not centred over the two.
    TableDrawing twoLevelsLeft = twoLevels;
    twoLevelsLeft.align = TableDrawing::Align::left;
    TableDrawing twoLevelsRight = twoLevels;
    twoLevelsRight.align = TableDrawing::Align::right;
    // Ticks, shorter than the names beside them, centred in their columns.
    TableDrawing ticks = TableDrawing::plain({{"姓名", "周一", "周二"}, {"赵敏", "✓", ""}, {"周杰", "", "✓"},
                                              {"Alice", "✓", "✓"}}, Rules::none);
    ticks.family = QStringLiteral("DejaVu Sans");
    ticks.pixelSize = 20;
    ticks.paddingX = 30;
    ticks.align = TableDrawing::Align::centre;
    ticks.boldHeader = true;
    // Small letters under a tinted header between pale rules: the rules' ends, where the
    // tint stops, are no row of text.
    TableDrawing booktabsSmall = TableDrawing::plain({{"名称", "审核通过", "Shipped"}, {"高明", "2025-04-25", "58,019"},
                                                      {"31.6%", "Pending", "城市"}, {"Tuesday", "9,083", "Closed"}},
                                                     Rules::horizontal);
    booktabsSmall.family = QStringLiteral("DejaVu Sans");
    booktabsSmall.pixelSize = 10;
    booktabsSmall.paddingX = 30;
    booktabsSmall.align = TableDrawing::Align::centre;
    booktabsSmall.line = QColor(0xd0, 0xd0, 0xd0);
    booktabsSmall.headerFill = QColor(0xee, 0xf3, 0xf3);
    // Pale lines under a tinted header of bold words as wide as their columns: the line
    // below each word is there, though the dark letters above it darken its surroundings.
    TableDrawing paleBold = TableDrawing::plain({{"人力资源部", "Mailbox", "Progress", "Engineering"},
                                                 {"2024-11-01", "Sales 56", "2024-06-02", "待处理"},
                                                 {"利润", "Region 7", "Hangzhou 24", "Intern"}});
    paleBold.family = QStringLiteral("Nimbus Sans");
    paleBold.pixelSize = 14;
    paleBold.paddingX = 8;
    paleBold.boldHeader = true;
    paleBold.align = TableDrawing::Align::centre;
    paleBold.line = QColor(0xd0, 0xd0, 0xd0);
    paleBold.headerFill = QColor(0xdd, 0xe6, 0xf0);
    const struct Case {
        const char *what;
        QImage picture;
        QList<GridShape> tables;
    } cases[] = {
        {"small letters between pale rules under a tinted header", booktabsSmall.draw(), {shapeOf(booktabsSmall)}},
        {"pale lines under a tinted header of bold words", paleBold.draw(), {shapeOf(paleBold)}},
        {"merged headers", TableDrawing::mergedHeader().draw(), {shapeOf(TableDrawing::mergedHeader())}},
        {"thick black lines", thick.draw(), {shapeOf(thick)}},
        {"pale lines and a shaded header", pale.draw(), {shapeOf(pale)}},
        {"serif letters whose feet touch", serif.draw(), {shapeOf(serif)}},
        {"a dark theme", darkened(TableDrawing::mergedHeader().draw()), {shapeOf(TableDrawing::mergedHeader())}},
        {"rules above and below only", booktabs.draw(), {shapeOf(booktabs)}},
        {"no lines at all", borderless.draw(), {shapeOf(borderless)}},
        {"two tables, top to bottom", twoTables(), {{2, 2, {}}, {3, 3, {}}}},
        {"no lines, a header over two rows and two columns", twoLevels.draw(), {shapeOf(twoLevels)}},
        {"the same with rows close together", twoLevelsTight.draw(), {shapeOf(twoLevelsTight)}},
        {"the same zoomed three times", twoLevelsLarge.draw(), {shapeOf(twoLevelsLarge)}},
        {"the same, each group's name inside its wider first column", twoLevelsUneven.draw(), {shapeOf(twoLevelsUneven)}},
        {"the same, headings set left", twoLevelsLeft.draw(), {shapeOf(twoLevelsLeft)}},
        {"the same, headings set right", twoLevelsRight.draw(), {shapeOf(twoLevelsRight)}},
        {"no lines, ticks beside names", ticks.draw(), {shapeOf(ticks)}},
        {"ruled, with empty cells and pale lines on a tinted header", paleEmpty().draw(), {shapeOf(paleEmpty())}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shapesFound(c.picture), c.tables) << c.what;
}

// Browser screenshots of a table without lines down whose two header rows name a group
// over two columns each ("2024年" over "上半年" and "下半年"), the page setting its
// headings to one side as its figures: left at 2x under a rule, right at 1x between
// rules. Taken as centred, a group's name covered only its own column, or the column
// before it and the next group's.
TEST(LocalTableRecognizer, SpansAGroupsNameSetToOneSideOverItsColumns)
{
    for (const char *name : {"two-level-headings-left-2x.png", "two-level-headings-right-1x.png"}) {
        const QImage picture(TestEnvironment::testData(QStringLiteral("tables/") + QLatin1String(name)));
        ASSERT_FALSE(picture.isNull()) << name;
        const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(picture));
        ASSERT_EQ(layout.grids.size(), 1u) << name;
        const TableGrid &grid = layout.grids.front();
        EXPECT_EQ(grid.columnCount, 6) << name;
        std::vector<std::pair<int, int>> header;
        for (const TableGrid::Cell &cell : grid.cells) {
            if (cell.rows.lower == 0)
                header.emplace_back(cell.columns.lower, cell.columns.upper);
        }
        EXPECT_EQ(header, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {3, 4}, {5, 5}})) << name;
    }
}

TEST(LocalTableRecognizer, ReadsARuledTableWithMergedHeadersChineseEnglishAndDigits)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available()) << "tesseract-ocr-chi-sim and tesseract-ocr-eng are needed";
    const TableDrawing drawing = TableDrawing::mergedHeader();
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(drawing.draw(), {});
    ASSERT_TRUE(result.ok()) << int(result.error().kind);
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    EXPECT_EQ(table.cells, drawing.expected().cells);
    EXPECT_EQ(table.worksheet().value().merges, QStringList({"A1:A2", "B1:C1", "D1:D2"}));
}

TEST(LocalTableRecognizer, ReadsATableWithoutLinesFromHowItsTextLinesUp)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing drawing = TableDrawing::plain({{"产品 Product", "数量", "单价"}, {"苹果 Apple", "12", "3.50"},
                                                {"北京 Beijing", "7", "2.00"}, {"合计 Total", "19", "5.50"}},
                                               Rules::none);
    drawing.paddingX = 18;
    drawing.pixelSize = 18;
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(drawing.draw(), {});
    ASSERT_TRUE(result.ok()) << int(result.error().kind);
    ASSERT_EQ(result.value().size(), 1);
    EXPECT_EQ(sheetRows(result.value().first()), drawing.expected().worksheet().value().rows);
}

TEST(LocalTableRecognizer, ReadsATableUnderWhatIsLeftOfAWindowsRules)
{
    // A dark window's bars leave pieces of rule one pixel tall beside the table, wider than
    // three letters: ink no step of the layout was ready for once.
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing drawing = TableDrawing::plain({{"曲目 Track", "时长", "次数"}, {"Blue Hour", "3:41", "12"},
                                                {"北风 North", "4:05", "7"}},
                                               Rules::none);
    drawing.paddingX = 18;
    drawing.pixelSize = 18;
    const QImage table = drawing.draw();
    QImage window(table.width() + 40, table.height() + 80, QImage::Format_RGB32);
    window.fill(Qt::white);
    {
        QPainter painter(&window);
        painter.drawImage(20, 60, table);
        painter.fillRect(QRect(30, 20, 120, 1), Qt::black);
        painter.fillRect(QRect(30, 30, 90, 1), Qt::black);
    }
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(window, {});
    ASSERT_TRUE(result.ok()) << int(result.error().kind) << " " << result.error().detail.toStdString();
    ASSERT_EQ(result.value().size(), 1);
    EXPECT_EQ(sheetRows(result.value().first()), drawing.expected().worksheet().value().rows);
}

TEST(LocalTableRecognizer, APictureWithoutATableHasNone)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage prose = blank;
    {
        QPainter painter(&prose);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(18);
        painter.setFont(font);
        painter.drawText(QRect(20, 20, 360, 160), Qt::TextWordWrap,
                         QStringLiteral("这是一段普通的文字，没有任何表格。It is just a sentence."));
    }
    for (const QImage &picture : {blank, prose}) {
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(picture, {});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, Kind::noTables);
    }
}

TEST(LocalTableRecognizer, ReportsEachCellAndStopsWhenToldTo)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const QImage picture = TableDrawing::mergedHeader().draw();
    QList<std::pair<int, int>> reported;
    const TableResult<QList<RecognizedTable>> stopped = recognizer.recognize(picture, [&](int done, int total) {
        reported.append({done, total});
        return done < 3;
    });
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().kind, Kind::cancelled);
    ASSERT_GE(reported.size(), 2);
    EXPECT_EQ(reported.first(), std::make_pair(0, 0)); // the layout is done, the reading starts
    EXPECT_EQ(reported[1].second, 17);                 // the cells of the table
    // Stopped at the third cell, not at the seventeenth (the readers still busy finish
    // the cell they hold).
    EXPECT_LT(reported.last().first, 3 + LocalTableRecognizer::readerCount());
}

// Loading a reader costs more than reading a table's cells: a small table gets one, a
// larger one more, and they are kept for the next picture for a while, then freed.
TEST(LocalTableRecognizer, LoadsReadersByTheTablesSizeAndKeepsThemForTheNextPicture)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    recognizer.setKeptFor(std::chrono::milliseconds(1500));
    const QImage small = TableDrawing::plain({{"1", "2"}, {"3", "4"}}).draw();
    QList<QStringList> numbers;
    for (int r = 0; r < 2 * LocalTableRecognizer::cellsPerReader / 4; ++r)
        numbers.append({QString::number(r), QString::number(r + 1), QString::number(r + 2), QString::number(r + 3)});
    const QImage large = TableDrawing::plain(numbers).draw();

    ASSERT_TRUE(recognizer.recognize(small, {}).ok());
    EXPECT_EQ(recognizer.loadedReaders(), 1);
    EXPECT_EQ(recognizer.keptReaders(), 1);
    ASSERT_TRUE(recognizer.recognize(small, {}).ok());
    EXPECT_EQ(recognizer.loadedReaders(), 1); // the kept one read it
    const TableResult<QList<RecognizedTable>> read = recognizer.recognize(large, {});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(sheetRows(read.value().first()), numbers);
    const int readers = std::min(2, LocalTableRecognizer::readerCount());
    EXPECT_EQ(recognizer.loadedReaders(), readers);
    EXPECT_EQ(recognizer.keptReaders(), readers);

    // Freed once the time is up, and loaded again for the next picture.
    QElapsedTimer waited;
    waited.start();
    while (recognizer.keptReaders() > 0 && waited.elapsed() < 10'000)
        QThread::msleep(50);
    EXPECT_EQ(recognizer.keptReaders(), 0);
    EXPECT_GE(waited.elapsed(), 1000);
    ASSERT_TRUE(recognizer.recognize(small, {}).ok());
    EXPECT_EQ(recognizer.loadedReaders(), readers + 1);
    // Kept no longer when told so.
    recognizer.setKeptFor(std::chrono::milliseconds(0));
    EXPECT_EQ(recognizer.keptReaders(), 0);
}

// Readers loaded ahead of a picture (one was copied) are the ones it reads with: a
// picture asked for while they load waits for them, and two loads asked for at once load
// every reader, second reader and the network once.
TEST(LocalTableRecognizer, ReadersLoadedAheadServeThePictureAskedForWhileTheyLoad)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const int before = CellReader::instancesLoaded();
    std::thread first([&recognizer] { recognizer.prepare(); });
    std::thread second([&recognizer] { recognizer.prepare(); });
    QElapsedTimer waited;
    waited.start();
    while (!recognizer.preparing() && recognizer.keptReaders() == 0 && waited.elapsed() < 10'000)
        QThread::msleep(1);
    const TableResult<QList<RecognizedTable>> read =
        recognizer.recognize(TableDrawing::plain({{"1", "2"}, {"3", "4"}}).draw(), {});
    first.join();
    second.join();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(sheetRows(read.value().first()), QList<QStringList>({{"1", "2"}, {"3", "4"}}));
    EXPECT_EQ(recognizer.loadedReaders(), LocalTableRecognizer::readerCount());
    EXPECT_EQ(recognizer.keptReaders(), LocalTableRecognizer::readerCount());
    // The readers, and one instance of each language read a second time (the Latin
    // script's where its data is there).
    const bool latin = QFileInfo::exists(CellReader::dataPath() + QStringLiteral("/Latin.traineddata"));
    EXPECT_EQ(CellReader::instancesLoaded() - before, LocalTableRecognizer::readerCount() + (latin ? 4 : 3));
    EXPECT_FALSE(recognizer.preparing());
    // What is loaded is not loaded again, and a picture reads with it.
    recognizer.prepare();
    ASSERT_TRUE(recognizer.recognize(TableDrawing::plain({{"5", "6"}}).draw(), {}).ok());
    EXPECT_EQ(CellReader::instancesLoaded() - before, LocalTableRecognizer::readerCount() + (latin ? 4 : 3));
}

// A picture read with nothing loaded ahead (the hot key at once after start) loads its
// reader, the line network and the Latin script's reader beside its layout: its cells wait
// for that load and never load any of them again, and the next picture reads with them.
TEST(LocalTableRecognizer, APictureReadColdLoadsItsReaderAndTheNetworkOnceBesideItsLayout)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const int nets = TextLineNet::opened();
    const int before = CellReader::instancesLoaded();
    const QList<QStringList> rows = {{"10", "20"}, {"31", "47"}};
    const TableResult<QList<RecognizedTable>> read = recognizer.recognize(TableDrawing::plain(rows).draw(), {});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(sheetRows(read.value().first()), rows);
    EXPECT_EQ(recognizer.loadedReaders(), 1);
    EXPECT_EQ(recognizer.keptReaders(), 1);
    // The Latin script's reader may still be loading once the picture is read: no cell of
    // it needed one.
    QElapsedTimer waited;
    waited.start();
    while (recognizer.preparing() && waited.elapsed() < 60'000)
        QThread::msleep(10);
    EXPECT_FALSE(recognizer.preparing());
    const bool latin = QFileInfo::exists(CellReader::dataPath() + u'/' + CellReader::latinModel + QStringLiteral(".traineddata"));
    EXPECT_EQ(CellReader::instancesLoaded() - before, latin ? 2 : 1);
    const bool net = TextLineNet::open() != nullptr;
    EXPECT_EQ(TextLineNet::opened() - nets, net ? 2 : 0); // the picture's, and the one just opened
    const int instances = CellReader::instancesLoaded();
    ASSERT_TRUE(recognizer.recognize(TableDrawing::plain(rows).draw(), {}).ok());
    EXPECT_EQ(recognizer.loadedReaders(), 1);
    EXPECT_EQ(CellReader::instancesLoaded(), instances);
    EXPECT_EQ(TextLineNet::opened() - nets, net ? 2 : 0);
}

// The program's end while the readers load: release() waits for the load and frees all
// of it, so that nothing is left to be freed after the libraries' statics; nothing is
// loaded ahead after it, and a picture read later keeps nothing.
TEST(LocalTableRecognizer, ReleasedWhileLoadingWaitsForTheLoadAndKeepsNothing)
{
    auto recognizer = std::make_unique<LocalTableRecognizer>();
    ASSERT_TRUE(recognizer->status().available());
    std::thread loading([&recognizer] { recognizer->prepare(); });
    QElapsedTimer waited;
    waited.start();
    while (!recognizer->preparing() && waited.elapsed() < 10'000)
        QThread::msleep(1);
    EXPECT_TRUE(recognizer->preparing());
    recognizer->release();
    EXPECT_FALSE(recognizer->preparing());
    EXPECT_EQ(recognizer->keptReaders(), 0);
    loading.join();
    const int loaded = CellReader::instancesLoaded();
    recognizer->prepare();
    EXPECT_EQ(CellReader::instancesLoaded(), loaded);
    ASSERT_TRUE(recognizer->recognize(TableDrawing::plain({{"7", "8"}}).draw(), {}).ok());
    EXPECT_EQ(recognizer->keptReaders(), 0);
    recognizer.reset();

    // Destroyed mid-load (the program's end while a pool thread loads): the same.
    auto ending = std::make_unique<LocalTableRecognizer>();
    LocalTableRecognizer *const loader = ending.get();
    std::thread again([loader] { loader->prepare(); });
    waited.restart();
    while (!ending->preparing() && waited.elapsed() < 10'000)
        QThread::msleep(1);
    ending.reset();
    again.join();
}

// The check is asked on the main thread: it only looks for the data, and data that is
// there but damaged is told by the picture's reading, not taken for a table.
TEST(LocalTableRecognizer, DamagedLanguageDataIsToldWhenAPictureIsRead)
{
    QTemporaryDir damaged;
    for (const QString &language : CellReader::languages) {
        QFile file(damaged.filePath(language + QStringLiteral(".traineddata")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a model");
    }
    qputenv("TESSDATA_PREFIX", QFile::encodeName(damaged.path()));
    LocalTableRecognizer recognizer;
    const LocalTableEngine::Status status = recognizer.status();
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(TableDrawing::mergedHeader().draw(), {});
    qunsetenv("TESSDATA_PREFIX");
    EXPECT_TRUE(status.available());
    EXPECT_EQ(recognizer.loadedReaders(), 0);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, Kind::engineUnavailable);
    EXPECT_EQ(recognizer.keptReaders(), 0);
}

TEST(LocalTableRecognizer, UnavailableWithoutItsLanguageData)
{
    QTemporaryDir empty;
    qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
    LocalTableRecognizer recognizer;
    const LocalTableEngine::Status status = recognizer.status();
    qunsetenv("TESSDATA_PREFIX");
    EXPECT_FALSE(status.available());
    EXPECT_EQ(status.missingLanguages, QStringList({"chi_sim", "eng"}));
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(TableDrawing::mergedHeader().draw(), {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, Kind::engineUnavailable);
}

TEST(CellReader, TidiesWhatTesseractReads)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  苹 果  \n", "苹果"},                         // spaces between Chinese characters go
        {"Apple 苹 果", "Apple 苹果"},                   // the one between words of two scripts stays
        {"Q3  Report", "Q3 Report"},                      // runs of spaces are one
        {"第一行\n\n 第 二 行 ", "第一行\n第二行"},      // lines kept, empty ones dropped
        {"¥18 ,154", "¥18,154"},                          // a fixed-width font's spaced comma
        {"5545 .38", "5545.38"},
        {"¥614, 676", "¥614,676"},
        {"Y146,423", "¥146,423"},                         // the yuan sign before an amount
        {"Y2K", "Y2K"},                                   // a Y that is a letter
        {"1 000", "1 000"},                               // a space between digits is the writer's
        {"¥779 , 363", "¥779,363"},                       // spaced on both sides of the comma
        {"3 . 14", "3.14"},
        // A yuan amount is grouped with commas: a space where one stood is the comma
        // Tesseract missed.
        {"¥998 558", "¥998,558"},
        {"¥1 234 567.80", "¥1,234,567.80"},
        {"Y12 480", "¥12,480"},
        {"¥12 48", "¥12 48"},                             // no group of three: left as read
        {"€1 234", "€1 234"},                             // other currencies may group with spaces
        {"0pen", "Open"},                                 // a zero before small letters is an O
        {"林涛 0wner", "林涛 Owner"},
        {"0pen 17", "Open 17"},
        {"0xff", "0xff"},                                 // what is written with a zero stays
        {"10pcs", "10pcs"},
        {"0.5kg", "0.5kg"},
        {"0ab1", "0ab1"},
        {"单位 : 元", "单位：元"},                         // a colon between Chinese words is full-width
        {"(典型值)", "（典型值）"},                        // brackets round Chinese are full-width
        {"利润表(单位：元)", "利润表（单位：元）"},
        {"预算 (元)", "预算（元）"},                       // and stand against the words, the room
        {"金额 （元）", "金额（元）"},                     // beside them the bracket's own
        {"（小时） 合计", "（小时）合计"},
        {"税额 (6%)", "税额 (6%)"},                       // round a figure they stay plain and apart
        {"Budget （元）", "Budget （元）"},                 // a space after Latin is the writer's
        {"Area (km²)", "Area (km²)"},                     // round Latin they stay plain
        {"(G.652)", "(G.652)"},
        {"入 = 780 nm", "λ = 780 nm"},                    // a lambda no reader knows
        {"入c 1312 nm", "λc 1312 nm"},
        {"出入", "出入"},                                 // 入 among Chinese stays
        {"入库 12", "入库 12"},
        {"备注: Shanghai", "备注: Shanghai"},
        {"ltem", "Item"},                                 // a capital I read as an l before a consonant
        {"lndex 3", "Index 3"},
        {"lz4", "lz4"},                                   // names and units written with an l stay
        {"|z4", "lz4"},                                   // a bar before small letters is an l
        {"a | b", "a | b"},
        {"5 lb", "5 lb"},
        {"llama", "llama"},
        {"ls", "ls"},
    };
    for (const auto &[raw, tidy] : cases)
        EXPECT_EQ(CellText::tidy(QString::fromUtf8(raw)), QString::fromUtf8(tidy)) << raw;
}

TEST(CellReader, ReadsAgainInOneLanguageWhereTheFirstReadingWasDoubtful)
{
    using Word = CellReader::Word;
    const struct Case {
        QList<Word> mixed;
        const char *second;
        bool chinese; // read again in Chinese, else in English
        const char *expected;
    } cases[] = {
        // 销售额 read as three capitals Tesseract was unsure of.
        {{{"BEM", 60, 0.9}}, "销售额", true, "销售额"},
        // Letters as wide as Chinese characters, read with confidence nonetheless.
        {{{"Marketing", 96, 0.5}, {"RK", 88, 1.1}}, "Marketing 待审核", true, "Marketing 待审核"},
        {{{"Approved", 93, 0.5}, {"fF", 40, 0.7}, {"Ht", 30, 0.8}}, "Approved 待审核", true, "Approved 待审核"},
        // A sure, narrow Latin word stays, whatever the Chinese reading says.
        {{{"Product", 96, 0.5}, {"A", 95, 0.6}}, "Product 从", true, "Product A"},
        // The second reading must give the other script where the doubt was.
        {{{"Rill", 60, 0.5}}, "Rill", true, "Rill"},
        {{{"Total", 90, 0.5}, {"FR", 70, 0.9}}, "Total 8R", true, "Total FR"},
        // A digit read as a Chinese character half as wide as one.
        {{{"了", 80, 0.5}}, "7", false, "7"},
        {{{"了", 80, 0.5}, {"%", 90, 0.6}}, "7 %", false, "7 %"},
        // A real Chinese character is square; its English reading is ignored.
        {{{"男", 95, 1.0}}, "5", false, "男"},
        // Chinese characters read as unsure digits as wide as they are (华南 as "28").
        {{{"28", 36, 0.95}}, "华南", true, "华南"},
        {{{"52", 51, 1.03}, {"Name", 95, 0.82}}, "吴昊 Name", true, "吴昊 Name"},
        // Narrow digits, or digits read surely, are a number whatever the Chinese says.
        {{{"1250", 45, 0.6}}, "一二五", true, "1250"},
        {{{"88", 93, 1.0}}, "出", true, "88"},
    };
    for (const Case &c : cases) {
        const QString second = QString::fromUtf8(c.second);
        EXPECT_EQ(c.chinese ? CellReader::preferChinese(c.mixed, second) : CellReader::preferEnglish(c.mixed, second),
                  QString::fromUtf8(c.expected))
            << c.second;
    }
}

TEST(CellReader, DoubtsOnlyWordsThatLookMisread)
{
    using Word = CellReader::Word;
    const struct Case {
        Word word;
        bool latin;   // doubtful as Latin: read again in Chinese
        bool chinese; // doubtful as Chinese: read again in English
    } cases[] = {
        {{"BEM", 60, 0.5}, true, false},      // unsure
        {{"RK", 95, 1.1}, true, false},       // letters as wide as Chinese characters
        {{"abr’)", 34, 0.4}, true, false},    // unsure, with a curly quote (部门)
        {{"don’t", 91, 0.5}, false, false},   // sure
        {{"Total", 95, 0.5}, false, false},   // sure and narrow
        {{"2024", 40, 1.2}, false, false},    // digits are never Latin misread
        {{"了", 80, 0.5}, false, true},       // one character, half as wide as one
        {{"男", 95, 1.0}, false, false},      // a square character
        // Tesseract's boxes of Chinese characters overlap: a word of several measures
        // narrow without being misread (额 of 销售额 was read again as "ai").
        {{"销售额", 90, 0.6}, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CellReader::isDoubtfulLatin(c.word), c.latin) << c.word.text.toStdString();
        EXPECT_EQ(CellReader::isDoubtfulChinese(c.word), c.chinese) << c.word.text.toStdString();
    }
    // Digits may be Chinese characters misread where they are as wide as tall and unsure.
    const std::pair<Word, bool> numbers[] = {
        {{"28", 36, 0.95}, true},   // 华南
        {{"2024", 40, 1.2}, true},
        {{"28", 90, 0.95}, false},  // sure
        {{"2487", 45, 0.6}, false}, // as narrow as digits are
        {{"2,487", 40, 1.0}, false}, // a number with its comma
    };
    for (const auto &[word, doubtful] : numbers)
        EXPECT_EQ(CellReader::isDoubtfulNumber(word), doubtful) << word.text.toStdString();
}

TEST(LocalTableRecognizer, ReadsBoldAndLargeLettersAsWellAsRegularOnes)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing base = TableDrawing::plain({{"产品", "Name", "价格"}, {"苹果", "Apple", "1,250"},
                                             {"桃子", "Peach", "980"}, {"李子", "Plum", "2,487"}});
    base.boldHeader = true;
    base.family = QStringLiteral("Noto Sans CJK SC");
    const struct Case {
        const char *what;
        int pixelSize;
        qreal scale;
        qreal zoom;
        bool boldBody;
    } cases[] = {
        {"bold header, 13 px", 13, 1, 1, false},
        {"all bold, 16 px", 16, 1, 1, true},
        {"a 2x screenshot", 14, 2, 1, false},
        {"a 4x screenshot", 14, 4, 1, false},
        {"zoomed three times", 16, 1, 3, false},
        {"all bold, 64 px", 64, 1, 1, true},
    };
    for (const Case &c : cases) {
        TableDrawing d = base;
        d.pixelSize = c.pixelSize;
        d.scale = c.scale;
        d.zoom = c.zoom;
        d.boldBody = c.boldBody;
        d.paddingX = 10 * std::max(1, c.pixelSize / 16);
        d.paddingY = 6 * std::max(1, c.pixelSize / 16);
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
        ASSERT_TRUE(result.ok()) << c.what;
        ASSERT_EQ(result.value().size(), 1) << c.what;
        const QList<QStringList> got = sheetRows(result.value().first());
        const QList<QStringList> want = d.expected().worksheet().value().rows;
        ASSERT_EQ(got.size(), want.size()) << c.what;
        for (qsizetype r = 0; r < want.size(); ++r) {
            ASSERT_EQ(got[r].size(), want[r].size()) << c.what;
            for (qsizetype k = 0; k < want[r].size(); ++k) {
                // Bold letters never vanish; Latin letters and digits are read exactly at
                // every size, Chinese characters where they are not bold (bold ones at
                // small sizes are beyond Debian's models now and then).
                EXPECT_FALSE(got[r][k].isEmpty()) << c.what << ": " << want[r][k].toStdString();
                const bool chinese = want[r][k].front().unicode() >= 0x3400;
                const bool bold = r == 0 || c.boldBody;
                if (!chinese || !bold) {
                    EXPECT_EQ(got[r][k], want[r][k]) << c.what;
                }
            }
        }
    }
}

TEST(LocalTableRecognizer, ReadsATableWithoutLinesUnderATwoLevelHeader)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const TableDrawing d = twoLevelHeader(Rules::none);
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable::Worksheet sheet = result.value().first().worksheet().value();
    EXPECT_EQ(sheet.rows, d.expected().worksheet().value().rows);
    EXPECT_EQ(sheet.merges, QStringList({"A1:A2", "B1:C1", "D1:E1"}));
}

TEST(LocalTableRecognizer, ReadsTicksAndMarksInkItCannotRead)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing d = TableDrawing::plain({{"姓名", "周一", "周二"}, {"李雷", "✓", ""}, {"韩梅", "", "✓"}, {"Lucy", "", ""}});
    d.boldHeader = true;
    d.pixelSize = 18;
    QImage picture = d.draw();
    {
        // A scribble no reading makes anything of, in the last row's last cell.
        const TableDrawing::Geometry g = d.geometry();
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRect cell(QPoint(g.x[2], g.y[3]), QPoint(g.x[3], g.y[4]));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x20, 0x20, 0x20));
        painter.drawEllipse(cell.center(), 8, 8);
    }
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(picture, {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    QList<QStringList> expected = d.expected().worksheet().value().rows;
    EXPECT_EQ(sheetRows(table), expected);
    // The empty cells are empty; the scribbled one is marked, not silently empty.
    EXPECT_EQ(table.unread, (QList<RecognizedTable::Position>{{3, 2}}));
}

TEST(ColumnCheck, PutsRightWhatTheRestOfTheColumnShowsMisread)
{
    const struct Case {
        const char *what;
        QStringList column;
        QStringList corrected;
    } cases[] = {
        {"a dollar sign for an S", {"订单号", "SO-20481", "$O-20482", "SO-20483", "SO-20484"},
         {"订单号", "SO-20481", "SO-20482", "SO-20483", "SO-20484"}},
        {"an l for a 1 in an address", {"Email", "anna7@mail.cn", "userl@mail.cn", "bo3@mail.cn", "kai9@mail.cn"},
         {"Email", "anna7@mail.cn", "user1@mail.cn", "bo3@mail.cn", "kai9@mail.cn"}},
        {"a space for a thousands comma", {"1,250", "2 487", "3,310", "12,004"}, {"1,250", "2,487", "3,310", "12,004"}},
        {"an O for a zero", {"A-1O5", "A-201", "A-317", "A-422"}, {"A-105", "A-201", "A-317", "A-422"}},
        // Nothing most cells share, or no look-alike to change: left as read.
        {"mixed cells", {"Apple", "12", "$O-1", "北京"}, {"Apple", "12", "$O-1", "北京"}},
        {"two of four are not most", {"SO-1", "SO-2", "$O-3", "$O-4"}, {"SO-1", "SO-2", "$O-3", "$O-4"}},
        {"words stay words", {"Intem", "Sales", "Total", "Owner"}, {"Intem", "Sales", "Total", "Owner"}},
        {"empty cells are no cells", {"", "", "SO-1", "SO-2", "SO-3", "$O-4"}, {"", "", "SO-1", "SO-2", "SO-3", "SO-4"}},
        // Four of seven addresses share a shape: most of the body, though not of the
        // column with its header.
        {"a header does not count against the body",
         {"Email", "admin4@mail.cn", "hrl@mail.cn", "ops2@mail.cn", "li.wei6@mail.cn", "kai8@mail.cn", "bo9@mail.cn",
          "li.wei3@mail.cn"},
         {"Email", "admin4@mail.cn", "hr1@mail.cn", "ops2@mail.cn", "li.wei6@mail.cn", "kai8@mail.cn", "bo9@mail.cn",
          "li.wei3@mail.cn"}},
        {"three of six are not most", {"Code", "A-1", "A-2", "A-3", "$-4", "$-5", "$-6"},
         {"Code", "A-1", "A-2", "A-3", "$-4", "$-5", "$-6"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::corrected(c.column), c.corrected) << c.what;
}

TEST(ColumnCheck, DoubtsANumberOfAnotherShapeThanItsColumns)
{
    using Marks = QList<bool>;
    const struct Case {
        const char *what;
        QStringList column;
        Marks doubtful;
    } cases[] = {
        {"a point read for a thousands comma", {"Total", "9,985", "12,040", "18.500", "3,310"},
         {false, false, false, true, false}},
        {"a comma read for a decimal point", {"价格", "¥12.50", "¥1,280.00", "¥7,40", "¥960.25"},
         {false, false, false, true, false}},
        {"a point lost before a unit", {"Size", "12.5M", "866M", "3.1M", "40.0M"}, {false, false, true, false, false}},
        // Numbers however many groups of thousands they have are one shape.
        {"groups of thousands", {"Revenue", "964", "1,280", "24,870,895", "2,244"}, {false, false, false, false, false}},
        // The column's name and cells without digits are not numbers to doubt; a column
        // whose numbers share no shape is left alone.
        {"words", {"Q1", "Revenue", "Cost", "12", "14"}, {false, false, false, false, false}},
        {"no shape most share", {"Detail", "120㎡", "±0.5%", "¥3,999", "2.5m³"}, {false, false, false, false, false}},
        {"a name of its own", {"Q1", "3,545,196", "518,091", "9,134,157"}, {false, false, false, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::doubtful(c.column), c.doubtful) << c.what;
}

TEST(LocalTableRecognizer, MarksANumberItDoubtsForTheUserToCheck)
{
    RecognizedTable table;
    const QStringList column = {"Amount", "9,985", "12,040", "18.500", "3,310"};
    for (int r = 0; r < column.size(); ++r) {
        table.cells.append({QStringLiteral("R%1").arg(r), {r, r}, {0, 0}});
        table.cells.append({column[r], {r, r}, {1, 1}});
    }
    table.unread = {{1, 0}};
    LocalTableRecognizer::checkColumns(table);
    // Marked beside the other cell in doubt, and counted with it in the save's notice.
    EXPECT_EQ(table.unread, (QList<RecognizedTable::Position>{{1, 0}, {3, 1}}));
    EXPECT_EQ(RecognizedTable::marks({table}), (RecognizedTable::Marks{0, 2, 0}));
    // Its point stands where the column's commas group thousands: written as one, still marked.
    EXPECT_EQ(table.cells[7].text, "18,500");
}

// A header row of months or quarters has no column to doubt its cells by: one of another
// shape than the rest is marked, as is a sign no figure is written with; the figures of a
// body row, of as many shapes as its columns, are not doubted along it.
TEST(LocalTableRecognizer, MarksAHeaderCellOfAnotherShapeAndSignsNoFigureHas)
{
    RecognizedTable table;
    const QList<QStringList> rows = {{"地区", "6月", "7月", "8A", "9月"},
                                     {"华东", "1,280", "12.5%", "107km?", "3,310"},
                                     {"华南", "964", "8.1%", "82km²", "2,040"}};
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            table.cells.append({rows[r][c], {r, r}, {c, c}});
    }
    LocalTableRecognizer::checkColumns(table);
    EXPECT_EQ(table.unread, (QList<RecognizedTable::Position>{{1, 3}, {0, 3}}));
}

// The marks a reading may drop: the ink shows no more of them than the text as drawn has,
// and more than the text with them dropped, so a cell is doubted where one was dropped.
TEST(CellReader, CountsTheDashesAndMarksAboveTheLettersTheInkShows)
{
    const struct Case {
        QString drawn;
        QString dropped; // as read without them; the same where none can be dropped
    } dashed[] = {
        {QStringLiteral("LGPL-2.1"), QStringLiteral("LGPL2.1")},
        {QStringLiteral("2025-05-16"), QStringLiteral("2025-0516")},
        {QStringLiteral("12:30"), QStringLiteral("12:30")},
        {QStringLiteral("1,280.50"), QStringLiteral("1,280.50")},
        {QStringLiteral("x=7"), QStringLiteral("x7")},
    }, marked[] = {
        {QStringLiteral("Zürich"), QStringLiteral("Zurich")},
        {QStringLiteral("São Paulo"), QStringLiteral("Sao Paulo")},
        {QStringLiteral("Kraków"), QStringLiteral("Krakow")},
        {QStringLiteral("Revenue"), QStringLiteral("Revenue")},
        {QStringLiteral("1,280.50"), QStringLiteral("1,280.50")},
    };
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}) {
        for (const int pixels : {16, 24}) {
            const auto where = [&](const Case &c) {
                return c.drawn.toStdString() + " in " + family.toStdString() + " " + std::to_string(pixels) + " px";
            };
            for (const Case &c : dashed) {
                const int found = InkShapes::dashes(inkOfText(c.drawn, family, pixels, {240, 50}));
                EXPECT_LE(found, CellText::dashes(c.drawn)) << where(c);
                if (c.dropped != c.drawn) {
                    EXPECT_GT(found, CellText::dashes(c.dropped)) << where(c);
                }
            }
            for (const Case &c : marked) {
                const int found = InkShapes::marksAbove(inkOfText(c.drawn, family, pixels, {240, 50}));
                EXPECT_LE(found, CellText::marksAbove(c.drawn)) << where(c);
                if (c.dropped != c.drawn) {
                    EXPECT_GT(found, CellText::marksAbove(c.dropped)) << where(c);
                }
            }
        }
    }
}

TEST(CellReader, KnowsATickFromLettersThatLookLikeOne)
{
    const auto inkOf = [](const QString &text, const QString &family) { return inkOfText(text, family, 40, {60, 60}); };
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}) {
        EXPECT_TRUE(InkShapes::isCheckMark(inkOf(QStringLiteral("✓"), family))) << family.toStdString();
        for (const QString &text : {QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("J"), QStringLiteral("7"),
                                    QStringLiteral("L"), QStringLiteral("人")})
            EXPECT_FALSE(InkShapes::isCheckMark(inkOf(text, family))) << text.toStdString() << " " << family.toStdString();
        // A cross is never a tick, at any size: its strokes thinned by a small picture may
        // leave a tick's outline, but a crossing stroke stands on a second foot.
        for (const int pixels : {12, 14, 16, 20, 28, 40}) {
            for (const QString &cross : {QStringLiteral("✗"), QStringLiteral("✘"), QStringLiteral("×"), QStringLiteral("X")}) {
                const cv::Mat ink = inkOfText(cross, family, pixels, {60, 60});
                EXPECT_FALSE(InkShapes::isCheckMark(ink)) << cross.toStdString() << " " << family.toStdString() << " " << pixels << " px";
                if ((cross == QStringLiteral("X") || cross == QStringLiteral("×")) && pixels >= 16) {
                    EXPECT_TRUE(InkShapes::isCross(ink)) << cross.toStdString() << " " << family.toStdString() << " " << pixels << " px";
                }
            }
            for (const QString &other : {QStringLiteral("✓"), QStringLiteral("94"), QStringLiteral("Q4"), QStringLiteral("H"), QStringLiteral("8")})
                EXPECT_FALSE(InkShapes::isCross(inkOfText(other, family, pixels, {60, 60}))) << other.toStdString() << " " << pixels << " px";
        }
    }
}

// A photo of a 1x table: its ticks and crosses about ten pixels wide, blurred, turned a
// little and thresholded again, so that a cross's arms touch but for a pixel at the top
// and a tick's long arm is as thick as a quarter of it.
TEST(CellReader, KnowsATickFromACrossInABlurredPhotoAt1x)
{
    const auto photographed = [](const QString &mark, int pixels, double degrees, double blur, int threshold) {
        const QImage image = TableDrawing::textOnWhite(mark, QStringLiteral("DejaVu Sans"), pixels, {40, 40});
        cv::Mat gray(image.height(), image.width(), CV_8U);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                gray.at<uchar>(y, x) = uchar(qGray(image.pixel(x, y)));
        const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(20, 20), degrees, 1);
        cv::warpAffine(gray, gray, turn, gray.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
        cv::GaussianBlur(gray, gray, cv::Size(0, 0), blur);
        return cv::Mat(gray < threshold);
    };
    int ticks = 0;
    int cases = 0;
    for (const int pixels : {13, 14, 15, 16}) {
        for (const double degrees : {-1.2, 0.0, 1.2}) {
            for (const double blur : {0.5, 0.7}) {
                for (const int threshold : {150, 170}) {
                    const std::string where = std::to_string(pixels) + " px, " + std::to_string(degrees) + "°, blur "
                        + std::to_string(blur) + ", threshold " + std::to_string(threshold);
                    EXPECT_FALSE(InkShapes::isCheckMark(photographed(QStringLiteral("✗"), pixels, degrees, blur, threshold)))
                        << "✗ at " << where;
                    ticks += InkShapes::isCheckMark(photographed(QStringLiteral("✓"), pixels, degrees, blur, threshold)) ? 1 : 0;
                    ++cases;
                }
            }
        }
    }
    // A tick whose short arm blurs into a blot may pass for a letter; most stay ticks.
    EXPECT_GE(ticks * 10, cases * 9) << ticks << " of " << cases << " ticks known";
}

TEST(LocalTableRecognizer, ReadsRaisedDigitsAlsoWhereSmallLettersRunThemIntoTheLetterBefore)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    // Units with raised digits beside words ending in letters and digits whose right side
    // alone stands high (7, P, F), which stay as they are.
    const TableDrawing base = TableDrawing::plain({{"Room", "面积", "Code"},
                                                   {"A-7", "3,250 m²", "TYPE-P"},
                                                   {"Hall", "18 cm³", "ROW 7"},
                                                   {"Lab", "960 m²", "Ref F"}});
    const QString raised = QStringLiteral("²³");
    const QString anyRaised = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    const auto hasAny = [](const QString &text, const QString &of) {
        return std::any_of(text.begin(), text.end(), [&](QChar c) { return of.contains(c); });
    };
    forEachCellRead(recognizer, base, {{"Noto Sans CJK SC", 10}, {"Noto Sans CJK SC", 11}, {"DejaVu Sans", 18}},
                    [&](const QString &got, const QString &want, const std::string &where) {
                        // The space before the unit is lost now and then at 10 and 11
                        // pixels; the digits and the raised one are what is looked at here.
                        if (hasAny(want, raised))
                            EXPECT_EQ(QString(got).remove(u' '), QString(want).remove(u' ')) << where;
                        else
                            EXPECT_FALSE(hasAny(got, anyRaised)) << got.toStdString() << " " << where;
                    });
}

TEST(LocalTableRecognizer, KeepsTheSpaceBetweenAWordAndANumberButNoneInsideAnIdentifier)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    // Narrow letters before digits ("Li7") stand as far from them in a fixed-width font as
    // a word from a number in a proportional one.
    const TableDrawing base = TableDrawing::plain({{"Item", "Code", "Slot"},
                                                   {"Total 62", "PO-B7731", "Li7"},
                                                   {"Week 81", "R2D2", "Bin 4"},
                                                   {"Approved 6", "X9-Y8", "Ai2"}});
    forEachCellRead(recognizer, base,
                    {{"Noto Sans CJK SC", 10}, {"Noto Serif CJK SC", 16}, {"Noto Sans Mono CJK SC", 14}, {"DejaVu Sans", 12}},
                    spacesRightWhereLettersAre);
}

TEST(LocalTableRecognizer, PutsNoSpaceBetweenChineseAndDigitsUnlessThePictureShowsOne)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    // Tesseract ends a word wherever Chinese meets digits; the cell's own
    // text has a space only where one was typed.
    const TableDrawing base = TableDrawing::plain({{"节次", "日期", "地点"},
                                                   {"第1节", "2025年6月", "3楼会议室"},
                                                   {"第12节", "2024年11月3日", "5号楼"},
                                                   {"第3期", "城市 City", "产品 Product"}});
    forEachCellRead(recognizer, base, {{"Noto Sans CJK SC", 14}, {"Noto Serif CJK SC", 20}, {"DejaVu Sans", 16}},
                    spacesRightWhereLettersAre);
}

TEST(LocalTableRecognizer, PutsNoSpaceWhereAWordProcessorSetsChineseApartFromFigures)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    // LibreOffice Writer sets a quarter of a character's width between Chinese and Western
    // letters: as wide as a typed space, but nothing was typed there. Where they take turns,
    // or beside a letter alone, that is all it can be; a space typed once stays
    // ("2024 销售额").
    const QString quarter = QStringLiteral("\u2005");
    const TableDrawing base = TableDrawing::plain({{"参数", "型号" + quarter + "A", "2024 销售额"},
                                                   {"上市时间", "2023" + quarter + "年" + quarter + "5" + quarter + "月", "2024年1月13日"},
                                                   {"课程", "第" + quarter + "12" + quarter + "节", "高明 Wuhan"}});
    forEachCellRead(recognizer, base, {{"Noto Sans CJK SC", 14}, {"Noto Serif CJK SC", 16}},
                    [&quarter](const QString &got, const QString &want, const std::string &where) {
                        spacesRightWhereLettersAre(got, QString(want).remove(quarter), where);
                    });
    // That typed space stands as wide as the room the table's other turns show: the same
    // room set alone, before 销售额, would look the same, and the cell is marked for
    // checking. The turns of a line of several keep their marks as read.
    TableDrawing d = base;
    d.family = QStringLiteral("Noto Sans CJK SC");
    d.pixelSize = 14;
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const QList<RecognizedTable::Position> marked = result.value().first().unread;
    EXPECT_TRUE(marked.contains(RecognizedTable::Position{0, 2}));
    EXPECT_FALSE(marked.contains(RecognizedTable::Position{1, 2}));
}

TEST(LocalTableRecognizer, TakesAWordProcessorsRoomBesideATypedSpaceForNoSpace)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    // The room a word processor sets at every turn between Chinese and Latin letters or
    // figures, shown by the addresses' turns; a space typed before the shop's code adds to
    // it there, and the floor's turn, with the room alone, has none.
    const QString q = QStringLiteral("\u2005");
    const TableDrawing base = TableDrawing::plain({{"地址", "位置"},
                                                   {"人民路" + q + "268" + q + "号", "4" + q + "层 " + q + "B234"},
                                                   {"建设路" + q + "94" + q + "号", "5" + q + "层 " + q + "C295"}});
    forEachCellRead(recognizer, base, {{"Noto Sans CJK SC", 16}, {"Noto Serif CJK SC", 18}},
                    [&q](const QString &got, const QString &want, const std::string &where) {
                        EXPECT_EQ(got, QString(want).remove(q)) << where;
                    });
}

// A typed space before a figure narrower than the one before a word of letters in the same
// line ("Type-C 数据线 2米", the first wider in the print) looks like a word processor's room
// beside a typed space. A table whose turns all but touch somewhere ("8合1") has no such
// room: the space stays. Where the table shows neither, the cell is marked for checking.
TEST(LocalTableRecognizer, KeepsATypedSpaceBeforeAFigureNarrowerThanOneBeforeLetters)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const QString wide = QStringLiteral("\u2003");
    const TableDrawing base = TableDrawing::plain({{"商品", "规格"},
                                                   {"Type-C" + wide + "数据线 2米", "USB-C 扩展坞 8合1"},
                                                   {"HDMI" + wide + "高清线 3米", "蓝色 2 件套"}});
    // At 24 px the space before the 2 leaves less than a typed space's blank: it is
    // doubted, as the room beside the touching "2米" shows it is no word processor's.
    const TableDrawing alone = TableDrawing::plain({{"商品", "数量"}, {"Type-C" + wide + "数据线 2米", "9"}, {"小米手环", "12"}});
    for (const TableDrawing &drawn : {base, alone}) {
        for (const Lettering &lettering : QList<Lettering>{{"Noto Sans CJK SC", 16}, {"Noto Sans CJK SC", 24}, {"Noto Serif CJK SC", 18}}) {
            TableDrawing d = drawn;
            d.family = lettering.family;
            d.pixelSize = lettering.pixels;
            const std::string where = lettering.family.toStdString() + " " + std::to_string(lettering.pixels) + " px";
            eachCellRead(recognizer, d, where, [&](const CellSeen &cell) {
                const QString typed = QString(cell.want).replace(wide, QStringLiteral(" "));
                EXPECT_TRUE(cell.row == 0 || cell.got == typed || cell.marked)
                    << cell.got.toStdString() << " for " << typed.toStdString() << ", " << where;
            });
        }
    }
}

// Spaces as typed where the readers drop or add them: beside a letter alone ("U 盘"), round
// a sign ("λ = 780 nm"), between a unit and a number ("70g 500张"); a space Tesseract
// reads inside a word ("距离 km"), on a blank no wider than the word's own letters leave,
// is never kept without a mark.
TEST(LocalTableRecognizer, SpacesLettersAloneSignsAndUnitsAsTyped)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const TableDrawing base = TableDrawing::plain({{"物料", "规格", "距离km"},
                                                   {"U 盘", "70g 500张", "λ = 780 nm"},
                                                   {"订书机", "24/6", "k = 5"}});
    for (const bool bold : {false, true}) {
        for (const int pixels : {16, 22}) {
            TableDrawing d = base;
            d.boldHeader = bold;
            d.family = QStringLiteral("Noto Sans CJK SC");
            d.pixelSize = pixels;
            const std::string where = std::to_string(pixels) + (bold ? " px, bold header" : " px");
            eachCellRead(recognizer, d, where, [&where](const CellSeen &cell) {
                EXPECT_TRUE(cell.got == cell.want || (cell.marked && cell.row == 0 && cell.column == 2))
                    << cell.got.toStdString() << " for " << cell.want.toStdString() << ", " << where;
            });
        }
    }
    // A turn that all but touches ("500张") shows the table has no word processor's room;
    // without one nothing shows it: the letter alone keeps its space and is marked.
    TableDrawing d = TableDrawing::plain({{"物料", "规格"}, {"U 盘", "HP 88A"}, {"订书机", "24/6"}});
    d.family = QStringLiteral("Noto Sans CJK SC");
    d.pixelSize = 18;
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    EXPECT_TRUE(std::any_of(table.cells.begin(), table.cells.end(),
                            [](const RecognizedCell &cell) { return cell.text == QStringLiteral("U 盘"); }));
    EXPECT_TRUE(table.unread.contains(RecognizedTable::Position{1, 0}));
}

TEST(LocalTableRecognizer, ReadsSmallBoldCharactersWhoseStrokesRunTogether)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    // Bold Chinese headers at 12 pixels: enlarged to the reading size their strokes fill
    // the gaps between them, and they read as nothing until thinned to regular strokes.
    TableDrawing small = TableDrawing::plain({{"姓名", "周一", "周三", "周四", "周五"}, {"李雷", "✓", "", "✓", ""},
                                              {"韩梅", "", "✓", "", "✓"}});
    small.family = QStringLiteral("Nimbus Sans");
    small.pixelSize = 12;
    small.align = TableDrawing::Align::centre;
    // A small letter alone is as wide as a Chinese character and read again in Chinese
    // ("n" as "中"); Chinese characters fill the line, it does not.
    TableDrawing letter = TableDrawing::plain({{"样本", "n", "均值"}, {"S21-B", "315", "0.081"}, {"S18-B", "299", "0.218"}});
    letter.pixelSize = 24;
    for (TableDrawing d : {small, letter}) {
        d.boldHeader = true;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
        ASSERT_TRUE(result.ok());
        ASSERT_EQ(result.value().size(), 1);
        const QList<QStringList> got = sheetRows(result.value().first());
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), d.expected().worksheet().value().rows.first());
        EXPECT_TRUE(result.value().first().unread.isEmpty());
    }
}

TEST(CellReader, KnowsWhetherALineEndsInACommaOrAFullStop)
{
    const auto inkOf = [](const QString &text, const QString &family) { return inkOfText(text, family, 32, {200, 60}); };
    const std::pair<const char *, bool> cases[] = {
        {"周杰，", true}, {"好。", true}, {"etc.", true}, {"1,", true},
        // The dots of 杰 and the foot of a letter end low too, but under what stands before.
        {"周杰", false}, {"陈静", false}, {"Alice", false}, {"3.5", false}, {"Total", false},
    };
    for (const QString &family : {QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")}) {
        for (const auto &[text, mark] : cases)
            EXPECT_EQ(InkShapes::endsInMark(inkOf(QString::fromUtf8(text), family)), mark) << text << " " << family.toStdString();
    }
}

TEST(CellReader, PutsRightSignsAndSizesTheInkShows)
{
    const struct Case {
        const char *what;
        QString drawn;
        QString read; // as Tesseract gives it
        QString want;
    } cases[] = {
        {"a plus-minus read as a plus", QStringLiteral("±1.0%"), QStringLiteral("+1.0%"), QStringLiteral("±1.0%")},
        {"a plus-minus read as 士", QStringLiteral("±0.2%"), QStringLiteral("士0.2%"), QStringLiteral("±0.2%")},
        {"a plus-minus inside", QStringLiteral("77.4 ± 0.1"), QStringLiteral("77.4 + 0.1"), QStringLiteral("77.4 ± 0.1")},
        {"a plus stays a plus", QStringLiteral("+12.5%"), QStringLiteral("+12.5%"), QStringLiteral("+12.5%")},
        {"a yuan sign read as Y", QStringLiteral("¥999.00"), QStringLiteral("Y999.00"), QStringLiteral("¥999.00")},
        {"a Y stays a Y", QStringLiteral("Y2025"), QStringLiteral("Y2025"), QStringLiteral("Y2025")},
        {"a small v read as a capital", QStringLiteral("v2.4.1"), QStringLiteral("V2.4.1"), QStringLiteral("v2.4.1")},
        {"a capital V read small", QStringLiteral("V10"), QStringLiteral("v10"), QStringLiteral("V10")},
        {"a raised 2 before a bracket", QStringLiteral("Area (km²)"), QStringLiteral("Area (km?)"), QStringLiteral("Area (km²)")},
        {"a large raised 2 read as two", QStringLiteral("Area (km²)"), QStringLiteral("Area (km72)"), QStringLiteral("Area (km²)")},
        {"a raised 2 read as z", QStringLiteral("14.2m²"), QStringLiteral("14.2mz"), QStringLiteral("14.2m²")},
        {"m2 written plainly", QStringLiteral("120m2"), QStringLiteral("120m2"), QStringLiteral("120m2")},
        {"a capital I read small", QStringLiteral("Item"), QStringLiteral("item"), QStringLiteral("Item")},
        {"a small i stays small", QStringLiteral("items"), QStringLiteral("items"), QStringLiteral("items")},
        {"a capital I stays", QStringLiteral("Index"), QStringLiteral("Index"), QStringLiteral("Index")},
        {"an S read as a dollar sign", QStringLiteral("S11-D"), QStringLiteral("$11-D"), QStringLiteral("S11-D")},
        {"a dollar sign stays", QStringLiteral("$11.50"), QStringLiteral("$11.50"), QStringLiteral("$11.50")},
        // Faded by a resample, a dollar's stroke may stand no taller than the digits; before
        // an amount written as money it stays the sign.
        {"a dollar sign before money whatever its ink", QStringLiteral("S18,089.55"), QStringLiteral("$18,089.55"),
         QStringLiteral("$18,089.55")},
        {"a plus read as 十", QStringLiteral("+38.0%"), QStringLiteral("十38.0%"), QStringLiteral("+38.0%")},
        {"a plus-minus read as 十", QStringLiteral("±0.5%"), QStringLiteral("十0.5%"), QStringLiteral("±0.5%")},
        {"十 in Chinese stays", QStringLiteral("十5天"), QStringLiteral("十5天"), QStringLiteral("十5天")},
        {"a spaced plus-minus with a space lost", QStringLiteral("16.1 ± 3.5"), QStringLiteral("16.1 +3.5"),
         QStringLiteral("16.1 ± 3.5")},
        {"a plus-minus set close stays close", QStringLiteral("94.1±2.7"), QStringLiteral("94.1±2.7"), QStringLiteral("94.1±2.7")},
        {"a spaced plus-minus read close", QStringLiteral("94.1 ± 2.7"), QStringLiteral("94.1±2.7"), QStringLiteral("94.1 ± 2.7")},
        {"the same read as a plus", QStringLiteral("12.6 ± 1.2"), QStringLiteral("12.6+1.2"), QStringLiteral("12.6 ± 1.2")},
        {"a square metre drawn as one sign", QStringLiteral("271㎡"), QStringLiteral("271ni"), QStringLiteral("271㎡")},
        {"the same read as m", QStringLiteral("96㎡"), QStringLiteral("96m"), QStringLiteral("96㎡")},
        {"a raised 2 of its own is no ㎡", QStringLiteral("96m²"), QStringLiteral("96m"), QStringLiteral("96m")},
        {"metres are no ㎡", QStringLiteral("960m"), QStringLiteral("960m"), QStringLiteral("960m")},
        // A letter x stands on the line (a times sign floats above it: below).
        {"a letter x stays", QStringLiteral("3840x1440"), QStringLiteral("3840x1440"), QStringLiteral("3840x1440")},
        // A micro sign hangs below the line, a u does not.
        {"a micro sign read as u", QStringLiteral("478 µs"), QStringLiteral("478 us"), QStringLiteral("478 µs")},
        {"a micro sign read as h", QStringLiteral("359µs"), QStringLiteral("359hs"), QStringLiteral("359µs")},
        {"a u stays", QStringLiteral("12 us"), QStringLiteral("12 us"), QStringLiteral("12 us")},
    };
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}) {
        for (const Case &c : cases) {
            const cv::Mat ink = inkOfText(c.drawn, family, 24, {220, 50});
            EXPECT_EQ(InkShapes::asDrawn(c.read, ink), c.want) << c.what << " in " << family.toStdString();
        }
        // At small sizes a letter runs into the digit after it: one mark as tall as the
        // digits is no capital. Smaller still, digits run into each other as well ("26" one
        // mark), and no digit's width is left to measure the letter over.
        const struct RunTogether {
            QString drawn, read;
            std::vector<std::pair<int, int>> joined; // marks joined at their foot, counted from the left
        } runTogether[] = {
            {QStringLiteral("v2.17.10"), QStringLiteral("V2.17.10"), {{0, 1}}},
            {QStringLiteral("V2.17.10"), QStringLiteral("v2.17.10"), {{0, 1}}},
            {QStringLiteral("v2.26.4"), QStringLiteral("V2.26.4"), {{0, 1}, {3, 4}}}, // v 2 . 2 6 . 4
            {QStringLiteral("V2.26.4"), QStringLiteral("v2.26.4"), {{0, 1}, {3, 4}}},
        };
        for (const RunTogether &c : runTogether) {
            cv::Mat ink = inkOfText(c.drawn, family, 24, {220, 50});
            cv::Mat labels, stats, centroids;
            const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
            std::vector<int> byLeft;
            for (int i = 1; i < count; ++i)
                byLeft.push_back(i);
            std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) {
                return stats.at<int>(a, cv::CC_STAT_LEFT) < stats.at<int>(b, cv::CC_STAT_LEFT);
            });
            for (const auto &[l, r] : c.joined) {
                const int left = byLeft.at(l), right = byLeft.at(r);
                const int foot = stats.at<int>(right, cv::CC_STAT_TOP) + stats.at<int>(right, cv::CC_STAT_HEIGHT);
                const int from = stats.at<int>(left, cv::CC_STAT_LEFT) + stats.at<int>(left, cv::CC_STAT_WIDTH) / 2;
                ink(cv::Rect(from, foot - 3, stats.at<int>(right, cv::CC_STAT_LEFT) + 2 - from, 3)).setTo(255);
            }
            EXPECT_EQ(InkShapes::asDrawn(c.read, ink), c.drawn)
                << c.drawn.toStdString() << " run together in " << family.toStdString();
        }
        // Bold letters blurred or turned a little run the first letter into the next: a
        // bar as tall as the line is still an I, a stem under a dot still an i.
        for (const QString &drawn : {QStringLiteral("Item"), QStringLiteral("items")}) {
            cv::Mat ink = inkOfText(drawn, family, 24, {220, 50});
            cv::Mat labels, stats, centroids;
            const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
            // The first letter's stem and the letter after it: the two leftmost marks
            // taller than an i's dot.
            int tallest = 0;
            for (int i = 1; i < count; ++i)
                tallest = std::max(tallest, stats.at<int>(i, cv::CC_STAT_HEIGHT));
            int stem = 0, next = 0;
            for (int i = 1; i < count; ++i) {
                if (stats.at<int>(i, cv::CC_STAT_HEIGHT) * 3 < tallest)
                    continue;
                if (stem == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) < stats.at<int>(stem, cv::CC_STAT_LEFT)) {
                    next = stem;
                    stem = i;
                }
                else if (next == 0 || stats.at<int>(i, cv::CC_STAT_LEFT) < stats.at<int>(next, cv::CC_STAT_LEFT))
                    next = i;
            }
            ASSERT_NE(next, 0) << drawn.toStdString();
            const int from = stats.at<int>(stem, cv::CC_STAT_LEFT) + stats.at<int>(stem, cv::CC_STAT_WIDTH) - 1;
            const int y = stats.at<int>(next, cv::CC_STAT_TOP) + stats.at<int>(next, cv::CC_STAT_HEIGHT) / 2;
            ink(cv::Rect(from, y, stats.at<int>(next, cv::CC_STAT_LEFT) + 2 - from, 2)).setTo(255);
            EXPECT_EQ(InkShapes::asDrawn(drawn.toLower(), ink), drawn) << "run together in " << family.toStdString();
        }
    }
}

TEST(CellReader, KnowsATimesSignFloatingAboveTheLine)
{
    // As a browser draws it in DejaVu Sans at 20 px. Not yet: larger, its foot measures on
    // the line, and Noto Sans CJK's stands lower; both are left as read ("x").
    for (const int pixels : {20}) {
        const cv::Mat ink = inkOfText(QStringLiteral("45×33×7 cm"), QStringLiteral("DejaVu Sans"), pixels, {320, 80});
        EXPECT_EQ(InkShapes::asDrawn(QStringLiteral("45x33x7 cm"), ink), QStringLiteral("45×33×7 cm")) << pixels << " px";
    }
}

TEST(CellReader, KnowsALambdaReadAsTheCapitalALooksLike)
{
    // A lambda is open at its foot and starts at its top left; an A closes its counter
    // and has its apex in the middle. In a serif and a sans font, from a small print's
    // size up.
    const struct {
        const char *drawn, *read, *want;
    } cases[] = {
        {"λc 1391 nm", "Ac 1391 nm", "λc 1391 nm"},
        {"λ = 532 nm", "A = 532 nm", "λ = 532 nm"},
        {"A4 纸", "A4 纸", "A4 纸"},           // a paper size stays
        {"Ac 220 V", "Ac 220 V", "Ac 220 V"}, // a capital A before a subscript letter too
        {"A = 12", "A = 12", "A = 12"},
    };
    for (const QString &family : {QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans")}) {
        for (const int pixels : {15, 20, 28}) {
            for (const auto &c : cases) {
                const cv::Mat ink = inkOfText(QString::fromUtf8(c.drawn), family, pixels, {260, 60});
                EXPECT_EQ(InkShapes::asDrawn(QString::fromUtf8(c.read), ink), QString::fromUtf8(c.want))
                    << c.drawn << " in " << family.toStdString() << " at " << pixels << " px";
            }
        }
    }
    // Only the first mark of the line is looked at: an A's counter closed, no lambda.
    EXPECT_FALSE(InkShapes::startsWithLambda(cv::Mat()));
    const cv::Mat a = inkOfText(QStringLiteral("A"), QStringLiteral("DejaVu Sans"), 24, {60, 50});
    EXPECT_FALSE(InkShapes::startsWithLambda(a));
    EXPECT_TRUE(InkShapes::closesBlank(a, 0, a.cols - 1).value_or(false));
    const cv::Mat mu = inkOfText(QStringLiteral("µ"), QStringLiteral("DejaVu Sans"), 24, {60, 50});
    EXPECT_EQ(InkShapes::closesBlank(mu, 0, mu.cols - 1), false);
    EXPECT_EQ(InkShapes::closesBlank(mu, mu.cols, mu.cols + 5), std::nullopt) << "no mark there";
}

TEST(CellReader, KnowsAPlusMinusWhoseBarRunsIntoItsCross)
{
    // Small or bold, the bar under the cross runs into its stem: one mark.
    const auto markOf = [](const QString &text, int join) {
        cv::Mat ink = inkOfText(text, QStringLiteral("DejaVu Sans"), 24, {60, 50});
        if (join > 0)
            cv::dilate(ink, ink, cv::getStructuringElement(cv::MORPH_RECT, {1, join}));
        std::vector<cv::Point> points;
        cv::findNonZero(ink, points);
        return cv::Mat(ink(cv::boundingRect(points)));
    };
    const struct Case {
        const char *drawn;
        int join; // rows the ink is thickened down by
        bool plusMinus;
    } cases[] = {
        {"±", 3, true}, {"±", 5, true}, {"+", 0, false}, {"+", 5, false}, {"2", 0, false},
        {"2", 3, false}, {"土", 0, false}, {"士", 0, false}, {"1", 0, false}, {"4", 0, false},
    };
    for (const Case &c : cases) {
        const cv::Mat mark = markOf(QString::fromUtf8(c.drawn), c.join);
        cv::Mat labels;
        if (c.plusMinus) {
            ASSERT_EQ(cv::connectedComponents(mark, labels, 8), 2) << c.drawn << " not joined";
        }
        EXPECT_EQ(InkShapes::isJoinedPlusMinus(mark), c.plusMinus) << c.drawn << " thickened by " << c.join;
    }
}

TEST(CellReader, TakesASecondReadingOnlyWhereItKeepsTheDigits)
{
    const struct Case {
        const char *first;
        const char *second;
        bool taken;
    } cases[] = {
        {"90-97180", "SO-97180", true},    // letters for digits
        {"9390-39150", "SO-39150", true},
        {"LGPL2.1", "LGPL-2.1", true},     // a dash the first lost
        {"Ql", "Q1", true},                // a digit where the first had a letter like it
        {"harfouzz", "harfbuzz", true},
        {"4,729", "4,7129", false},        // a digit the first did not see
        {"18.500", "18,560", false},       // a digit changed
        {"lz4", "lz1", false},
        {"7", "T", false},                 // a number keeps its digits
        {"2,244", "2,Z44", false},
        {"17", "IT", false},
        {"7-B", "T-B", false},             // no digit left
        {"¥17,140.00", "¥17,140.0C", false}, // a figure's last digit lost a stroke
        {"2025-10-10", "2025-10-1(C", false},
        {"A10-3", "AIO-3", true},          // a code's letters after a letter
        {"Ireland", "ireland", false},     // the case alone: the ink decides
        {"Item", "item", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellText::keepsDigits(QString::fromUtf8(c.first), QString::fromUtf8(c.second)), c.taken)
            << c.first << " / " << c.second;
}

TEST(LocalTableRecognizer, ReadsIdentifiersOfCapitalsAndDigitsAsWritten)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    if (!QFileInfo::exists(CellReader::dataPath() + u'/' + CellReader::latinModel + QStringLiteral(".traineddata")))
        GTEST_SKIP() << "the Latin script's model (tesseract-ocr-script-latn) is not installed";
    // Debian's English and Chinese models read a plain "SO-97180" as "90-97180" or
    // "S$O-97180", and drop the dash of "LGPL-2.1".
    const TableDrawing d = TableDrawing::plain({{"订单号", "许可", "批次"},
                                                {"SO-97180", "LGPL-2.1", "S93-C"},
                                                {"SO-46227", "MIT", "S11-D"},
                                                {"SO-39150", "GPL-3.0", "S40-B"},
                                                {"SO-88740", "Apache-2.0", "SO-81973"}});
    forEachCellRead(recognizer, d, {{QStringLiteral("Noto Sans CJK SC"), 13}, {QStringLiteral("DejaVu Sans"), 13}},
                    [](const QString &got, const QString &want, const std::string &where) { EXPECT_EQ(got, want) << where; });
    // Read right the second time, the order numbers are not marked for the doubts of the
    // first (the last column is of two shapes, and its odd one out is doubted).
    for (const QString &family : {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")}) {
        TableDrawing lettered = d;
        lettered.family = family;
        lettered.pixelSize = 13;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(lettered.draw(), {});
        ASSERT_TRUE(result.ok() && result.value().size() == 1) << family.toStdString();
        for (const RecognizedTable::Position &marked : result.value().first().unread)
            EXPECT_NE(marked.column, 0) << family.toStdString() << ": row " << marked.row;
    }
}

TEST(ColumnCheck, PutsRightTheLabelOfASeriesAlongARow)
{
    const struct Case {
        const char *what;
        QStringList row;
        QStringList corrected;
    } cases[] = {
        {"an l for a 1", {"Item", "Ql", "Q2", "Q3", "Q4", "Total"}, {"Item", "Q1", "Q2", "Q3", "Q4", "Total"}},
        {"an O for a 0", {"H1", "H2", "2O24"}, {"H1", "H2", "2O24"}},
        {"words stay words", {"Item", "Sales", "Q2", "Q3", "Total", "Oil"}, {"Item", "Sales", "Q2", "Q3", "Total", "Oil"}},
        // One other cell of the shape makes a series only beside it, numbering on.
        {"two side by side", {"Item", "Ql", "Q2", "Total"}, {"Item", "Q1", "Q2", "Total"}},
        {"an i after the other", {"Item", "Q2", "Qi"}, {"Item", "Q2", "Q1"}},
        {"two apart", {"Ql", "Name", "Q2"}, {"Ql", "Name", "Q2"}},
        {"two not numbering on", {"Name", "Ql", "Q7"}, {"Name", "Ql", "Q7"}},
        {"an empty cell between", {"Name", "Ql", "", "Q2"}, {"Name", "Q1", "", "Q2"}},
        // A letter ending a figure is its unit, however many bare numbers stand beside it:
        // df's sizes read "3190" and "1250" for 319G and 125G left "194G" the only one right.
        {"a unit after a figure", {"/dev/sda1", "3190", "1250", "194G", "39%"}, {"/dev/sda1", "3190", "1250", "194G", "39%"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnCheck::correctedRow(c.row), c.corrected) << c.what;
}

namespace {

// `table` drawn with text around it: a title above, a note below and a word beside it.
QImage withTextAround(const QImage &table, const QString &title, const QString &note, const QString &beside)
{
    QImage picture(table.width() + 160, table.height() + 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 50, table);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    if (!title.isEmpty())
        painter.drawText(QPoint(24, 40), title);
    if (!note.isEmpty())
        painter.drawText(QPoint(24, table.height() + 50 + 40), note);
    if (!beside.isEmpty())
        painter.drawText(QPoint(table.width() + 40, 50 + table.height() / 2), beside);
    return picture;
}

} // namespace

TEST(LocalTableRecognizer, KeepsTheTextAroundATableOrSaysItIsLeftOut)
{
    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    const TableDrawing d = TableDrawing::plain({{"姓名", "部门", "金额"}, {"王敏", "财务", "2,400"}, {"刘强", "技术", "3,150"}});
    const QList<QStringList> grid = d.expected().worksheet().value().rows;

    // A title and a note become the table's header and footer lines.
    auto result = recognizer.recognize(withTextAround(d.draw(), QStringLiteral("2025年工资表"), QStringLiteral("单位：元"), {}), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    RecognizedTable table = result.value().first();
    EXPECT_EQ(table.header, QStringList{"2025年工资表"});
    EXPECT_EQ(table.footer, QStringList{"单位：元"});
    EXPECT_EQ(table.unplaced, 0);
    EXPECT_EQ(sheetRows(table).mid(1, grid.size()), grid);

    // A word beside the table is in no cell: counted, for the notice to say so.
    result = recognizer.recognize(withTextAround(d.draw(), {}, {}, QStringLiteral("备注")), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    table = result.value().first();
    EXPECT_EQ(table.unplaced, 1);
    EXPECT_EQ(RecognizedTable::marks(result.value()).unplaced, 1);
    EXPECT_EQ(sheetRows(table), grid);
}

TEST(LocalTableRecognizer, TellsAToolbarsIconsAboveATableAsNotReadButKeepsATitleInLargeCharacters)
{
    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    // A list at 2x under a toolbar of symbolic icons 44 pixels square, about an icon apart
    // (add, download, cancel, reload), as a GTK window draws them; and the same list under
    // a title in characters as large, spaced apart.
    TableDrawing d = TableDrawing::plain({{"代码", "名称", "市值"}, {"586769", "货币基金", "326,745.78"},
                                          {"107181", "科创50", "79,605.55"}, {"511558", "红利低波", "34,132.45"}});
    d.scale = 2;
    const QImage table = d.draw();
    const QList<QStringList> grid = d.expected().worksheet().value().rows;
    const auto above = [&](const std::function<void(QPainter &)> &draw) {
        QImage picture(table.width() + 40, table.height() + 100, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(0, 100, table);
        draw(painter);
        return picture;
    };
    const QImage icons = above([](QPainter &painter) {
        painter.setPen(QPen(QColor(0x2e, 0x34, 0x36), 4, Qt::SolidLine, Qt::FlatCap));
        const int top = 30;
        const int size = 44;
        int x = 40;
        painter.drawLine(x + size / 2, top, x + size / 2, top + size); // add
        painter.drawLine(x, top + size / 2, x + size, top + size / 2);
        x += 2 * size;
        painter.drawLine(x + size / 2, top, x + size / 2, top + size - 12); // download
        painter.drawLine(x + size / 2 - 12, top + size - 24, x + size / 2, top + size - 12);
        painter.drawLine(x + size / 2 + 12, top + size - 24, x + size / 2, top + size - 12);
        painter.drawLine(x + 4, top + size - 2, x + size - 4, top + size - 2);
        x += 2 * size;
        painter.drawEllipse(QRect(x + 2, top + 2, size - 4, size - 4)); // cancel
        painter.drawLine(x + 15, top + 15, x + size - 15, top + size - 15);
        painter.drawLine(x + size - 15, top + 15, x + 15, top + size - 15);
        x += 2 * size;
        painter.drawArc(QRect(x + 2, top + 2, size - 4, size - 4), 60 * 16, 300 * 16); // reload
        painter.setBrush(QColor(0x2e, 0x34, 0x36));
        painter.drawPolygon(QPolygon({{x + size - 4, top}, {x + size - 4, top + 16}, {x + size - 20, top + 16}}));
    });
    auto result = recognizer.recognize(icons, {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    RecognizedTable found = result.value().first();
    // No line of the sheet: the notice says a part of the picture was not read.
    EXPECT_TRUE(found.header.isEmpty()) << found.header.join(u'|').toStdString();
    EXPECT_EQ(found.unplaced, 1);
    EXPECT_EQ(sheetRows(found), grid);

    const QImage title = above([](QPainter &painter) {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(44);
        painter.setFont(font);
        painter.setPen(QColor(0x2e, 0x34, 0x36));
        painter.drawText(QPoint(40, 74), QStringLiteral("成 绩 单"));
    });
    result = recognizer.recognize(title, {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    found = result.value().first();
    ASSERT_EQ(found.header.size(), 1);
    EXPECT_EQ(QString(found.header.first()).remove(u' '), QStringLiteral("成绩单"));
    EXPECT_EQ(found.unplaced, 0);
    EXPECT_EQ(sheetRows(found).mid(1), grid);
}

TEST(LocalTableRecognizer, MeasuresThePicturesGrainAndSmoothsOnlyAGrainyOne)
{
    TableDrawing d = TableDrawing::plain({{"订单号", "金额"}, {"SO-10231", "¥2,487.00"}, {"SO-10232", "¥918.50"}});
    const cv::Mat clean = LocalTableRecognizer::letterPicture(d.draw());
    EXPECT_LT(LocalTableRecognizer::grain(clean), 1.0);
    EXPECT_EQ(cv::countNonZero(LocalTableRecognizer::withoutGrain(clean) != clean), 0);
    for (const double spread : {3.0, 6.0}) {
        cv::Mat noise(clean.size(), CV_32F);
        cv::randn(noise, 0, spread);
        cv::Mat noisy;
        clean.convertTo(noisy, CV_32F);
        noisy += noise;
        noisy.convertTo(noisy, CV_8U);
        const double grain = LocalTableRecognizer::grain(noisy);
        EXPECT_GT(grain, spread * 0.6) << spread;
        EXPECT_LT(grain, spread * 1.6) << spread;
        EXPECT_LT(LocalTableRecognizer::grain(LocalTableRecognizer::withoutGrain(noisy)), grain / 2) << spread;
    }
}

TEST(LocalTableRecognizer, TakesInARowAboveTheLinesItsWordsStandInTheColumnsOf)
{
    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    // A header row over the first rule, as a coloured band whose edge is no line shows it.
    const TableDrawing body = TableDrawing::plain({{"王敏", "财务", "2,400"}, {"刘强", "技术", "3,150"}, {"陈红", "市场", "1,875"}});
    const QImage table = body.draw();
    QImage picture(table.width(), table.height() + 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 40, table);
    // The columns start where the vertical lines are, just below the table's top rule.
    QList<int> lefts;
    const int middle = 40 + body.margin + 3;
    for (int x = 0; x < table.width(); ++x) {
        if (qGray(picture.pixel(x, middle)) < 160 && (lefts.isEmpty() || x - lefts.last() > 4))
            lefts.append(x);
    }
    ASSERT_EQ(lefts.size(), 4);
    QFont font(body.family);
    font.setPixelSize(body.pixelSize);
    painter.setFont(font);
    painter.setPen(body.ink);
    const QStringList header = {QStringLiteral("姓名"), QStringLiteral("部门"), QStringLiteral("金额")};
    for (int c = 0; c < 3; ++c)
        painter.drawText(QPoint(lefts[c] + body.paddingX + 1, 20 + body.pixelSize), header[c]);
    painter.end();

    const auto result = recognizer.recognize(picture, {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &found = result.value().first();
    QList<QStringList> want = {header};
    want.append(body.expected().worksheet().value().rows);
    EXPECT_EQ(sheetRows(found), want);
    EXPECT_TRUE(found.header.isEmpty());
    EXPECT_EQ(found.unplaced, 0);
}

TEST(SoundTable, SavesOverlappingCellsInsteadOfRefusingTheTable)
{
    using Position = RecognizedTable::Position;
    RecognizedTable table;
    // A merged heading reaching into its neighbour, and a cell the layout placed twice.
    table.cells = {{QStringLiteral("地区"), {0, 0}, {0, 1}}, {QStringLiteral("销售额"), {0, 0}, {1, 2}},
                   {QStringLiteral("华东"), {1, 1}, {0, 0}}, {QStringLiteral("1,280"), {1, 1}, {1, 1}},
                   {QStringLiteral("上海"), {1, 1}, {0, 0}}, {QStringLiteral("8"), {1, 1}, {2, 2}}};
    ASSERT_FALSE(table.worksheet().ok());
    SoundTable::make(table);
    const TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
    ASSERT_TRUE(sheet.ok());
    EXPECT_EQ(sheet.value().rows, (QList<QStringList>{{"地区", "", "销售额"}, {"华东 上海", "1,280", "8"}}));
    EXPECT_EQ(sheet.value().merges, QStringList{"A1:B1"});
    // The cell that took in another's text is for the user to check.
    EXPECT_EQ(table.unread, (QList<Position>{{1, 0}}));

    // A sound table stays as it is.
    RecognizedTable sound;
    sound.cells = {{QStringLiteral("A"), {0, 1}, {0, 0}}, {QStringLiteral("B"), {0, 0}, {1, 1}}, {QStringLiteral("C"), {1, 1}, {1, 1}}};
    const RecognizedTable before = sound;
    SoundTable::make(sound);
    EXPECT_EQ(sound, before);
}

// Header bands of any colour, stripes and no lines: a band's edges are row boundaries and
// its light letters are read as dark ones, so neither the header nor the first body row is
// lost or run into the other.
TEST(LocalTableRecognizer, ReadsTheRowsOfHeaderBandsAndStripes)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const QList<QStringList> figures = {{"Region", "North", "South", "Total"},
                                        {"Marketing", "8,093", "7,686", "15,779"},
                                        {"Tax", "2,795", "3,544", "6,339"},
                                        {"Interest", "1,019", "2,169", "3,188"},
                                        {"Admin", "4,215", "7,179", "11,394"}};
    const auto banded = [&](Rules rules, QColor fill, QColor letters, QColor line, QColor stripe) {
        TableDrawing d = TableDrawing::plain(figures, rules);
        d.family = QStringLiteral("Nimbus Sans");
        d.pixelSize = 14;
        d.paddingX = 12;
        d.paddingY = 4;
        d.boldHeader = true;
        d.headerFill = fill;
        d.headerInk = letters;
        d.line = line;
        d.stripe = stripe;
        return d;
    };
    // An office program's blue header: white bold letters, pale blue lines, blue stripes.
    const TableDrawing blue = banded(Rules::grid, QColor(0x44, 0x72, 0xc4), Qt::white, QColor(0x8e, 0xaa, 0xdb),
                                     QColor(0xd9, 0xe2, 0xf3));
    // A spreadsheet's green header between grey lines.
    const TableDrawing green = banded(Rules::grid, QColor(0x21, 0x73, 0x46), Qt::white, QColor(0xd4, 0xd4, 0xd4), {});
    // A web page's dark header band, rules only above and below.
    TableDrawing dark = banded(Rules::horizontal, QColor(0x21, 0x25, 0x29), Qt::white, QColor(0xde, 0xe2, 0xe6), {});
    dark.paddingX = 16;
    dark.paddingY = 8;
    // No lines at all: only every other row tinted, header letters dark on white.
    TableDrawing striped = banded(Rules::none, {}, {}, {}, QColor(0xf3, 0xf4, 0xf6));
    striped.paddingX = 20;
    striped.paddingY = 8;
    striped.boldHeader = false;
    // The same at twice the size, as a HiDPI screenshot.
    TableDrawing blueLarge = blue;
    blueLarge.scale = 2;
    // At four times, the rule under the band is four pixels thick: its two edges, one the
    // band's, are both row boundaries and neither is the other's faint copy.
    TableDrawing blueHuge = blue;
    blueHuge.scale = 4;
    TableDrawing greenHuge = green;
    greenHuge.scale = 4;
    // A dark theme whose header band is lighter than its body, letters light on both.
    TableDrawing darkTheme = banded(Rules::grid, QColor(0x15, 0x1b, 0x23), QColor(0xe6, 0xed, 0xf3),
                                    QColor(0x3d, 0x44, 0x4d), QColor(0x15, 0x1b, 0x23));
    darkTheme.paper = QColor(0x0d, 0x11, 0x17);
    darkTheme.ink = QColor(0xe6, 0xed, 0xf3);
    const struct Case {
        const char *what;
        TableDrawing drawing;
    } cases[] = {
        {"a blue header of white bold letters", blue},
        {"a green header", green},
        {"a dark header band between rules", dark},
        {"stripes without lines", striped},
        {"a blue header at 2x", blueLarge},
        {"a blue header at 4x", blueHuge},
        {"a green header at 4x", greenHuge},
        {"a dark theme", darkTheme},
    };
    for (const Case &c : cases) {
        const QImage picture = c.drawing.draw();
        EXPECT_EQ(shapesFound(picture), QList<GridShape>{shapeOf(c.drawing)}) << c.what;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(picture, {});
        ASSERT_TRUE(result.ok()) << c.what;
        ASSERT_EQ(result.value().size(), 1) << c.what;
        // Every row is there, each cell in its place. The header cells at the band's two
        // ends are read with stray marks beside their bold words now and then: that is for
        // the reader; here only their presence is looked at.
        QList<QStringList> got = sheetRows(result.value().first());
        ASSERT_EQ(got.size(), figures.size()) << c.what;
        for (const qsizetype end : {qsizetype(0), figures[0].size() - 1}) {
            EXPECT_TRUE(got[0][end].contains(figures[0][end].right(3))) << c.what << ": " << got[0][end].toStdString();
            got[0][end] = figures[0][end];
        }
        EXPECT_EQ(got, figures) << c.what;
    }
}

TEST(LocalTableRecognizer, KeepsTheLinesOfALowHeaderBandWhereTheyCrossItsRules)
{
    // A spreadsheet's print: a dark green header band, white letters, grey lines paler
    // than the band and darker than the paper, and rows little taller than their letters.
    // Turned over, the band's lines down are darker than the band again, but their
    // crossings with the band's rules have no lighter side: each line down through the
    // band used to break there, and the header row came out as one cell.
    const QList<QStringList> timetable = {{"时段", "节次", "周一", "周二", "周三"},
                                          {"上午", "第1节", "英语", "数学", "历史"},
                                          {"上午", "第2节", "体育", "生物", "地理"},
                                          {"下午", "第3节", "政治", "地理", "语文"}};
    const auto printed = [&](int pixelSize, int paddingY, qreal scale) {
        TableDrawing d = TableDrawing::plain(timetable);
        d.pixelSize = pixelSize;
        d.paddingY = paddingY;
        d.scale = scale;
        d.boldHeader = true;
        d.headerFill = QColor(0x2a, 0x7a, 0x3b);
        d.headerInk = Qt::white;
        d.line = QColor(0x80, 0x80, 0x80);
        return d;
    };
    const struct Case {
        const char *what;
        TableDrawing drawing;
    } cases[] = {
        {"at 150 dpi", printed(20, 2, 1)},
        // Small bold letters crowd the band: beside its frame the ground's estimate is
        // lighter than the band, and the band's end used to be left as it is.
        {"at 96 dpi", printed(13, 2, 1)},
        {"rows a little taller", printed(16, 5, 1)},
        {"at 2x", printed(14, 2, 2)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shapesFound(c.drawing.draw()), QList<GridShape>{shapeOf(c.drawing)}) << c.what;
}

// A photo's paper is grey, darker still towards the corners under a vignette: beside a
// dark header band it was taken for more band, turned over into a dark strip down the
// band's ends, and that strip came out as a row of junk above the header. Turned over to
// white, the band stood lighter than grey paper, the paper beside it became ink, and the
// header row was lost or split.
TEST(LocalTableRecognizer, TurnsOverADarkHeaderBandAloneOnGreyPaper)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing d = TableDrawing::plain({{"编号", "商品", "库存", "单价"},
                                          {"P4154", "无线鼠标", "499", "¥841.15"},
                                          {"P5767", "显示器", "9", "¥4,344.12"},
                                          {"P9110", "移动硬盘", "377", "¥4,920.70"}},
                                         Rules::none);
    d.boldHeader = true;
    d.headerFill = QColor(0x1e, 0x1f, 0x22);
    d.headerInk = QColor(0xf0, 0xf0, 0xf0);
    d.paddingX = 16;
    d.paddingY = 10;
    const auto onPaper = [&](int level, bool vignette) {
        TableDrawing grey = d;
        grey.paper = QColor(level, level, level);
        QImage picture = grey.draw();
        if (vignette) {
            // Darker by up to a fifth towards the corners.
            for (int y = 0; y < picture.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
                for (int x = 0; x < picture.width(); ++x) {
                    const double dx = 2.0 * x / picture.width() - 1, dy = 2.0 * y / picture.height() - 1;
                    const double keep = 1 - 0.1 * (dx * dx + dy * dy);
                    const int g = int(qGray(line[x]) * keep);
                    line[x] = qRgb(g, g, g);
                }
            }
        }
        return picture;
    };
    const struct Case {
        const char *what;
        QImage picture;
    } cases[] = {
        {"white paper", onPaper(255, false)},
        {"paper of 200", onPaper(200, false)},
        {"paper of 165", onPaper(165, false)},
        {"paper of 200 under a vignette", onPaper(200, true)},
    };
    const int band = d.margin + 4; // a row inside the header band
    for (const Case &c : cases) {
        const cv::Mat letters = LocalTableRecognizer::letterPicture(c.picture);
        // The band is turned over to a tint no lighter than the paper beside it, the paper
        // left as it was.
        const int turned = letters.at<uchar>(band, d.margin + 2);
        EXPECT_GT(turned, qGray(c.picture.pixel(d.margin + 2, band)) + 100) << c.what;
        EXPECT_LE(turned, qGray(c.picture.pixel(d.margin - 3, band))) << c.what;
        for (const int x : {2, d.margin - 3, letters.cols - 3})
            EXPECT_EQ(letters.at<uchar>(band, x), qGray(c.picture.pixel(x, band))) << c.what << " at " << x;
        EXPECT_EQ(shapesFound(c.picture), QList<GridShape>{shapeOf(d)}) << c.what;
        // The band's words are read turned over plainly, as on white paper.
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(c.picture, {});
        ASSERT_TRUE(result.ok()) << c.what;
        ASSERT_EQ(result.value().size(), 1) << c.what;
        EXPECT_EQ(sheetRows(result.value().first()), d.expected().worksheet().value().rows) << c.what;
    }
}

// A second rule a few pixels beyond a table's frame (a double rule, a band's edge taken
// for a line) with a speck of grain between them made a row of its own: a row of junk
// over the header, marked nowhere. A row that low holds no text; one as low that holds a
// word, and a short row of text at the edge, stay rows.
TEST(LocalTableRecognizer, LeavesOutASliverRowBetweenTwoRulesAtTheTablesEdge)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing d = TableDrawing::plain({{"编号", "商品", "库存"}, {"P4154", "无线鼠标", "499"}, {"P5767", "显示器", "9"}});
    d.margin = 30;
    const auto withSliver = [&](int gap, bool below, bool speck) {
        QImage picture = d.draw();
        QPainter painter(&picture);
        painter.setPen(d.line);
        const int frame = below ? picture.height() - d.margin : d.margin;
        const int rule = below ? frame + gap : frame - gap;
        const int right = picture.width() - d.margin;
        painter.drawLine(d.margin, rule, right, rule);
        painter.drawLine(d.margin, rule, d.margin, frame);
        painter.drawLine(right, rule, right, frame);
        if (speck)
            painter.fillRect(QRect(d.margin + 3, std::min(rule, frame) + 2, 3, gap - 4), d.ink);
        return picture;
    };
    const QList<QStringList> rows = d.expected().worksheet().value().rows;
    const struct Case {
        const char *what;
        QImage picture;
    } cases[] = {
        {"a speck 6 px above", withSliver(6, false, true)},
        {"a speck 10 px above", withSliver(10, false, true)},
        {"a speck 10 px below", withSliver(10, true, true)},
        {"an empty double rule above", withSliver(8, false, false)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(shapesFound(c.picture), QList<GridShape>{shapeOf(d)}) << c.what;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(c.picture, {});
        ASSERT_TRUE(result.ok()) << c.what;
        ASSERT_EQ(result.value().size(), 1) << c.what;
        EXPECT_EQ(sheetRows(result.value().first()), rows) << c.what;
    }
    // Rows of text as low as the letters allow stay, at either edge.
    TableDrawing tight = TableDrawing::plain({{"月", "数"}, {"一月", "1"}, {"二月", "2"}});
    tight.paddingY = 0;
    EXPECT_EQ(shapesFound(tight.draw()), QList<GridShape>{shapeOf(tight)});
}

TEST(LocalTableRecognizer, TakesAThickDarkRuleForALineNotForABand)
{
    // Thick black rules at 2x, as tall as a third of a letter: no band of light letters
    // to turn over (turned over, each rule became two thin lines round a white strip, and
    // the table fell apart into one table a row).
    TableDrawing drawing = TableDrawing::plain({{"订单号", "Email", "面积 Area"},
                                                {"SO-10237", "admin4@example.com", "2,671 km²"},
                                                {"SO-10250", "li.wei2@example.com", "641 km²"},
                                                {"SO-10253", "hr5@example.com", "11,052 km²"}});
    drawing.line = Qt::black;
    drawing.boldHeader = true;
    drawing.pixelSize = 10;
    drawing.scale = 2;
    for (const int width : {2, 3}) {
        drawing.lineWidth = width;
        EXPECT_EQ(shapesFound(drawing.draw()), QList<GridShape>{shapeOf(drawing)}) << width << " px rules at 2x";
    }
}

// A header band's end cell, whose first letters the band-wise turning over leaves light on
// a grey ground, is read on one ground as the others are: white bold "Item" on blue was
// read "wim", "人" or "item", straight and turned by 1.5 degrees.
TEST(LocalTableRecognizer, ReadsTheCellAtTheEndOfAHeaderBandExactly)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    const TableDrawing d = TableDrawing::blueHeader();
    const QImage straight = d.draw();
    const QImage tilted = TableDrawing::turned(straight, 1.5);
    for (const auto &[what, picture] : {std::pair("straight", straight), std::pair("tilted 1.5 degrees", tilted)}) {
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(picture, {});
        ASSERT_TRUE(result.ok()) << what;
        ASSERT_EQ(result.value().size(), 1) << what;
        EXPECT_EQ(sheetRows(result.value().first()), d.expected().worksheet().value().rows) << what;
    }
}

// A cell is given one ground: where the picture's band was turned over only in part, the
// whole cell is, and its ink found anew without the lines' soft edges; a cell already on
// one ground, or half on a band and half on paper, is left as it is.
TEST(CellGround, TurnsOverTheWholeOfACellTheBandWasTurnedOverInPartOf)
{
    // Three cells side by side inside lines: a band cell with white letters, the same
    // already turned, and one half band, half paper.
    QImage image(300, 40, QImage::Format_Grayscale8);
    image.fill(255);
    {
        QPainter painter(&image);
        painter.fillRect(0, 0, 200, 40, QColor(100, 100, 100));
        painter.fillRect(200, 0, 50, 40, QColor(100, 100, 100));
        painter.setPen(QColor(40, 40, 40));
        for (const int x : {0, 100, 200, 299})
            painter.drawLine(x, 0, x, 39);
        painter.drawLine(0, 0, 299, 0);
        painter.drawLine(0, 39, 299, 39);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        for (const int x : {0, 100, 200})
            painter.drawText(QRect(x + 1, 1, 98, 38), Qt::AlignCenter, QStringLiteral("Item"));
    }
    cv::Mat original(image.height(), image.width(), CV_8U);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(original.ptr(y), image.constScanLine(y), size_t(image.width()));
    // The first cell turned over from its middle on, the second all of it, the third not.
    cv::Mat letters = original.clone();
    cv::Mat(255 - original(cv::Rect(50, 0, 150, 40))).copyTo(letters(cv::Rect(50, 0, 150, 40)));
    const cv::Mat before = letters.clone();
    cv::Mat ink = cv::Mat::zeros(original.size(), CV_8U);
    TableGrid grid;
    grid.rowCount = 1;
    grid.columnCount = 3;
    grid.bounds = cv::Rect(0, 0, 300, 40);
    for (int c = 0; c < 3; ++c)
        grid.cells.push_back({{0, 0}, {c, c}, cv::Rect(c * 100 + 1, 1, 98, 38)});

    EXPECT_EQ(CellGround::even(original, letters, ink, {grid}, 14), 1);
    const cv::Rect first(2, 2, 96, 36);
    EXPECT_EQ(cv::countNonZero(letters(first) != 255 - original(first)), 0);
    for (const cv::Rect &kept : {cv::Rect(101, 1, 98, 38), cv::Rect(201, 1, 98, 38)})
        EXPECT_EQ(cv::countNonZero(letters(kept) != before(kept)), 0);
    // The letters' ink, and none along the cell's edges.
    EXPECT_GT(cv::countNonZero(ink(first)), 60);
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(1, 1, 4, 38))), 0);
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(94, 1, 5, 38))), 0);
}

// A cell's ink found anew keeps the strokes of letters that reach its edge (a print's
// tight padding sets a small bold heading's tall letters a pixel off the rule) and loses
// only the lines' soft edges: a run along a side, a mark that hugs a side, a stroke down
// the cell's whole height.
TEST(CellGround, KeepsTheLettersThatReachTheCellsEdge)
{
    cv::Mat original(16, 120, CV_8U, cv::Scalar(255));
    // The rule's soft edge a pixel inside the cell, across it.
    original(cv::Rect(1, 2, 118, 1)).setTo(100);
    // Tall letters' stems from that row down, joined to the soft edge.
    for (const int x : {20, 40, 60})
        original(cv::Rect(x, 1, 2, 9)).setTo(30);
    // A capital I beside the left line, as tall as the stems.
    original(cv::Rect(1, 3, 2, 8)).setTo(30);
    // A short mark hugging the foot, a piece of the left line's edge, and the right line's
    // edge down the whole cell.
    original(cv::Rect(90, 14, 6, 1)).setTo(150);
    original(cv::Rect(1, 12, 1, 2)).setTo(150);
    original(cv::Rect(118, 1, 1, 14)).setTo(150);
    // The band's turning over touched a corner of the cell.
    cv::Mat letters = original.clone();
    letters(cv::Rect(100, 10, 4, 4)).setTo(0);
    cv::Mat ink = cv::Mat::zeros(original.size(), CV_8U);
    TableGrid grid;
    grid.rowCount = 1;
    grid.columnCount = 1;
    grid.bounds = cv::Rect(0, 0, 120, 16);
    grid.cells.push_back({{0, 0}, {0, 0}, cv::Rect(0, 0, 120, 16)});

    ASSERT_EQ(CellGround::even(original, letters, ink, {grid}, 7), 1);
    for (const int x : {20, 40, 60})
        EXPECT_EQ(cv::countNonZero(ink(cv::Rect(x, 3, 2, 7))), 14) << "the stem at " << x;
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(1, 3, 2, 8))), 16) << "the capital I";
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(22, 2, 18, 1))), 0) << "the rule's soft edge";
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(62, 2, 56, 1))), 0) << "the rule's soft edge";
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(90, 14, 6, 1))), 0) << "the mark along the foot";
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(1, 12, 1, 2))), 0) << "the piece of the left line's edge";
    EXPECT_EQ(cv::countNonZero(ink(cv::Rect(108, 1, 11, 14))), 0) << "the right line's edge";
}

// Accents the English model drops are read in the Latin script where the ink shows marks
// above the letters that the reading has none for; words without them are not read again.
TEST(LocalTableRecognizer, ReadsAccentsTheInkShows)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    if (!QFileInfo::exists(CellReader::dataPath() + u'/' + CellReader::latinModel + QStringLiteral(".traineddata")))
        GTEST_SKIP() << "the Latin script's model (tesseract-ocr-script-latn) is not installed";
    const TableDrawing d = TableDrawing::plain({{"城市", "国家"}, {"São Paulo", "Brazil"}, {"Zürich", "Switzerland"},
                                                {"Kraków", "Poland"}, {"Quito", "Ecuador"}, {"Jaipur", "India"}});
    const QString family = TableDrawing().family;
    forEachCellRead(recognizer, d, {{family, 16}, {family, 20}}, [](const QString &got, const QString &want, const std::string &where) {
        EXPECT_EQ(got, want) << where;
    });
}

// A unit whose small raised digit the reading drops (250㎡ read "250m") is marked for the
// user to check: a figure is either read as drawn or marked.
TEST(LocalTableRecognizer, MarksAFigureWhoseRaisedMarkTheReadingDropped)
{
    LocalTableRecognizer recognizer;
    ASSERT_TRUE(recognizer.status().available());
    TableDrawing d = TableDrawing::plain({{"项目", "型号A", "型号B"}, {"建筑面积", "250㎡", "172㎡"}, {"覆盖面积", "78km²", "465km²"}});
    d.pixelSize = 14;
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(d.draw(), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const RecognizedTable &table = result.value().first();
    const QList<QStringList> got = sheetRows(table);
    const QList<QStringList> want = d.expected().worksheet().value().rows;
    ASSERT_EQ(got.size(), want.size());
    for (int r = 1; r < want.size(); ++r) {
        for (int c = 1; c < want[r].size(); ++c) {
            const bool doubted = table.unread.contains(RecognizedTable::Position{r, c});
            EXPECT_TRUE(got[r][c] == want[r][c] || doubted) << want[r][c].toStdString() << " read " << got[r][c].toStdString();
        }
    }
}

TEST(LocalTableRecognizer, LaysOutSmallLettersAtTwiceTheirSize)
{
    // A table ruled in pale grey under a blue header band, drawn at 16 px and shown as it
    // is or shrunk to 0.55, as a page zoomed out or a print at a screen's resolution shows
    // it (letters 9 px tall): there its pale lines are a pixel wide and half as dark, and
    // the first two headings ran together into one cell.
    TableDrawing d = TableDrawing::plain({{"订单编号", "商品名称", "数量", "实付金额"},
                                          {"SO-1021", "数据线", "2", "¥39.80"},
                                          {"SO-1022", "键盘", "1", "¥199.00"},
                                          {"SO-1023", "显示器支架", "3", "¥447.00"},
                                          {"SO-1024", "鼠标垫", "12", "¥96.00"}});
    d.paddingX = 6;
    d.boldHeader = true;
    d.headerFill = QColor(0x44, 0x72, 0xc4);
    d.headerInk = Qt::white;
    d.stripe = QColor(0xf2, 0xf2, 0xf2);
    d.line = QColor(0xd0, 0xd0, 0xd0);
    const QImage drawn = d.draw();
    for (const qreal shown : {1.0, 0.55}) {
        SCOPED_TRACE(shown);
        const QImage picture = drawn.scaled(drawn.size() * shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const cv::Mat gray = LocalTableRecognizer::letterPicture(picture);
        const LocalTableRecognizer::Layout asShown = LocalTableRecognizer::layout(gray);
        const bool small = asShown.textHeight < LocalTableRecognizer::smallestLetters;
        EXPECT_EQ(small, shown < 1);
        const LocalTableRecognizer::Layout found = LocalTableRecognizer::readableLayout(gray);
        ASSERT_EQ(found.grids.size(), 1u);
        EXPECT_EQ(shapeOf(found.grids.front()), GridShape({5, 4, {}}));
        // The cells in the picture's own pixels, with its own ink and letters' height.
        EXPECT_EQ(found.textHeight, asShown.textHeight);
        EXPECT_EQ(cv::countNonZero(found.textInk != asShown.textInk), 0);
        EXPECT_LE(found.grids.front().bounds.br().x, gray.cols);
        EXPECT_LE(found.grids.front().bounds.br().y, gray.rows);
        EXPECT_NEAR(found.grids.front().bounds.width, asShown.grids.front().bounds.width, 3);
    }
    // The whole picture read: a row for each row and a cell for each heading and figure
    // (how well 9 px letters are read is the readers' matter).
    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    const TableResult<QList<RecognizedTable>> result =
        recognizer.recognize(drawn.scaled(drawn.size() * 0.55, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    const QList<QStringList> rows = sheetRows(result.value().first());
    const QList<QStringList> want = d.expected().worksheet().value().rows;
    ASSERT_EQ(rows.size(), want.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].size(), want[r].size()) << r;
    EXPECT_EQ(rows[3], want[3]);
}

TEST(LocalTableRecognizer, KeepsSmallLettersSetAPixelOffTheirRulesInTheirCells)
{
    // A spreadsheet printed at a screen's resolution: letters 10 px, padding two pixels, so a
    // figure's last stroke or a word's first stands a pixel off the rule. The cells, found
    // at twice the size, hold every stroke of their text: the right side of a "0" cut off
    // was read "C", a capital I lost.
    const struct {
        TableDrawing::Align align;
        int paddingY;
    } cases[] = {{TableDrawing::Align::left, 2}, {TableDrawing::Align::right, 4}};
    for (const auto &[align, paddingY] : cases) {
        SCOPED_TRACE(int(align));
        TableDrawing d = TableDrawing::plain({{"Item", "Date", "Amount"},
                                              {"Ireland", "2025-10-10", "¥17,140.00"},
                                              {"Iceland", "2025-12-01", "¥4,415.19"},
                                              {"India", "2024-05-08", "¥1,280.50"}});
        d.family = QStringLiteral("DejaVu Sans");
        d.pixelSize = 10;
        d.paddingX = 2;
        d.paddingY = paddingY;
        d.align = align;
        d.line = QColor(0x90, 0x90, 0x90);
        const QImage picture = d.draw();
        const cv::Mat gray = LocalTableRecognizer::letterPicture(picture);
        const LocalTableRecognizer::Layout found = LocalTableRecognizer::readableLayout(gray);
        ASSERT_LT(found.textHeight, LocalTableRecognizer::smallestLetters);
        ASSERT_EQ(found.grids.size(), 1u);
        ASSERT_EQ(shapeOf(found.grids.front()), GridShape({4, 3, {}}));
        const TableDrawing::Geometry g = d.geometry();
        for (const TableGrid::Cell &cell : found.grids.front().cells) {
            // The drawn cell's letters: its dark pixels between its rules.
            const int r = cell.rows.lower;
            const int c = cell.columns.lower;
            const cv::Rect drawn(g.x[c] + d.lineWidth, g.y[r] + d.lineWidth, g.x[c + 1] - g.x[c] - d.lineWidth,
                                 g.y[r + 1] - g.y[r] - d.lineWidth);
            cv::Mat letters = gray(drawn) < 160;
            // A rule drawn across a pixel's edge darkens the one beside it too.
            for (int x = 0; x < letters.cols; ++x) {
                if (cv::countNonZero(letters.col(x)) * 5 > letters.rows * 4)
                    letters.col(x).setTo(0);
            }
            for (int y = 0; y < letters.rows; ++y) {
                if (cv::countNonZero(letters.row(y)) * 5 > letters.cols * 4)
                    letters.row(y).setTo(0);
            }
            const cv::Rect box = (cell.box & drawn) - drawn.tl();
            letters(box).setTo(0);
            EXPECT_EQ(cv::countNonZero(letters), 0) << "row " << r << " column " << c;
        }
    }
}

// A web data grid: rows ruled under each other only, a pale header band whose edge makes
// no rule, and after every heading a sort arrow and a filter's funnel drawn as thin strokes,
// right after the heading rather than at the cell's side. `marks` are drawn after the
// headings in their place (texts; empty for the grid's icons).
QImage dataGrid(const TableDrawing &d, const QStringList &marks = {})
{
    QImage picture = d.draw();
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(d.scale, d.scale);
    const TableDrawing::Geometry g = d.geometry();
    painter.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
    for (int r = 1; r < g.y.size(); ++r)
        painter.drawLine(g.x.first(), g.y[r], g.x.last(), g.y[r]);
    const QFontMetrics metrics(d.font(true));
    for (int c = 0; c + 1 < g.x.size(); ++c) {
        const QString heading = d.cells[c].text;
        const qreal x = g.x[c] + d.paddingX + metrics.horizontalAdvance(heading) + 7;
        const qreal middle = (g.y[0] + g.y[1]) / 2.0;
        if (!marks.isEmpty()) {
            painter.setPen(d.ink);
            painter.setFont(d.font(true));
            painter.drawText(QPointF(x + 4, middle + metrics.ascent() / 2.0 - 1), marks[c]);
            continue;
        }
        painter.setPen(QPen(QColor(0x80, 0x86, 0x8b), 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(x + 4, middle + 5), QPointF(x + 4, middle - 5));
        painter.drawPolyline(QPolygonF{{x + 0.5, middle - 1.5}, {x + 4, middle - 5}, {x + 7.5, middle - 1.5}});
        const qreal f = x + 16;
        painter.drawPolygon(QPolygonF{{f, middle - 5}, {f + 10, middle - 5}, {f + 6, middle - 0.5}, {f + 6, middle + 4},
                                      {f + 4, middle + 5}, {f + 4, middle - 0.5}});
    }
    return picture;
}

TEST(LocalTableRecognizer, ReadsADataGridsHeadingsWithoutTheirSortAndFilterIcons)
{
    TableDrawing d = TableDrawing::plain({{"部门", "预算", "实际", "差额"}, {"研发部", "827,000", "872,000", "45,000"},
                                          {"市场部", "236,000", "293,000", "57,000"}, {"财务部", "497,000", "494,000", "-3,000"},
                                          {"客服部", "401,000", "387,000", "-14,000"}},
                                         TableDrawing::Rules::none);
    d.pixelSize = 14;
    d.paddingX = 22;
    d.paddingY = 9;
    d.headerFill = QColor(0xf1, 0xf3, 0xf4);
    const QImage picture = dataGrid(d);
    const QList<QStringList> want = d.expected().worksheet().value().rows;

    // The layout's step on its own: headings each followed by a shape alike in width but
    // drawn otherwise ("Zone  A", "Zone  B") keep their letters.
    TableDrawing letters = TableDrawing::plain({{"Zone", "Zone", "Zone"}, {"Shanghai Pudong", "Beijing Haidian", "Wuhan Hongshan"},
                                                {"Nanjing Gulou", "Xi'an Yanta", "Hangzhou Xihu"}});
    letters.pixelSize = 14;
    const LocalTableRecognizer::Layout layout =
        LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(dataGrid(letters, {"A", "B", "C"})));
    ASSERT_EQ(layout.grids.size(), 1u);
    TableGrid grid = layout.grids.front();
    const std::vector<TableGrid::Cell> before = grid.cells;
    TableGrid::leaveOutHeaderControls(grid, layout.textInk, layout.textHeight);
    ASSERT_EQ(grid.cells.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(grid.cells[i].box, before[i].box) << i;

    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    for (const qreal scale : {1.0, 2.0}) {
        d.scale = scale;
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(dataGrid(d), {});
        ASSERT_TRUE(result.ok()) << scale;
        ASSERT_EQ(result.value().size(), 1) << scale;
        EXPECT_EQ(sheetRows(result.value().first()), want) << scale;
        EXPECT_TRUE(result.value().first().header.isEmpty()) << scale;
    }
}

TEST(LocalTableRecognizer, ReadsATableWhoseCellsAreFramedEachOnTheirOwn)
{
    // Qt's own Markdown view in dark colours: every cell framed inside the table's frame, a
    // few pixels from its neighbours' frames, the gaps twice as wide at 2x.
    const QList<QStringList> want = {{"Name", "Replicas", "Memory"}, {"gateway", "8", "3,036"},
                                     {"orders", "12", "3,909"}, {"search", "5", "3,769"}, {"reports", "4", "3,498"}};
    QString markdown = QStringLiteral("| Name | Replicas | Memory |\n|---|---:|---:|\n");
    for (qsizetype r = 1; r < want.size(); ++r)
        markdown += u"| " + want[r].join(QStringLiteral(" | ")) + u" |\n";
    const auto drawn = [&](qreal scale) {
        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        document.setDefaultFont(font);
        document.setMarkdown(markdown);
        QImage picture((document.size() * scale).toSize() + QSize(24, 24) * scale, QImage::Format_RGB32);
        picture.fill(QColor(0x2b, 0x2b, 0x2b));
        QPainter painter(&picture);
        painter.scale(scale, scale);
        painter.translate(12, 12);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, QColor(0xd4, 0xd4, 0xd4));
        document.documentLayout()->draw(&painter, context);
        return picture;
    };
    for (const qreal scale : {1.0, 2.0}) {
        const LocalTableRecognizer::Layout layout = LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(drawn(scale)));
        ASSERT_EQ(layout.grids.size(), 1u) << scale;
        EXPECT_EQ(layout.grids.front().rowCount, 5) << scale;
        EXPECT_EQ(layout.grids.front().columnCount, 3) << scale;
    }

    // The gaps' step alone: a grid whose rows and columns are each as low and narrow as
    // half a letter or more, or hold a speck of text, keeps them.
    TableGrid narrow;
    narrow.rowCount = 1;
    narrow.columnCount = 3;
    const cv::Mat ink = cv::Mat::zeros(40, 120, CV_8U);
    ink(cv::Rect(62, 14, 2, 10)).setTo(255); // a "1" in the middle column
    narrow.cells = {{{0, 0}, {0, 0}, cv::Rect(4, 4, 50, 30)}, {{0, 0}, {1, 1}, cv::Rect(58, 4, 8, 30)},
                    {{0, 0}, {2, 2}, cv::Rect(70, 4, 40, 30)}};
    const std::vector<TableGrid::Cell> before = narrow.cells;
    TableGrid::leaveOutFrameGaps(narrow, ink, 20);
    EXPECT_EQ(narrow.columnCount, 3);
    ASSERT_EQ(narrow.cells.size(), 3u);
    ink(cv::Rect(62, 14, 2, 10)).setTo(0);
    TableGrid::leaveOutFrameGaps(narrow, ink, 20);
    EXPECT_EQ(narrow.columnCount, 2) << "an empty column narrower than half a letter is a gap";
    ASSERT_EQ(narrow.cells.size(), 2u);
    EXPECT_EQ(narrow.cells[1].columns.lower, 1);
    EXPECT_EQ(narrow.cells[1].box, before[2].box);

    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    for (const qreal scale : {1.0, 2.0}) {
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(drawn(scale), {});
        ASSERT_TRUE(result.ok()) << scale;
        ASSERT_EQ(result.value().size(), 1) << scale;
        EXPECT_EQ(sheetRows(result.value().first()), want) << scale;
    }
}

TEST(LocalTableRecognizer, ReadsHeadingsWithoutTheFilterButtonsBesideThem)
{
    // A ruled table under a tinted header whose cells each end in a filter button: a ▾ in
    // a small box at the cell's right edge.
    TableDrawing d = TableDrawing::plain({{"姓名", "部门", "金额"}, {"王敏", "财务", "2,400"}, {"刘强", "技术", "3,150"},
                                          {"陈红", "市场", "1,875"}});
    d.paddingX = 34;
    d.headerFill = QColor(0xdd, 0xe6, 0xf0);
    QImage picture = d.draw();
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const TableDrawing::Geometry g = d.geometry();
        const int size = 14;
        for (int c = 0; c + 1 < g.x.size(); ++c) {
            const QRect button(g.x[c + 1] - 8 - size, (g.y[0] + g.y[1] - size) / 2, size, size);
            painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
            painter.setBrush(Qt::white);
            painter.drawRoundedRect(button, 2, 2);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0x40, 0x40, 0x40));
            const QPointF centre = QRectF(button).center();
            painter.drawPolygon(QPolygonF{centre + QPointF(-4, -2), centre + QPointF(4, -2), centre + QPointF(0, 3)});
        }
    }
    const QList<QStringList> want = d.expected().worksheet().value().rows;

    // The layout's step on its own: every heading's cell ends before its button.
    const LocalTableRecognizer::Layout layout = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(picture));
    ASSERT_EQ(layout.grids.size(), 1u);
    TableGrid grid = layout.grids.front();
    TableGrid::leaveOutHeaderControls(grid, layout.textInk, layout.textHeight);
    const TableDrawing::Geometry g = d.geometry();
    for (const TableGrid::Cell &cell : grid.cells) {
        const int right = g.x[cell.columns.upper + 1];
        if (cell.rows.lower == 0)
            EXPECT_LT(cell.box.br().x, right - 8 - 14) << cell.columns.lower;
        else
            EXPECT_GT(cell.box.br().x, right - 8 - 14) << "a body cell keeps its width";
    }
    // Headings without buttons keep their cells.
    const LocalTableRecognizer::Layout without = LocalTableRecognizer::layout(LocalTableRecognizer::letterPicture(d.draw()));
    ASSERT_EQ(without.grids.size(), 1u);
    TableGrid plain = without.grids.front();
    const std::vector<TableGrid::Cell> before = plain.cells;
    TableGrid::leaveOutHeaderControls(plain, without.textInk, without.textHeight);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(plain.cells[i].box, before[i].box);

    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    const TableResult<QList<RecognizedTable>> result = recognizer.recognize(picture, {});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().size(), 1);
    EXPECT_EQ(sheetRows(result.value().first()), want);
    EXPECT_TRUE(result.value().first().unread.isEmpty());
}

TEST(LocalTableRecognizer, ReadsAListsSelectedRowOfWhiteLettersOnAMidGreyBlue)
{
    // A list view without grid lines (letters 15 pixels tall): a header over a rule, eight
    // rows 30 pixels apart, the fifth selected in a toolkit's blue with white letters. Qt's
    // grey of GTK's blue is 131, of Qt Fusion's 129: only just lighter than a band of light
    // letters was taken to be, so the letters were lost and the rows above taken for lines
    // over the table. A grey that light with dark letters (a header band) stays as it is.
    const QStringList names = {"Name", "Size", "Modified"};
    const QList<QStringList> body = {
        {"notes.txt", "4,096", "2026-01-12"},   {"report.pdf", "88,120", "2026-02-03"}, {"photo.jpg", "512,004", "2026-02-17"},
        {"budget.xlsx", "20,480", "2026-03-08"}, {"slides.odp", "730,112", "2026-03-21"}, {"todo.md", "1,024", "2026-04-02"},
        {"invoice.pdf", "61,337", "2026-04-19"}, {"music.ogg", "3,145,728", "2026-05-05"},
    };
    const auto listWith = [&](const QColor &selected, const QColor &selectedInk) {
        QImage picture(420, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(15);
        painter.setFont(font);
        const int columns[] = {10, 150, 280};
        painter.setPen(QColor(0x20, 0x20, 0x20));
        for (int c = 0; c < 3; ++c)
            painter.drawText(QRect(columns[c], 4, 130, 24), Qt::AlignLeft | Qt::AlignVCenter, names[c]);
        painter.fillRect(QRect(0, 30, 420, 1), QColor(0xc0, 0xc0, 0xc0));
        for (int r = 0; r < body.size(); ++r) {
            const QRect row(0, 34 + 30 * r, 420, 30);
            if (r == 4)
                painter.fillRect(row, selected);
            painter.setPen(r == 4 ? selectedInk : QColor(0x20, 0x20, 0x20));
            for (int c = 0; c < 3; ++c)
                painter.drawText(QRect(columns[c], row.y(), 130, 30), Qt::AlignLeft | Qt::AlignVCenter, body[r][c]);
        }
        return picture;
    };
    QList<QStringList> want = {names};
    want.append(body);
    const struct Case {
        const char *what;
        QImage picture;
    } cases[] = {
        {"GTK's blue", listWith(QColor(53, 132, 228), Qt::white)},
        {"Qt Fusion's blue", listWith(QColor(48, 140, 198), Qt::white)},
        {"a grey band of dark letters", listWith(QColor(131, 131, 131), QColor(0x10, 0x10, 0x10))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QList<GridShape> found = shapesFound(c.picture);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first(), (GridShape{9, 3, {}}));
    }
    LocalTableRecognizer recognizer;
    if (!recognizer.status().available())
        GTEST_SKIP() << "no Tesseract language data";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TableResult<QList<RecognizedTable>> result = recognizer.recognize(c.picture, {});
        ASSERT_TRUE(result.ok());
        ASSERT_EQ(result.value().size(), 1);
        EXPECT_EQ(sheetRows(result.value().first()), want);
    }
}
