#include "tables/RecognizedTable.h"

#include "office/XLSXWriter.h"
#include "settings/Localization.h"
#include "styles/TableStyle.h"

#include <QSet>

namespace {

QString address(int column, qint64 row)
{
    return RecognizedTable::column(column) + QString::number(row);
}

} // namespace

QString RecognizedTable::column(int index)
{
    QString letters;
    for (qint64 n = qint64(index) + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters;
}

TableResult<RecognizedTable::Worksheet> RecognizedTable::worksheet() const
{
    using Kind = TableRecognitionError::Kind;
    if (cells.isEmpty())
        return TableRecognitionError::of(Kind::noTables);
    int lastRow = 0;
    int lastColumn = 0;
    for (const RecognizedCell &cell : cells) {
        if (cell.rows.lower < 0 || cell.rows.upper > maxRowIndex || cell.rows.lower > cell.rows.upper
            || cell.columns.lower < 0 || cell.columns.upper > maxColumnIndex || cell.columns.lower > cell.columns.upper)
            return TableRecognitionError::of(Kind::invalidStructure);
        lastRow = qMax(lastRow, cell.rows.upper);
        lastColumn = qMax(lastColumn, cell.columns.upper);
    }
    const qint64 rowCount = qint64(lastRow) + 1;
    const qint64 columnCount = qint64(lastColumn) + 1;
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
                if (occupied.contains(position))
                    return TableRecognitionError::of(Kind::invalidStructure);
                occupied.insert(position);
            }
        }
        grid[cell.rows.lower][cell.columns.lower] = cell.text;
        if (cell.rows.count() > 1 || cell.columns.count() > 1) {
            sheet.merges.append(address(cell.columns.lower, headerLines + cell.rows.lower + 1) + u':'
                                + address(cell.columns.upper, headerLines + cell.rows.upper + 1));
        }
    }
    for (const Position &position : unread) {
        if (position.row >= 0 && position.row < rowCount && position.column >= 0 && position.column < columnCount)
            sheet.unread.append({int(headerLines) + position.row, position.column});
    }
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
        XLSXWriter::Sheet written{XLSXWriter::tableSheetName(i + 1), sheet.value().rows, true, {}};
        for (const Position &position : sheet.value().unread)
            written.comments.append({position.row, position.column, unreadComment()});
        sheets.append(written);
        merges.append(sheet.value().merges);
    }
    return XLSXWriter::archive(sheets, style, merges);
}

int RecognizedTable::unreadCount(const QList<RecognizedTable> &tables)
{
    int count = 0;
    for (const RecognizedTable &table : tables)
        count += int(table.unread.size());
    return count;
}

int RecognizedTable::unplacedCount(const QList<RecognizedTable> &tables)
{
    int count = 0;
    for (const RecognizedTable &table : tables)
        count += table.unplaced;
    return count;
}

QString RecognizedTable::unreadComment()
{
    return Localization::text(QT_TRANSLATE_NOOP("Vastel", "此格有文字但未能识别，请对照原图填写。"));
}

QList<QStringList> RecognizedTable::joinedRows(const QList<RecognizedTable> &tables)
{
    QList<QStringList> rows;
    for (const RecognizedTable &table : tables) {
        const TableResult<Worksheet> sheet = table.worksheet();
        if (!sheet.ok())
            continue;
        if (!rows.isEmpty())
            rows.append(QStringList{QString()});
        rows.append(sheet.value().rows);
    }
    return rows;
}
