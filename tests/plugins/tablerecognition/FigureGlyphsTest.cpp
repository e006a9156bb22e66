// A table's figures held against each other by their ink: the same digit of one font and
// size, drawn at the same place within a pixel, leaves the same ink wherever it stands.
#include "FigureGlyphs.h"
#include "LocalTableRecognizer.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace {

// A ledger whose 0s stand in most cells and whose 7 stands in two only, at the same place
// of two cells of a column (drawn at another place within a pixel, a 7 leaves other ink).
const QList<QStringList> ledgerRows = {
    {QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Balance")},
    {QStringLiteral("2025-03-14"), QStringLiteral("¥6,800.00"), QStringLiteral("¥14,142.52")},
    {QStringLiteral("2025-11-19"), QStringLiteral("¥964.00"), QStringLiteral("¥13,158.52")},
    {QStringLiteral("2025-08-04"), QStringLiteral("¥8,400.00"), QStringLiteral("¥21,558.52")},
    {QStringLiteral("2025-06-03"), QStringLiteral("¥2,800.00"), QStringLiteral("¥18,358.52")},
    {QStringLiteral("2025-09-18"), QStringLiteral("¥1,400.00"), QStringLiteral("¥19,758.52")},
    {QStringLiteral("2025-12-21"), QStringLiteral("¥930.00"), QStringLiteral("¥18,828.52")},
    {QStringLiteral("2025-10-02"), QStringLiteral("¥98.00"), QStringLiteral("¥18,706.52")},
};

// The ledger ruled, each cell's text set from its left at a whole pixel, as a screen sets it.
QImage ruledLedger(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    std::vector<int> widths(3, 0);
    for (const QStringList &row : ledgerRows) {
        for (int c = 0; c < 3; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], metrics.horizontalAdvance(row[c]) + 2 * pixels);
    }
    const int rowHeight = pixels * 2;
    const int width = widths[0] + widths[1] + widths[2];
    QImage image(width + 41, rowHeight * int(ledgerRows.size()) + 41, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    for (qsizetype r = 0; r <= ledgerRows.size(); ++r)
        painter.drawLine(20, 20 + int(r) * rowHeight, 20 + width, 20 + int(r) * rowHeight);
    for (int c = 0, x = 20; c <= 3; x += c < 3 ? widths[size_t(c)] : 0, ++c)
        painter.drawLine(x, 20, x, 20 + rowHeight * int(ledgerRows.size()));
    for (qsizetype r = 0; r < ledgerRows.size(); ++r) {
        for (int c = 0, x = 20; c < 3; x += widths[size_t(c)], ++c)
            painter.drawText(x + pixels, 20 + int(r) * rowHeight + (rowHeight + metrics.ascent() - metrics.descent()) / 2,
                             ledgerRows[r][c]);
    }
    return image;
}

} // namespace

// Readings with the faults readers make in figures, held against the digits drawn alike:
// a digit read otherwise than its like read surely is put right and doubted, a sign read
// as a letter is the sign, a digit whose like is read otherwise as often (a 7 drawn twice,
// read once as 1) is doubted wherever it stands, and a reading with a character more than
// the ink's shapes is left to the other checks.
TEST(FigureGlyphs, PutsRightAndDoubtsDigitsReadOtherwiseThanTheirLike)
{
    const struct Font {
        const char *what;
        QString family;
        int pixels;
    } fonts[] = {
        {"a monospace font", QStringLiteral("DejaVu Sans Mono"), 14},
        {"a serif monospace font", QStringLiteral("Nimbus Mono PS"), 16},
        {"a proportional font's figures of one width", QStringLiteral("DejaVu Sans"), 13},
    };
    const struct Reading {
        int row, column;
        QString read;
        QString expected;
        bool doubted;
    } readings[] = {
        {1, 1, QStringLiteral("¥6,860.66"), QStringLiteral("¥6,800.00"), true},
        {3, 1, QStringLiteral("Y8,400.00"), QStringLiteral("¥8,400.00"), true},
        {5, 2, QStringLiteral("¥19,158.52"), QStringLiteral("¥19,158.52"), true},
        {7, 2, QStringLiteral("¥18,706.52"), QStringLiteral("¥18,706.52"), true},
        {2, 1, QStringLiteral("¥964.001"), QStringLiteral("¥964.001"), false},
    };
    for (const Font &font : fonts) {
        SCOPED_TRACE(font.what);
        const LocalTableRecognizer::Layout layout =
            LocalTableRecognizer::readableLayout(LocalTableRecognizer::letterPicture(ruledLedger(font.family, font.pixels)));
        ASSERT_EQ(layout.grids.size(), 1u);
        const TableGrid &grid = layout.grids.front();
        ASSERT_EQ(grid.rowCount, int(ledgerRows.size()));
        ASSERT_EQ(grid.columnCount, 3);
        std::vector<FigureGlyphs::Cell> cells;
        std::map<std::pair<int, int>, size_t> at;
        for (const TableGrid::Cell &cell : grid.cells) {
            at[{cell.rows.lower, cell.columns.lower}] = cells.size();
            cells.push_back({cell.box, ledgerRows[cell.rows.lower][cell.columns.lower]});
        }
        for (const Reading &r : readings)
            cells[at[{r.row, r.column}]].text = r.read;
        FigureGlyphs::putRight(layout.textInk, cells);
        for (const Reading &r : readings) {
            const FigureGlyphs::Cell &cell = cells[at[{r.row, r.column}]];
            EXPECT_EQ(cell.text, r.expected) << r.read.toStdString();
            EXPECT_EQ(cell.doubted, r.doubted) << r.read.toStdString();
        }
        // The cells read right stay as they were, undoubted.
        for (const auto &[place, index] : at) {
            if (std::none_of(std::begin(readings), std::end(readings),
                             [&](const Reading &r) { return r.row == place.first && r.column == place.second; })) {
                EXPECT_EQ(cells[index].text, ledgerRows[place.first][place.second]);
                EXPECT_FALSE(cells[index].doubted) << cells[index].text.toStdString();
            }
        }
    }
}
