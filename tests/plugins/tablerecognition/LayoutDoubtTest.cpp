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
        bool doubted;
    };
    const Case cases[] = {
        {"a size run on into the date beside it", 1, 1, QStringLiteral("163 bytes 2026-01-19 21:48"), true, true},
        {"a name and its size read as one phrase", 2, 0, QStringLiteral("backup_0915.zip 373.6 KB"), true, true},
        {"two rows' sizes in one cell", 3, 1, QStringLiteral("422.5 KB\n2.8 GB"), false, true},
        {"a size with the next column's figure", 4, 1, QStringLiteral("2.8 GB 2026"), false, true},
        {"a date with a third figure", 5, 2, QStringLiteral("2026-06-24 10:03 408.5"), false, true},
        {"a type with a stray mark after it", 3, 3, QStringLiteral("PNG 图像 =="), false, false},
        {"a figure in a column of words", 2, 3, QStringLiteral("1,024"), false, false},
        {"a name misread, one word as the others", 4, 0, QStringLiteral("vide0_0412.mp4"), false, false},
        {"the headings over two columns", 0, 2, QStringLiteral("修改日期 类型"), true, false},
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
        const std::vector<QString> doubted = doubtedTexts(cells);
        EXPECT_EQ(doubted, c.doubted ? std::vector<QString>{c.text} : std::vector<QString>{});
    }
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
