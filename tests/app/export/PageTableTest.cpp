#include "styles/ImageExportStyle.h"
#include "documents/MarkdownDocument.h"
#include "export/PageFonts.h"
#include "export/PageImageRenderer.h"
#include "export/PageLook.h"
#include "export/PageTable.h"
#include "documents/ColumnWidths.h"

#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <numeric>

namespace {

QList<TableRow> tableRows(const QString &markdown)
{
    const MarkdownDocument document(markdown);
    for (const DocumentBlock &block : document.blocks()) {
        if (block.kind == DocumentBlock::Kind::table)
            return block.rows;
    }
    return {};
}

// A Markdown table of cell texts, the first row its header.
QString markdownTable(const QList<QStringList> &rows)
{
    QString text;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        text += QStringLiteral("| ") + rows[r].join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        if (r == 0)
            text += QStringLiteral("|") + QStringLiteral("---|").repeated(rows[r].size()) + QStringLiteral("\n");
    }
    return text;
}

// A plain text's width on one line, measured apart from the table: its advance, or its
// ink where that reaches further.
double textWidth(const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font, PageFonts::layoutDevice());
    return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right());
}

// The widest of a column's texts, the header's in bold, and the cell's inset around it.
double wanted(const QList<QStringList> &rows, int column, const PageLook &look)
{
    double widest = 0;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (column < rows[r].size())
            widest = std::max(widest, textWidth(rows[r][column], r == 0 ? look.boldFont : look.bodyFont));
    }
    return widest + 2 * PageTable::cellInset;
}

double sum(const QList<double> &widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0.0);
}

QString sentences(const QString &text, int times)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts.append(text);
    return parts.join(QLatin1Char(' '));
}

// The height of a row of one line of body text.
double oneLineRow(const PageLook &look, double contentWidth)
{
    PageTable table(tableRows(QStringLiteral("| h |\n|---|\n| 1 |\n")), look, 0, contentWidth);
    return table.rowHeight(1);
}

const ImageExportStyle builtIn;
// The built-in styles' text area: 440 points across less 30 of margin on each side.
const double area = builtIn.pageWidth - 2.0 * builtIn.pageMargin;

const QString note = sentences(QStringLiteral("这一栏的备注写得很长，需要在格子里换行 with some English words too."), 3);
const QString chinese = sentences(QStringLiteral("这一栏的备注写得很长，需要在格子里换行，一直写到第三行。"), 4);

} // namespace

// The shared rule (ColumnWidths) on texts as the page measures them: a column that does
// not wrap (a number, a date, a short name) gets its text's width, columns alike get
// widths alike, and the long text takes the rest.
TEST(PageTableTest, ColumnsThatDoNotWrapTakeTheirTextsWidthAndLongTextTheRest)
{
    const PageLook look(builtIn);
    const struct {
        const char *what;
        QList<QStringList> rows;
        // Columns as wide as their text on one line and its inset.
        QList<int> asText;
        // Pairs of columns that get the same width.
        QList<QPair<int, int>> alike;
        // Rows whose every cell stays on one line.
        QList<int> oneLine;
    } cases[] = {
        {"a numbering column beside a long note",
         {{QStringLiteral("序号"), QStringLiteral("备注")}, {QStringLiteral("1"), note}, {QStringLiteral("60"), QStringLiteral("短")}},
         {0},
         {},
         {0, 2}},
        {"amounts and dates beside a long note keep whole, the note gives the room",
         {{QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("备注")},
          {QStringLiteral("1"), QStringLiteral("2025-02-02"), QStringLiteral("53,609.90"), QStringLiteral("53,609.91"), note},
          {QStringLiteral("2"), QStringLiteral("2025-04-04"), QStringLiteral("9.90"), QStringLiteral("29.70"), QStringLiteral("加急")}},
         {0, 1, 2, 3},
         {{2, 3}},
         {0, 2}},
        {"Chinese and Latin mixed in every column",
         {{QStringLiteral("编号 No."), QStringLiteral("城市 City"), QStringLiteral("说明 Notes")},
          {QStringLiteral("A-01"), QStringLiteral("上海"), note},
          {QStringLiteral("B-02"), QStringLiteral("北京"), QStringLiteral("首都 capital")}},
         {},
         {},
         {2}},
    };
    const double single = oneLineRow(look, area);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PageTable table(tableRows(markdownTable(c.rows)), look, 0, area);
        // Smaller only to leave the long text half the width.
        const double scale = table.textScale();
        EXPECT_GE(scale, ColumnWidths::comfortableScale);
        const QList<double> widths = table.columnWidths();
        ASSERT_EQ(widths.size(), c.rows.first().size());
        EXPECT_NEAR(sum(widths), area, 1e-6);
        for (int col : c.asText)
            EXPECT_NEAR(widths[col], wanted(c.rows, col, look) * scale, 1.0) << "column " << col;
        for (const auto &[a, b] : c.alike)
            EXPECT_NEAR(widths[a], widths[b], 2.0) << a << " and " << b;
        for (int row : c.oneLine) {
            if (row > 0) {
                EXPECT_NEAR(table.rowHeight(row), single * scale, 1.5) << "row " << row;
            }
        }
        EXPECT_TRUE(table.bands().isEmpty());
    }
}

