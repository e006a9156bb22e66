#pragma once

#include "documents/TextRun.h"

#include <QList>
#include <QTextLayout>

#include <memory>
#include <vector>

class PageLook;
class QPainter;

// A table of a page image, drawn with a header band and grid lines. It is cut only
// between rows: where a page ends, the table goes on on the next page, beginning again
// with its header row. The columns share the width available at the table's indent by
// the rule every export shares (ColumnWidths): no word (an amount, a date, a name) is
// broken. Where the words do not fit, the table's text, insets and padding are drawn
// smaller, down to minimumTextSize; a table still too wide is to be drawn as bands of
// its columns (bands()). A word wider than half the table (a link, a hash) is broken at
// any size and asks for nothing. A text of at most shortText characters ("负责人")
// counts as one word. Rows are measured only as the pages reach them. Measures are
// points.
class PageTable {
public:
    // Horizontal inset of a cell's text on each side, and its vertical room.
    static constexpr double cellInset = 8;
    static constexpr double rowPadding = 11.2;
    static constexpr double minimumWidth = 140;
    // The least a wide column gets, and the least width a cell's text is laid out at.
    static constexpr double minimumWideColumn = 48;
    static constexpr double minimumLine = 24;
    // The least size a table's body text is drawn at, in points, to keep its words whole.
    static constexpr double minimumTextSize = 7;
    // Characters of a cell's text up to which it is not broken between its characters.
    static constexpr qsizetype shortText = 4;

    // What a column's cell texts need across, in points: the widest on one line (the
    // header's in bold), and the widest word, which a line cannot break.
    struct ColumnText {
        double natural = 0;
        double word = 0;
    };
    // `largestScale` below 1 draws the table no larger than that (the bands of one table
    // share one size).
    PageTable(const QList<TableRow> &rows, const PageLook &look, double indent, double contentWidth,
              double largestScale = 1);
    ~PageTable();

    int rowCount() const { return int(m_rows.size()); }
    double indent() const { return m_indent; }
    double width() const { return m_width; }
    double spaceAfter() const { return m_spaceAfter; }
    // A row's height, the header row's being row 0.
    double rowHeight(int row);
    // The column widths, which add up to width().
    const QList<double> &columnWidths();
    // How much smaller than the body the table's text is drawn (1: as large).
    double textScale();
    // Whether every word that asks to keep whole does, at textScale(): false when even
    // minimumTextSize leaves some too wide for their columns.
    bool wordsFit();
    // The runs of columns to draw as tables of their own, each beginning with the first
    // column again, when the table is too wide for its width at minimumTextSize; empty
    // when it fits.
    QList<QList<int>> bands();

    // Draws rows [first, end) from `top`, the header row above them when `withHeader`.
    void draw(QPainter *painter, double top, int first, int end, bool withHeader);

private:
    struct Row;
    void measureColumns();
    Row &row(int index);

    const PageLook &m_look;
    QList<TableRow> m_rows;
    double m_indent;
    double m_width;
    double m_spaceAfter;
    int m_columns = 1;
    QList<double> m_widths;
    double m_largestScale = 1;
    double m_textScale = 1;
    bool m_wordsFit = true;
    QList<QList<int>> m_bands;
    std::vector<std::unique_ptr<Row>> m_laidOut;
};
