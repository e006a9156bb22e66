// Which cells of a table laid out by its text alone are marked for checking: those that do
// not fall into the columns as the rest of their rows do, and none that do.
#include "LayoutDoubt.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Cell = LayoutDoubt::Cell;

// A file list's rows, one cell a column; `across` replaces one row's cells from its
// column on by one cell across the rest of the row with the texts joined.
std::vector<Cell> fileList(const QList<QStringList> &rows)
{
    std::vector<Cell> cells;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c)
            cells.push_back({{r, r}, {c, c}, rows[r][c]});
    }
    return cells;
}

const QList<QStringList> files = {
    {QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("修改日期"), QStringLiteral("类型")},
    {QStringLiteral("IMG_4821.jpg"), QStringLiteral("163 bytes"), QStringLiteral("2026-01-19 21:48"), QStringLiteral("JPEG 图像")},
    {QStringLiteral("backup_0915.zip"), QStringLiteral("373.6 KB"), QStringLiteral("2026-07-16 06:23"), QStringLiteral("压缩包")},
    {QStringLiteral("screenshot 14.png"), QStringLiteral("422.5 KB"), QStringLiteral("2026-10-10 05:39"), QStringLiteral("PNG 图像")},
    {QStringLiteral("video_0412.mp4"), QStringLiteral("2.8 GB"), QStringLiteral("2026-02-05 21:22"), QStringLiteral("MP4 视频")},
    {QStringLiteral("预算 2026.xlsx"), QStringLiteral("408.5 MB"), QStringLiteral("2026-06-24 10:03"), QStringLiteral("Excel 表格")},
};

std::vector<QString> doubtedTexts(const std::vector<Cell> &cells)
{
    const std::vector<bool> doubted = LayoutDoubt::doubted(cells);
    std::vector<QString> texts;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (doubted[i])
            texts.push_back(cells[i].text);
    }
    return texts;
}

} // namespace

