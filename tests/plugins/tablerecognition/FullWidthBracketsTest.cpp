// Brackets held against the full-width ones a table draws round Chinese words: the readers
// write plain brackets round Latin letters and figures, which a Chinese font draws
// otherwise than its full-width ones.
#include "FullWidthBrackets.h"
#include "LocalTableRecognizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace {

// A column of remarks in full-width brackets, one of them round a code, and one code in
// plain brackets, as typed.
const QList<QStringList> remarkRows = {
    {QStringLiteral("参数"), QStringLiteral("备注")},
    {QStringLiteral("响应时间"), QStringLiteral("（典型值）")},
    {QStringLiteral("分辨率"), QStringLiteral("（最大）")},
    {QStringLiteral("截止波长"), QStringLiteral("（G.652）")},
    {QStringLiteral("固件"), QStringLiteral("(v2.1)")},
    {QStringLiteral("抖动"), QStringLiteral("（峰峰值）")},
};

// The table ruled, each cell's text set from its left at a whole pixel.
QImage ruledRemarks(int pixels)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    std::vector<int> widths(2, 0);
    for (const QStringList &row : remarkRows) {
        for (int c = 0; c < 2; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], metrics.horizontalAdvance(row[c]) + 2 * pixels);
    }
    const int rowHeight = pixels * 2;
    const int width = widths[0] + widths[1];
    QImage image(width + 41, rowHeight * int(remarkRows.size()) + 41, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    for (qsizetype r = 0; r <= remarkRows.size(); ++r)
        painter.drawLine(20, 20 + int(r) * rowHeight, 20 + width, 20 + int(r) * rowHeight);
    for (const int x : {20, 20 + widths[0], 20 + width})
        painter.drawLine(x, 20, x, 20 + rowHeight * int(remarkRows.size()));
    for (qsizetype r = 0; r < remarkRows.size(); ++r) {
        for (int c = 0, x = 20; c < 2; x += widths[size_t(c)], ++c)
            painter.drawText(x + pixels, 20 + int(r) * rowHeight + (rowHeight + metrics.ascent() - metrics.descent()) / 2,
                             remarkRows[r][c]);
    }
    return image;
}

} // namespace

TEST(FullWidthBrackets, WritesABracketDrawnAsTheFullWidthOnesAsOne)
{
    for (const int pixels : {14, 20, 28}) {
        SCOPED_TRACE(pixels);
        const LocalTableRecognizer::Layout layout =
            LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(ruledRemarks(pixels)));
        ASSERT_EQ(layout.grids.size(), 1u);
        const TableGrid &grid = layout.grids.front();
        ASSERT_EQ(grid.rowCount, int(remarkRows.size()));
        ASSERT_EQ(grid.columnCount, 2);
        std::vector<FullWidthBrackets::Cell> cells;
        std::map<std::pair<int, int>, size_t> at;
        for (const TableGrid::Cell &cell : grid.cells) {
            at[{cell.rows.lower, cell.columns.lower}] = cells.size();
            cells.push_back({cell.box, remarkRows[cell.rows.lower][cell.columns.lower]});
        }
        // As the readers give them: plain brackets round the code, also where drawn full-width.
        cells[at[{3, 1}]].text = QStringLiteral("(G.652)");
        FullWidthBrackets::putRight(layout.textInk, cells);
        for (const auto &[place, index] : at)
            EXPECT_EQ(cells[index].text, remarkRows[place.first][place.second]);
    }
}