// The ink of narrow columns is drawn whole: each cell shows its text as wide as the text
// is on its own (at 4 pixels a point), neither wrapped nor cut at the column's edge. The
// texts end in letters whose ink reaches past their advance, and the amounts would not
// fit a tenth of the width.
TEST(PageTableTest, NarrowColumnsShowTheirTextWhole)
{
    ImageExportStyle style;
    style.pageWidth = 600;
    const PageLook look(style);
    const double width = style.pageWidth - 2.0 * style.pageMargin;
    const QList<QStringList> rows = {
        {QStringLiteral("序号"), QStringLiteral("数量"), QStringLiteral("Qty"), QStringLiteral("金额"),
         QStringLiteral("W"), QStringLiteral("f"), QStringLiteral("状态"), QStringLiteral("V"), QStringLiteral("Sum"),
         QStringLiteral("x")},
        {QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("WW"), QStringLiteral("1,234.56"),
         QStringLiteral("7"), QStringLiteral("off"), QStringLiteral("完成"), QStringLiteral("AV"),
         QStringLiteral("-17.5"), QStringLiteral("y")},
    };
    double together = 0;
    for (int col = 0; col < rows.first().size(); ++col)
        together += wanted(rows, col, look);
    ASSERT_LE(together, width); // every column fits at its text's width
    PageTable table(tableRows(markdownTable(rows)), look, 0, width);
    const QList<double> widths = table.columnWidths();
    const double scale = 4;
    const double height = table.rowHeight(0) + table.rowHeight(1);
    QImage image(int(std::ceil(width * scale)) + 8, int(std::ceil(height * scale)) + 8, QImage::Format_RGB32);
    image.fill(look.background);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        table.draw(&painter, 0, 0, 2, false);
    }
    const QString shots = qEnvironmentVariable("VASTEL_PAGE_SHOTS");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        image.save(QDir(shots).filePath(QStringLiteral("narrow-columns.png")));
    }
    // The horizontal reach of the ink inside a cell: darker than the header band, which is
    // the darkest of the page, band and grid lines.
    const auto ink = [](const QImage &image, const QRect &cell) {
        int left = INT_MAX, right = -1;
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                if (qGray(image.pixel(x, y)) < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return right < 0 ? 0 : right - left + 1;
    };
    double top = 0;
    for (int row = 0; row < 2; ++row) {
        double x = 0;
        const double rowHeight = table.rowHeight(row);
        for (int col = 0; col < rows[row].size(); ++col) {
            SCOPED_TRACE(rows[row][col].toStdString());
            // Inside the grid lines, which are a point wide.
            const QRect cell(int(std::ceil(x * scale)) + 3, int(std::ceil(top * scale)) + 3,
                             int(widths[col] * scale) - 6, int(rowHeight * scale) - 6);
            // The same text drawn on its own, with nothing around it to cut it.
            const QString text = rows[row][col];
            QTextLayout alone(text, row == 0 ? look.boldFont : look.bodyFont, PageFonts::layoutDevice());
            alone.beginLayout();
            alone.createLine().setLineWidth(1000);
            alone.endLayout();
            QImage free(int(alone.boundingRect().width() * scale) + 80, int(rowHeight * scale), QImage::Format_RGB32);
            free.fill(Qt::white);
            {
                QPainter painter(&free);
                painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                painter.scale(scale, scale);
                alone.draw(&painter, QPointF(10, 0));
            }
            EXPECT_NEAR(ink(image, cell), ink(free, free.rect()), 2.0);
            x += widths[col];
        }
        top += rowHeight;
    }
}