TEST(LayoutDoubt, MarksOnlyTheCellsThatDoNotFallIntoTheColumnsAsTheOthersDo)
{
    // A list read right: names with figures in them ("screenshot 14.png", "MP4 视频"), a
    // date and a time in every cell of a column, sizes with their units. Nothing is marked.
    EXPECT_TRUE(doubtedTexts(fileList(files)).empty());

    struct Case {
        const char *what;
        int row, column;
        QString text; // the cell's reading, in place of the list's
        bool across;  // the cell reaches over the next column, which has no cell of its own
        std::vector<QString> doubted;
    };
    const QString date5 = files[5][2];
    const Case cases[] = {
        {"a size run on into the date beside it", 1, 1, QStringLiteral("163 bytes 2026-01-19 21:48"), true, {QStringLiteral("163 bytes 2026-01-19 21:48")}},
        {"a name and its size read as one phrase", 2, 0, QStringLiteral("backup_0915.zip 373.6 KB"), true, {QStringLiteral("backup_0915.zip 373.6 KB")}},
        {"two rows' sizes in one cell", 3, 1, QStringLiteral("422.5 KB\n2.8 GB"), false, {QStringLiteral("422.5 KB\n2.8 GB")}},
        // Two values in a cell of one column: the next column's text moved in, and each cell
        // after it holds its right neighbour's.
        {"a size with the next column's figure", 4, 1, QStringLiteral("2.8 GB 2026"), false,
         {QStringLiteral("2.8 GB 2026"), files[4][2], files[4][3]}},
        {"a date with a third figure", 5, 2, QStringLiteral("2026-06-24 10:03 408.5"), false,
         {QStringLiteral("2026-06-24 10:03 408.5"), files[5][3]}},
        {"a size and the date after it, its time left", 2, 1, QStringLiteral("373.6 KB 07/16/2026"), false,
         {QStringLiteral("373.6 KB 07/16/2026"), files[2][2], files[2][3]}},
        {"a type with a stray mark after it", 3, 3, QStringLiteral("PNG 图像 =="), false, {}},
        {"a figure in a column of words", 2, 3, QStringLiteral("1,024"), false, {}},
        {"a name misread, one word as the others", 4, 0, QStringLiteral("vide0_0412.mp4"), false, {}},
        {"the headings over two columns", 0, 2, QStringLiteral("修改日期 类型"), true, {}},
        {"a name with a figure and its unit", 1, 0, QStringLiteral("U 盘 64 GB"), false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QStringList> rows = files;
        rows[c.row][c.column] = c.text;
        std::vector<Cell> cells = fileList(rows);
        if (c.across) {
            std::erase_if(cells, [&](const Cell &cell) { return cell.rows.lower == c.row && cell.columns.lower == c.column + 1; });
            for (Cell &cell : cells) {
                if (cell.rows.lower == c.row && cell.columns.lower == c.column)
                    cell.columns.upper = c.column + 1;
            }
        }
        EXPECT_EQ(doubtedTexts(cells), c.doubted);
    }
}

TEST(LayoutDoubt, MarksTheBodyUnderHeadingsReadAsARow)
{
    const QStringList headings = files[0];
    const QStringList path = {QStringLiteral("/home/user/下载"), QString(), QString(), QString()};
    const auto bodyOf = [](const QList<QStringList> &rows) {
        std::vector<QString> texts;
        for (int r = 1; r < rows.size(); ++r) {
            for (const QString &text : rows[r]) {
                if (!text.isEmpty())
                    texts.push_back(text);
            }
        }
        return texts;
    };

    // A path above the list taken for its header: the headings are the first body row,
    // and every row under them stands one row lower than it is.
    QList<QStringList> pathAbove = files;
    pathAbove.prepend(path);
    EXPECT_EQ(doubtedTexts(fileList(pathAbove)), bodyOf(pathAbove));

    // The headings read as one phrase across the table under a window's title.
    std::vector<Cell> acrossTable = fileList(files.mid(1));
    for (Cell &cell : acrossTable) {
        cell.rows.lower += 2;
        cell.rows.upper += 2;
    }
    acrossTable.push_back({{0, 0}, {0, 3}, QStringLiteral("文件管理器")});
    acrossTable.push_back({{1, 1}, {0, 3}, headings.join(u' ')});
    EXPECT_EQ(doubtedTexts(acrossTable).size(), size_t(1 + 5 * 4));

    // A row of words amid rows of figures is itself in doubt; the rows above it are not.
    QList<QStringList> wordsAmid = files;
    wordsAmid[3] = {QStringLiteral("screenshot 14.png"), QStringLiteral("未知"), QStringLiteral("未知"), QStringLiteral("PNG 图像")};
    EXPECT_EQ(doubtedTexts(fileList(wordsAmid)), std::vector<QString>(wordsAmid[3].begin(), wordsAmid[3].end()));

    // A heading over two columns and the columns' own headings under it: a header of two
    // rows, nothing in doubt.
    QList<QStringList> grouped = files;
    grouped.insert(1, {QString(), QStringLiteral("大小"), QStringLiteral("修改日期"), QString()});
    std::vector<Cell> groupedCells = fileList(grouped);
    std::erase_if(groupedCells, [](const Cell &cell) { return cell.rows.lower == 0 && cell.columns.lower == 2; });
    for (Cell &cell : groupedCells) {
        if (cell.rows.lower == 0 && cell.columns.lower == 1) {
            cell.columns.upper = 2;
            cell.text = QStringLiteral("文件");
        }
    }
    EXPECT_TRUE(doubtedTexts(groupedCells).empty());

    // Words where figures were not read in a few of many columns of figures (a selected
    // row's): the rows stand where they are.
    const QList<QStringList> processes = {
        {QStringLiteral("名称"), QStringLiteral("PID"), QStringLiteral("CPU"), QStringLiteral("内存"), QStringLiteral("时间")},
        {QStringLiteral("firefox"), QStringLiteral("2231"), QStringLiteral("12.5%"), QStringLiteral("1.2 GB"), QStringLiteral("01:22:31")},
        {QStringLiteral("java"), QStringLiteral("yar"), QStringLiteral("人"), QStringLiteral("880 MB"), QStringLiteral("00:41:09")},
        {QStringLiteral("python3"), QStringLiteral("4410"), QStringLiteral("3.1%"), QStringLiteral("96 MB"), QStringLiteral("00:02:45")},
        {QStringLiteral("bash"), QStringLiteral("5120"), QStringLiteral("0.0%"), QStringLiteral("4 MB"), QStringLiteral("02:10:00")},
        {QStringLiteral("sshd"), QStringLiteral("911"), QStringLiteral("0.1%"), QStringLiteral("8 MB"), QStringLiteral("12:00:41")},
    };
    EXPECT_TRUE(doubtedTexts(fileList(processes)).empty());
}

TEST(LayoutDoubt, MarksEveryCellWhereTheFirstRowHoldsFiguresAsTheBodyDoes)
{
    // The headings lost (read as a line above the table): the first row is a row of the
    // body, its sizes and dates as the rows' under it, and every row stands one higher.
    QList<QStringList> headingsLost = files.mid(2);
    headingsLost.append({QStringLiteral("notes.txt"), QStringLiteral("12.0 KB"), QStringLiteral("2026-03-01 09:15"), QStringLiteral("文本文档")});
    headingsLost.append({QStringLiteral("song.mp3"), QStringLiteral("6.4 MB"), QStringLiteral("2026-05-12 18:40"), QStringLiteral("MP3 音频")});
    std::vector<QString> all;
    for (const QStringList &row : headingsLost)
        all.insert(all.end(), row.begin(), row.end());
    EXPECT_EQ(doubtedTexts(fileList(headingsLost)), all);

    // Years over amounts are headings; so are the first row's figures over a column of
    // three, which words and figures mixed may give by chance.
    EXPECT_TRUE(doubtedTexts(fileList(files.mid(2))).empty());
    const QList<QStringList> years = {
        {QStringLiteral("地区"), QStringLiteral("2024"), QStringLiteral("2025")},
        {QStringLiteral("华东"), QStringLiteral("1,234.50"), QStringLiteral("2,345.60")},
        {QStringLiteral("华南"), QStringLiteral("987.00"), QStringLiteral("1,020.75")},
        {QStringLiteral("华北"), QStringLiteral("3,301.10"), QStringLiteral("2,998.40")},
        {QStringLiteral("华中"), QStringLiteral("1,776.00"), QStringLiteral("1,802.35")},
        {QStringLiteral("西南"), QStringLiteral("2,450.90"), QStringLiteral("2,611.05")},
    };
    EXPECT_TRUE(doubtedTexts(fileList(years)).empty());
}

TEST(LayoutDoubt, MarksTheRowsWhereAColumnOfNumbersRanIntoTheNamesAfterIt)
{
    // A register whose cheque numbers stand a space before the payees: the two columns read
    // as one ("1719 Phone Bill"), every cell after it holding its right neighbour's. Where
    // most of the column holds a figure with a name after it, those rows are marked from
    // there on; a row whose payee reads as a unit might ("1831 Rent") is not told.
    const QList<QStringList> register_ = {
        {QStringLiteral("Date"), QStringLiteral("Num Payee"), QStringLiteral("Amount"), QStringLiteral("Balance")},
        {QStringLiteral("2026-01-03"), QStringLiteral("1719 Phone Bill"), QStringLiteral("-3,207.31"), QStringLiteral("11,117.54")},
        {QStringLiteral("2026-01-09"), QStringLiteral("1458 Salary"), QStringLiteral("130.13"), QStringLiteral("11,247.67")},
        {QStringLiteral("2026-01-12"), QStringLiteral("1637 Bookstore"), QStringLiteral("-1,358.30"), QStringLiteral("9,889.37")},
        {QStringLiteral("2026-01-20"), QStringLiteral("1831 Rent"), QStringLiteral("-4,098.00"), QStringLiteral("954.12")},
    };
    std::vector<QString> rowsFromNum;
    for (int r = 1; r < register_.size(); ++r) {
        if (r != 4)
            rowsFromNum.insert(rowsFromNum.end(), register_[r].begin() + 1, register_[r].end());
    }
    EXPECT_EQ(doubtedTexts(fileList(register_)), rowsFromNum);

    // Figures with their units ("4.2 KB", "256 kbps", "3 个") and names with numbers in them
    // are one value each: nothing is marked.
    const QList<QStringList> units = {
        {QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("码率"), QStringLiteral("数量")},
        {QStringLiteral("Station Road 41"), QStringLiteral("4.2 KB"), QStringLiteral("256 kbps"), QStringLiteral("3 个")},
        {QStringLiteral("Harbour View 17"), QStringLiteral("15.9 MB"), QStringLiteral("320 kbps"), QStringLiteral("12 个")},
        {QStringLiteral("新华街 77 号"), QStringLiteral("163 bytes"), QStringLiteral("128 kbps"), QStringLiteral("1 个")},
        {QStringLiteral("Elm Street 4"), QStringLiteral("2.8 GB"), QStringLiteral("256 kbps"), QStringLiteral("40 个")},
    };
    EXPECT_TRUE(doubtedTexts(fileList(units)).empty());
}

TEST(LayoutDoubt, CountsFiguresNotWordsWithDigitsInThem)
{
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("4.2 KB"), 1},
        {QStringLiteral("2026-01-19 21:48"), 2},
        {QStringLiteral("-1,358.30"), 1},
        {QStringLiteral("¥137,934.03"), 1},
        {QStringLiteral("(12.5%)"), 1},
        {QStringLiteral("MP4 视频"), 0},
        {QStringLiteral("screenshot 14.png"), 0},
        {QStringLiteral("v2.1"), 0},
        {QStringLiteral("523.5 MiB li 05:11:31"), 2},
        {QString(), 0},
    };
    for (const auto &[text, figures] : cases)
        EXPECT_EQ(LayoutDoubt::figures(text), figures) << text.toStdString();
}

