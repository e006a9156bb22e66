/*
 * Lays recognised cells out as spreadsheet rows with merged ranges and comment positions, and
 * packs the result into a workbook. worksheet() checks a table before it builds anything;
 * workbook() and joinedRows() both rest on it, but the first gives up at a table that fails while
 * the second passes over it. worksheet() and marks() resolve marks through the same two helpers,
 * so for a sound table the comments in the sheet and the counts agree. Grid positions are 0-based;
 * only the addresses of merged ranges count rows from 1.
 */
#include "tables/RecognizedTable.h"

#include "office/XLSXWriter.h"
#include "settings/Localization.h"
#include "styles/TableStyle.h"

#include <QHash>
#include <QSet>

namespace {

// Takes a 0-based column but a 1-based row: address(1, 3) is "B3".
QString address(int column, qint64 row)
{
    return RecognizedTable::column(column) + QString::number(row);
}

// A marked cell of a table: the first position of the cell that covers the marked one
// (a comment on any other position of a merged cell is hidden under it), and whether
// anything of it was read.
struct Mark {
    RecognizedTable::Position at;
    bool read = false;
};

// The table's marks inside its grid of `rows` by `columns`, each cell once, in their order.
QList<Mark> resolvedMarks(const RecognizedTable &table, qint64 rows, qint64 columns)
{
    // Maps each cell's first position, packed as row * columns + column, to its index: with 4
    // columns, row 2 and column 1 give 9. A mark on a first position then needs no search through
    // the cells.
    QHash<qint64, qsizetype> firsts;
    for (qsizetype i = 0; i < table.cells.size(); ++i)
        firsts.insert(qint64(table.cells[i].rows.lower) * columns + table.cells[i].columns.lower, i);
    QList<Mark> marks;
    QSet<qint64> seen;
    for (const RecognizedTable::Position &position : table.unread) {
        // Must come before the packing: with 3 columns, (0, 3) would pack to 3, the same number as
        // (1, 0).
        if (position.row < 0 || position.row >= rows || position.column < 0 || position.column >= columns)
            continue;
        Mark mark{position, false};
        qsizetype owner = firsts.value(qint64(position.row) * columns + position.column, -1);
        // Runs only for a mark that is no cell's first position, such as one on the lower half of
        // a merged cell, and stops at the first cell that covers it.
        for (qsizetype i = 0; owner < 0 && i < table.cells.size(); ++i) {
            const RecognizedCell &cell = table.cells[i];
            if (cell.rows.lower <= position.row && position.row <= cell.rows.upper
                && cell.columns.lower <= position.column && position.column <= cell.columns.upper)
                owner = i;
        }
        // A position no cell covers holds ink that nothing was read from.
        if (owner >= 0) {
            const RecognizedCell &cell = table.cells[owner];
            // Text of white space alone counts as nothing read.
            mark = {{cell.rows.lower, cell.columns.lower}, !cell.text.trimmed().isEmpty()};
        }
        // Compared after the move to the first position, so that marks on (1, 0) and (2, 0) of a
        // cell covering both rows give one mark, at (1, 0).
        if (!seen.contains(qint64(mark.at.row) * columns + mark.at.column)) {
            seen.insert(qint64(mark.at.row) * columns + mark.at.column);
            marks.append(mark);
        }
    }
    return marks;
}

// The grid's extent: the last row and column any cell reaches, plus one.
std::pair<qint64, qint64> gridSize(const RecognizedTable &table)
{
    // Starting from 0 gives a table without cells an extent of 1 by 1.
    int lastRow = 0;
    int lastColumn = 0;
    for (const RecognizedCell &cell : table.cells) {
        lastRow = qMax(lastRow, cell.rows.upper);
        lastColumn = qMax(lastColumn, cell.columns.upper);
    }
    // Widened before the one is added, so that the largest int does not overflow.
    return {qint64(lastRow) + 1, qint64(lastColumn) + 1};
}

} // namespace

