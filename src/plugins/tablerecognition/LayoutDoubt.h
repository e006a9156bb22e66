#pragma once

#include "tables/RecognizedCell.h"

#include <QString>

#include <vector>

// Cells of a table laid out by its text alone (no line down parts its body) whose place in
// the grid is in doubt. Nothing in such a picture says where a column ends but the gaps
// the rows leave, so a row whose text does not fall into the columns as the others' does
// may hold a neighbour's words, or two rows' words, each read right but in the wrong cell:
// a phrase across a column's edge, a cell read as two lines, a cell with more figures set
// apart than its column holds elsewhere or with two values, and the cells after it in its
// row; a row of words where its columns hold figures (headings standing in the body put
// every row under them one off), or a first row of figures as its columns hold them
// below (the headings lost). Such cells are marked for checking; cells that fit their
// column as the rest do are not.
//
// A pure function on the cells' places and texts; thread-safe.
class LayoutDoubt {
public:
    struct Cell {
        RecognizedCell::Span rows;
        RecognizedCell::Span columns;
        QString text;
    };
    // Whether each of `cells` is in doubt. The first row holds the headings, which may span
    // the columns they group: it is in doubt only where it holds figures as the body does.
    static std::vector<bool> doubted(const std::vector<Cell> &cells);
    // Of `cells`, those under headings standing in the body: a body row of words where its
    // columns hold figures, read under a line of the window taken for the headings (a
    // title, a path), or under a window's frame taken for a table's lines, so that every
    // row is one off; where a row with figures stands above it, that row alone. In a table
    // `ruled` by lines a cell across the whole table is one they draw (a title, a section's
    // name), not headings run together, and the headings stand under the titles above.
    static std::vector<bool> headingsInBody(const std::vector<Cell> &cells, bool ruled);
    // The words of `text` that are figures ("4.2 KB" one, "2026-01-19 21:48" two, "MP4
    // 视频" none).
    static int figures(const QString &text);
    // The values `text` holds: its figures, a date and the time after it one ("2026-01-19
    // 21:48"), a figure and its unit one ("4.2 KB"); "163 bytes 2026-01-19 21:48" two.
    static int values(const QString &text);
};