TEST(LayoutDoubt, CountsADateWithItsTimeAndAFigureWithItsUnitAsOneValue)
{
    const std::pair<QString, int> cases[] = {
        {QStringLiteral("2026-01-19 21:48"), 1},
        {QStringLiteral("07/20/2026 11:54"), 1},
        {QStringLiteral("11-28 09:30"), 1},
        {QStringLiteral("4.2 KB"), 1},
        {QStringLiteral("render scene 12"), 1},
        {QStringLiteral("163 bytes 2026-01-19 21:48"), 2},
        {QStringLiteral("30855 11-28 09:30"), 2},
        {QStringLiteral("4.8 MB 256 kbps"), 2},
        {QStringLiteral("11.5% 07/20/2026"), 2},
        {QStringLiteral("-3,207.31 11,117.54"), 2},
        {QStringLiteral("21:48 2026-01-19"), 2},
        {QStringLiteral("47.0 ± 0.2"), 1},
        {QStringLiteral("8 - 12 MB"), 1},
        {QStringLiteral("8 MB - 12"), 2},
        {QStringLiteral("MP4 视频"), 0},
    };
    for (const auto &[text, values] : cases)
        EXPECT_EQ(LayoutDoubt::values(text), values) << text.toStdString();
}

TEST(LayoutDoubt, MarksTheBodyOfARuledTableUnderHeadingsStandingInIt)
{
    const auto ruledDoubts = [](const std::vector<Cell> &cells) {
        const std::vector<bool> doubted = LayoutDoubt::headingsInBody(cells, true);
        return int(std::count(doubted.begin(), doubted.end(), true));
    };
    const auto lowered = [](std::vector<Cell> cells, int by) {
        for (Cell &cell : cells) {
            cell.rows.lower += by;
            cell.rows.upper += by;
        }
        return cells;
    };
    const auto across = [](int row, const QString &text) { return Cell{{row, row}, {0, 3}, text}; };

    // A window's frame ruled as the table's lines: its title bar made a row of its own
    // cells and an empty row under it, and the headings stand in the body, every row one
    // lower than it is.
    std::vector<Cell> framed = lowered(fileList(files), 2);
    for (int c = 0; c < 4; ++c) {
        framed.push_back({{0, 0}, {c, c}, c == 1 ? QStringLiteral("文件管理器") : QString()});
        framed.push_back({{1, 1}, {c, c}, QString()});
    }
    EXPECT_EQ(ruledDoubts(framed), 6 * 4);

    // The table's own title in one cell across it, and a section's name across the body,
    // are lines it draws: nothing is in doubt.
    std::vector<Cell> titled = lowered(fileList(files), 1);
    titled.push_back(across(0, QStringLiteral("2026 年文件")));
    EXPECT_EQ(ruledDoubts(titled), 0);
    std::vector<Cell> sections = fileList(files.mid(0, 3));
    sections.push_back(across(3, QStringLiteral("图片与视频")));
    for (Cell &cell : lowered(fileList(files.mid(3)), 4))
        sections.push_back(cell);
    EXPECT_EQ(ruledDoubts(sections), 0);
    EXPECT_EQ(ruledDoubts(fileList(files)), 0);
}