QString RecognizedTable::column(int index)
{
    QString letters;
    // Base 26 without a zero digit, hence the n - 1 in both places. Index 27 starts as n = 28: 27
    // % 26 gives B, then n = 27 / 26 = 1 gives A in front of it, so "AB". A negative index gives
    // an empty string.
    for (qint64 n = qint64(index) + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters;
}

TableResult<RecognizedTable::Worksheet> RecognizedTable::worksheet() const
{
    using Kind = TableRecognitionError::Kind;
    if (cells.isEmpty())
        return TableRecognitionError::of(Kind::noTables);
    // These bounds come first because the code below uses the ranges as list indices and loop
    // limits without checking them again.
    for (const RecognizedCell &cell : cells) {
        if (cell.rows.lower < 0 || cell.rows.upper > maxRowIndex || cell.rows.lower > cell.rows.upper
            || cell.columns.lower < 0 || cell.columns.upper > maxColumnIndex || cell.columns.lower > cell.columns.upper)
            return TableRecognitionError::of(Kind::invalidStructure);
    }
    const auto [rowCount, columnCount] = gridSize(*this);
    // The limits on single indices still allow 10,000 by 1,000 positions, so the product is
    // checked too, before the grid is allocated. 1,000 rows of 100 columns just pass.
    if (rowCount * columnCount > maxGridPositions)
        return TableRecognitionError::of(Kind::invalidStructure);
    if (header.size() + footer.size() > maxHeaderAndFooterLines)
        return TableRecognitionError::of(Kind::invalidStructure);

    QList<QStringList> grid(rowCount, QStringList(columnCount));
    QSet<qint64> occupied;
    Worksheet sheet;
    const qint64 headerLines = header.size();
    for (const RecognizedCell &cell : cells) {
        for (qint64 r = cell.rows.lower; r <= cell.rows.upper; ++r) {
            for (qint64 c = cell.columns.lower; c <= cell.columns.upper; ++c) {
                const qint64 position = r * columnCount + c;
                // Two cells on one position refuse the table, while a position no cell covers is
                // allowed and stays an empty string.
                if (occupied.contains(position))
                    return TableRecognitionError::of(Kind::invalidStructure);
                occupied.insert(position);
            }
        }
        // Only the first position gets the text; the others a merged cell covers stay empty.
        grid[cell.rows.lower][cell.columns.lower] = cell.text;
        if (cell.rows.count() > 1 || cell.columns.count() > 1) {
            // The 1 turns a 0-based row into a sheet row. With one header line, a cell on rows 1
            // to 2 and columns 1 to 2 becomes "B3:C4".
            sheet.merges.append(address(cell.columns.lower, headerLines + cell.rows.lower + 1) + u':'
                                + address(cell.columns.upper, headerLines + cell.rows.upper + 1));
        }
    }
    // A group's heading over several columns has the headings it groups in the row under
    // it, or as deep as the first row's other headings reach down.
    int headerEnd = 0;
    bool grouping = false;
    for (const RecognizedCell &cell : cells) {
        if (cell.rows.lower == 0) {
            headerEnd = qMax(headerEnd, cell.rows.upper);
            grouping = grouping || cell.columns.count() > 1;
        }
    }
    // A grouping first row takes at least two header rows, if a body row is left under them:
    // headings one row deep give 2 in a grid of three rows, but 1 in a grid of two. If another
    // heading of the first row reaches down to row 2, the header is 3 rows and the grid needs a
    // fourth. Without a heading over several columns it is 1, however deep the first row's cells
    // reach.
    sheet.headerRows = grouping && qMax(headerEnd + 1, 2) < rowCount ? qMax(headerEnd + 1, 2) : 1;
    // Only the row is shifted, by the header lines that are put above the grid.
    for (const Mark &mark : resolvedMarks(*this, rowCount, columnCount))
        (mark.read ? sheet.doubted : sheet.unread).append({int(headerLines) + mark.at.row, mark.at.column});
    for (const QString &line : header)
        sheet.rows.append(QStringList{line});
    sheet.rows.append(grid);
    for (const QString &line : footer)
        sheet.rows.append(QStringList{line});
    return sheet;
}

TableResult<QByteArray> RecognizedTable::workbook(const QList<RecognizedTable> &tables, const TableStyle &style)
{
    using Kind = TableRecognitionError::Kind;
    if (tables.isEmpty())
        return TableRecognitionError::of(Kind::noTables);
    if (tables.size() > maxTables)
        return TableRecognitionError::of(Kind::invalidStructure);
    QList<XLSXWriter::Sheet> sheets;
    QList<QStringList> merges;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        TableResult<Worksheet> sheet = tables[i].worksheet();
        if (!sheet.ok())
            return sheet.error();
        // linesAbove and linesBelow must match the header and footer lines worksheet() put around
        // the grid, as `rows` holds all three in one list.
        XLSXWriter::Sheet written{.name = XLSXWriter::tableSheetName(i + 1),
                                  .rows = sheet.value().rows,
                                  .bordered = true,
                                  .linesAbove = tables[i].header.size(),
                                  .headerRows = sheet.value().headerRows,
                                  .linesBelow = tables[i].footer.size()};
        // These positions already count the header lines, so they index `rows` as they are.
        for (const Position &position : sheet.value().unread)
            written.comments.append({position.row, position.column, unreadComment()});
        for (const Position &position : sheet.value().doubted)
            written.comments.append({position.row, position.column, doubtedComment()});
        sheets.append(written);
        // Added for a table without merges too, so that merges[i] belongs to sheets[i].
        merges.append(sheet.value().merges);
    }
    return XLSXWriter::archive(sheets, style, merges);
}

RecognizedTable::Marks RecognizedTable::marks(const QList<RecognizedTable> &tables)
{
    Marks marks;
    for (const RecognizedTable &table : tables) {
        // worksheet() is not asked here, so a table it would refuse is counted as well.
        const auto [rows, columns] = gridSize(table);
        for (const Mark &mark : resolvedMarks(table, rows, columns))
            ++(mark.read ? marks.doubted : marks.unread);
        // A negative count adds nothing instead of lowering the total.
        marks.unplaced += qMax(0, table.unplaced);
    }
    return marks;
}

QString RecognizedTable::unreadComment()
{
    // QT_TRANSLATE_NOOP only marks the literal for Qt's extraction tool and yields it unchanged;
    // the wording is asked of Localization::text at each call.
    return Localization::text(QT_TRANSLATE_NOOP("Vastel", "此格有文字但未能识别，请对照原图填写。"));
}

QString RecognizedTable::doubtedComment()
{
    return Localization::text(QT_TRANSLATE_NOOP("Vastel", "此格已识别，但结果可能有误，请核对：对照原图检查这一格。"));
}

QList<QStringList> RecognizedTable::joinedRows(const QList<RecognizedTable> &tables)
{
    QList<QStringList> rows;
    for (const RecognizedTable &table : tables) {
        const TableResult<Worksheet> sheet = table.worksheet();
        if (!sheet.ok())
            continue;
        // Added only in front of a table that is itself added, so a skipped table leaves no stray
        // empty row.
        if (!rows.isEmpty())
            rows.append(QStringList{QString()});
        rows.append(sheet.value().rows);
    }
    return rows;
}
