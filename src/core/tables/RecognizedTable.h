#pragma once

#include "tables/RecognizedCell.h"
#include "tables/TableResult.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TableStyle;

// A table recognised in a picture, in the one form both engines hand on: its cells, each
// covering a rectangle of the grid, and the lines of text that stand above (a title) and
// below it. worksheet() lays it out as a spreadsheet does, checking that the cells form
// a sound grid within fixed limits; workbook() turns a list of them into an XLSX package
// with one sheet per table. Nothing is repaired: an unsound table is refused whole.
//
// A plain value, usable on any thread. The record itself is header-only (the on-device
// engine builds it without linking the core); its conversions live in the core.
struct RecognizedTable {
    // A grid position: 0-based row and column.
    struct Position {
        int row = 0;
        int column = 0;
        bool operator==(const Position &) const = default;
    };

    QList<RecognizedCell> cells; // in the order the recogniser produced them
    QStringList header;
    QStringList footer;
    // The cells to check against the picture, by the position of their first row and
    // column. A marked cell whose text is empty holds ink that could not be read; one with
    // text was read, but the reading is in doubt (a number of another shape than its
    // column's, digits the reader was unsure of). The workbook comments on each, saying
    // which of the two it is, and the notice counts them apart.
    QList<Position> unread;
    // Lines of text near the table that no cell, header or footer line holds (beside it,
    // or ink that could not be read): the user is told that part of the picture was not
    // read.
    int unplaced = 0;

    bool operator==(const RecognizedTable &) const = default;

    // Limits of one table, and of one workbook.
    static constexpr int maxRowIndex = 9999;
    static constexpr int maxColumnIndex = 999;
    static constexpr qint64 maxGridPositions = 100'000;
    static constexpr int maxHeaderAndFooterLines = 1000;
    static constexpr int maxTables = 100;

    struct Worksheet {
        // Header lines (one cell each), the grid rows (all equally long), footer lines.
        QList<QStringList> rows;
        // Merged cells in A1 notation ("B3:C4"), in the order of the cells that made them.
        QStringList merges;
        // The sheet positions (header lines counted) of the marked cells, in their order,
        // apart: those with nothing read, and those read in doubt. Positions outside the
        // grid are left out.
        QList<Position> unread;
        QList<Position> doubted;
        // The grid's header rows: the first, and where a heading of the first stands over
        // several columns (a two-level header) the rows down to the headings it groups,
        // as deep as the first row's other headings reach. The body keeps a row at least.
        int headerRows = 1;
    };
    // What the user is told to look at after a save: cells with nothing read, cells read
    // in doubt, and lines of the picture's text no cell holds.
    struct Marks {
        int unread = 0;
        int doubted = 0;
        int unplaced = 0;
        bool operator==(const Marks &) const = default;
    };

    // Errors: noTables (no cells), invalidStructure (a cell outside the limits, two cells
    // sharing a position, too large a grid, too many header and footer lines).
    TableResult<Worksheet> worksheet() const;
    // One bordered sheet per table, named 表格1, 表格2, ..., in the given table style, the
    // style's header on the grid's header rows and the header and footer lines plain;
    // each marked cell carries a comment saying what to do with it (unreadComment(),
    // doubtedComment()).
    // Errors: noTables (no tables), invalidStructure (more than 100), or the first
    // table's own error; then no package is made.
    static TableResult<QByteArray> workbook(const QList<RecognizedTable> &tables, const TableStyle &style);
    // The worksheets' rows one after the other, an empty row between two tables: what a
    // spreadsheet receives when the tables are dropped into it.
    static QList<QStringList> joinedRows(const QList<RecognizedTable> &tables);
    // The marks of all the tables together; a position outside its grid, or marked twice,
    // counts once at most.
    static Marks marks(const QList<RecognizedTable> &tables);
    // The comments, in the user's language: on a cell with ink but nothing read ("未能识别"),
    // and on a cell read in doubt ("请核对").
    static QString unreadComment();
    static QString doubtedComment();
    // Column letters of a 0-based index: 0 A, 25 Z, 26 AA, 999 ALL.
    static QString column(int index);
};
