#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MarkdownDocument;
class TableStyle;

// Excel workbooks (SpreadsheetML) from tables and prose: every cell an inline string,
// packed by StoredZIP. Table sheets get a header row, borders and centred wrapped
// cells; the prose sheet holds one-cell rows.
class XLSXWriter {
public:
    // A note on one cell (0-based row and column), shown where the cell is.
    struct Comment {
        qsizetype row = 0;
        qsizetype column = 0;
        QString text;
        bool operator==(const Comment &) const = default;
    };
    struct Sheet {
        QString name {};
        QList<QStringList> rows {}; // rows may differ in length; a cell may hold line feeds
        bool bordered = false;   // a table sheet; clear for the prose sheet
        QList<Comment> comments {}; // outside Excel's grid are left out
        // A table sheet's rows, top to bottom: lines above the table (a caption), the
        // table's header rows, its body, lines below it (a unit, a note). The header
        // style goes on the header rows; the lines take a plain style of their own and
        // run on over the empty cells beside them, so they leave the columns' widths to
        // the table. A table sheet's rows are as tall as their cells' lines, wrapped included.
        qsizetype linesAbove = 0;
        qsizetype headerRows = 1;
        qsizetype linesBelow = 0;
    };

    // Excel's own limits, which the writer keeps so that every workbook opens.
    static constexpr qsizetype maxCellLength = 32767;   // UTF-16 units in one cell
    static constexpr qsizetype maxRows = 1048576;
    static constexpr qsizetype maxColumns = 16384;
    static constexpr qsizetype maxSheetNameLength = 31;

    // The package of the sheets, in order. `mergeRanges` holds one list of A1 ranges
    // ("B2:C3") per sheet; a missing list means no merges. Ranges that are malformed,
    // outside the grid, single cells or overlapping an earlier range of the same sheet
    // are left out. No sheets at all gives the workbook of an empty document. A sheet's
    // comments come with it as Excel writes them (a comments part, and the drawing of
    // their boxes that Excel shows them by).
    static QByteArray archive(const QList<Sheet> &sheets, const TableStyle &table,
        const QList<QStringList> &mergeRanges = {});

    // The Excel export of clipboard text: its Markdown tables (and prose), else the
    // first table found in the text or the HTML, else the prose.
    static QByteArray workbook(const QString &text, const std::optional<QByteArray> &html, const TableStyle &table);
    // The sheets of a parsed document: "正文" for the prose (when there is any or no
    // table at all), then "表格1", "表格2", ... for its tables, nested ones included.
    // The names are in the interface language ("Body", "Table 1" in English).
    static QList<Sheet> sheets(const MarkdownDocument &document);
    // The name of the prose sheet, and of the table sheet numbered `number` (from 1).
    static QString proseSheetName();
    static QString tableSheetName(qsizetype number);
    static QByteArray xlsx(const MarkdownDocument &document, const TableStyle &table);

    // Column letters of a 0-based index: 0 "A", 25 "Z", 26 "AA".
    static QString columnName(qsizetype index);
    // Columns a line takes: 2 for each code point from U+2E80 up (CJK), 1 otherwise.
    static qsizetype displayWidth(QStringView line);
    // The ranges that are safe to write, normalised to "A1:B2" (upper case, top-left
    // corner first), in the order given.
    static QStringList checkedMergeRanges(const QStringList &ranges);
};
