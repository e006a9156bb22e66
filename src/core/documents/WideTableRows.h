#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// cmark-gfm's table extension appends each cell of a row to the end of a linked list,
// walking the whole list every time, so one row costs the square of its cells: a
// table of 20,000 columns took seconds. Before parsing, the rows of tables wider than
// maximumParsedColumns are therefore cut after that many cells; the cells past the cut
// go, as rows of at most that many cells, into a narrow table of their own placed in
// front of the text (so that they are parsed as cells, with the text's link
// definitions). The parser then puts each row together again from both tables. Long
// rows of narrow tables are cut as well: the extension drops their further cells.
//
// The tables are found the way the table extension splits rows (a pipe ends a cell
// unless a backslash stands right before it), but only the parser knows for certain
// which lines are table rows; it checks that every cut line came out as one and parses
// the uncut text otherwise.
class WideTableRows {
public:
    static constexpr qsizetype maximumParsedColumns = 128;

    // A table wider than maximumParsedColumns: where its header row is and what the
    // whole table looks like.
    struct Table {
        int headerLine = 0; // 1-based, in parsedText()
        qsizetype columns = 0;
        // One of 'l', 'c', 'r' or 0 (none) for every column, from the delimiter row.
        QByteArray alignments;
    };

    // Looks for wide tables in `utf8`; nothing is cut when there are none.
    explicit WideTableRows(const QByteArray &utf8);

    // Nothing was cut: the text is parsed as it is.
    bool isEmpty() const { return m_cutLines.isEmpty(); }

    // The narrow table of the cells past the cut and a blank line (when any cells were
    // kept aside), then the cut text.
    const QByteArray &parsedText() const { return m_parsedText; }
    // The number of rows of that narrow table, its header row included; 0 without one.
    qsizetype restTableRows() const { return m_rest.isEmpty() ? 0 : m_restRows + 1; }

    const QList<Table> &tables() const { return m_tables; }
    // The 1-based lines of parsedText() that were cut, the delimiter rows included.
    const QList<int> &cutLines() const { return m_cutLines; }
    // For every cut header or body row, in order: its line in parsedText() and how many
    // of the narrow table's cells (read row after row) belong to it.
    struct RestRow {
        int line = 0;
        qsizetype cells = 0;
    };
    const QList<RestRow> &restRows() const { return m_rest; }

private:
    QByteArray m_parsedText;
    QList<Table> m_tables;
    QList<int> m_cutLines;
    QList<RestRow> m_rest;
    qsizetype m_restRows = 0;
};