// A 60-row table whose notes are long: the numbering, name and amount columns are as
// narrow as their texts and the notes get the rest, so that a note takes two lines
// instead of four. (When every column was as wide as the notes, this took 15 pages.)
TEST(PageTableTest, ALongNoteColumnLeavesTheTableOnFewPages)
{
    QList<QStringList> rows = {{QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("金额"), QStringLiteral("备注")}};
    for (int i = 1; i <= 60; ++i) {
        rows.append({QString::number(i), QStringLiteral("项目%1").arg(i), QStringLiteral("1,234.56"),
                     QStringLiteral("第%1行备注，稍长一些的说明文字").arg(i)});
    }
    int pages = 0;
    const QString shots = qEnvironmentVariable("VASTEL_PAGE_SHOTS");
    PageImageRenderer::render(MarkdownDocument(markdownTable(rows)), builtIn, 1, [&](const QImage &page, int number, int) {
        if (!shots.isEmpty())
            page.save(QDir(shots).filePath(QStringLiteral("notes-table-%1.png").arg(number)));
        ++pages;
        return true;
    });
    EXPECT_LE(pages, 8);
}

// Sixty rows of a date, an amount and a long note took 35 page images of one or two
// rows: the notes were squeezed and every date broke at its hyphens. The date and the
// amount keep their width, the note takes the rest, and no header row ends a page.
TEST(PageTableTest, DatesAmountsAndLongNotesOnFewPages)
{
    const PageLook look(builtIn);
    QList<QStringList> rows = {{QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("金额"), QStringLiteral("备注")}};
    for (int i = 1; i <= 60; ++i) {
        rows.append({QString::number(i), QStringLiteral("2025-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                     QStringLiteral("1,853,%1.90").arg(600 + i),
                     QStringLiteral("第%1行备注：客户要求在月底前完成对账，并附上发票复印件 with the signed delivery note attached。").arg(i)});
    }
    PageTable table(tableRows(markdownTable(rows)), look, 0, area);
    const QList<double> widths = table.columnWidths();
    // A little smaller, so that the notes get about half the width.
    const double scale = table.textScale();
    EXPECT_NEAR(scale, ColumnWidths::comfortableScale, 0.05);
    EXPECT_NEAR(widths[1], wanted(rows, 1, look) * scale, 1.0); // the date on one line
    EXPECT_NEAR(widths[2], wanted(rows, 2, look) * scale, 1.0); // the amount too
    EXPECT_GT(widths[3], 0.45 * area);
    int pages = 0;
    const QString shots = qEnvironmentVariable("VASTEL_PAGE_SHOTS");
    PageImageRenderer::render(MarkdownDocument(QStringLiteral("# 对账表\n\n") + markdownTable(rows)), builtIn, 1,
                              [&](const QImage &page, int number, int) {
                                  if (!shots.isEmpty())
                                      page.save(QDir(shots).filePath(QStringLiteral("dates-notes-%1.png").arg(number)));
                                  ++pages;
                                  return true;
                              });
    EXPECT_LE(pages, 16);
}

// Ten columns of amounts got 38 points each and every amount broke into three or four
// pieces; thirty columns cut glyphs. The table's text is drawn smaller, down to a
// legible floor, until every word keeps whole; where even the floor does not do, the
// table says so. A short Chinese header ("负责人") is one word, not three characters.
TEST(PageTableTest, ManyColumnsDrawSmallerBeforeAWordBreaks)
{
    const PageLook look(builtIn);
    const double floor = PageTable::minimumTextSize / look.bodySize();
    ASSERT_LT(floor, 1);
    const auto amounts = [](int columns, int rows) {
        QList<QStringList> table = {{QStringLiteral("序号")}};
        for (int c = 1; c < columns; ++c)
            table[0].append(QStringLiteral("金额%1").arg(c));
        for (int r = 1; r <= rows; ++r) {
            QStringList row = {QString::number(r)};
            for (int c = 1; c < columns; ++c)
                row.append(QStringLiteral("%1,%2.8").arg(237 * r + c).arg(2 + c % 7, 3, 10, QLatin1Char('0')));
            table.append(row);
        }
        return table;
    };
    QList<QStringList> owners = {{QStringLiteral("负责人"), QStringLiteral("进行中"), QStringLiteral("审核人"),
                                  QStringLiteral("状态"), QStringLiteral("备注人"), QStringLiteral("记录人"),
                                  QStringLiteral("联系人"), QStringLiteral("批准人")}};
    owners.append(QStringList(8, QStringLiteral("张三、李四、王五和赵六一起负责这一项")));
    // The text's scale: 1, between the floor and 1, or the floor.
    enum class Size { full, smaller, atFloor };
    const struct {
        const char *what;
        QList<QStringList> rows;
        Size size;
        bool fits;
        // Whether the body's rows are one line too, not only the header.
        bool bodyOneLine;
    } cases[] = {
        {"short numeric columns keep the body's size", {{"#", "A", "B"}, {"1", "1,234.56", "7"}}, Size::full, true, true},
        {"ten columns of amounts are drawn smaller, each amount on one line", amounts(10, 3), Size::smaller, true, true},
        {"eight wide columns under short Chinese headers: no header wraps", owners, Size::smaller, true, false},
        {"thirty columns of amounts: the floor, and still too wide", amounts(30, 2), Size::atFloor,
         false, false},
        {"a link wider than half the table breaks at any size",
         {{QStringLiteral("#"), QStringLiteral("链接")},
          {QStringLiteral("1"), QStringLiteral("https://example.com/") + QString(160, u'x')}},
         Size::full, true, false},
    };
    // A row of one line at the body's size, less its padding: the line's height.
    const double line = oneLineRow(look, area) - PageTable::rowPadding;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PageTable table(tableRows(markdownTable(c.rows)), look, 0, area);
        const double scale = table.textScale();
        EXPECT_NEAR(sum(table.columnWidths()), area, 1e-6);
        EXPECT_EQ(table.wordsFit(), c.fits);
        // Too wide even at the floor: drawn as bands of columns instead.
        EXPECT_EQ(table.bands().isEmpty(), c.fits);
        switch (c.size) {
        case Size::full: EXPECT_EQ(scale, 1); break;
        case Size::smaller:
            EXPECT_LT(scale, 1);
            EXPECT_GT(scale, floor);
            break;
        case Size::atFloor: EXPECT_DOUBLE_EQ(scale, floor); break;
        }
        if (!c.fits)
            continue;
        // The header, and every row of amounts, is one line at the table's size.
        for (int row = 0; row < (c.bodyOneLine ? table.rowCount() : 1); ++row) {
            EXPECT_LT(table.rowHeight(row), (1.5 * line + PageTable::rowPadding) * scale) << "row " << row;
        }
    }

    // The export draws the one too wide as bands of columns, and says so; no table breaks
    // its words.
    const QString markdown = markdownTable(amounts(10, 3)) + QStringLiteral("\n\n") + markdownTable(owners)
        + QStringLiteral("\n\n") + markdownTable(amounts(30, 2));
    const QString shots = qEnvironmentVariable("VASTEL_PAGE_SHOTS");
    const PageImageRenderer::Outcome outcome = PageImageRenderer::render(
        MarkdownDocument(markdown), builtIn, 2, [&](const QImage &page, int number, int) {
            if (!shots.isEmpty())
                page.save(QDir(shots).filePath(QStringLiteral("many-columns-%1.png").arg(number)));
            return true;
        });
    EXPECT_EQ(outcome.split, 1);
    EXPECT_EQ(outcome.crowded, 0);
}
