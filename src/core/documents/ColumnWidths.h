#pragma once

#include <QList>

#include <optional>

// How a table's columns share a width: the one rule of every output that lays a table
// out (the HTML page, the PDF printed from it, the page images), so that a table looks
// alike in each. A column needs its widest word (a word is never broken: an amount, a
// date, a name) and would like its whole text on one line. When every column's whole
// text fits, each gets it and the rest is shared equally; when only the words fit, each
// gets its widest word and the room left goes to the columns that wrap, in proportion
// to what wrapping saves them, so columns alike get widths alike, a number column what
// its numbers need and long text the rest. When not even the words fit, the table must
// be drawn smaller (fittingScale) or cut into bands of columns (bands).
//
// Widths are in one unit, whatever the caller measures in; `inset` is what a column
// adds to its text on the two sides together (padding and rule). Pure functions.
class ColumnWidths {
public:
    struct Need {
        double natural = 0; // the text on one line (its widest line)
        double word = 0;    // its widest word
    };

    // The width the columns' words need, insets included.
    static double least(const QList<Need> &needs, double inset);
    // The columns' widths, which add up to `width`. Below least() every column gets
    // its share of `width` in proportion to its word, and words break.
    static QList<double> share(const QList<Need> &needs, double width, double inset);
    // The largest scale of the table's text and insets, at most 1, at which its words
    // fit `width`; nothing when that is below `floor`.
    static std::optional<double> fittingScale(const QList<Need> &needs, double width, double inset, double floor);
    // The scale a table is drawn at on a page: fittingScale(), lowered where that leaves
    // long text (a note many times wider than its widest word) less than half the
    // width, down to comfortableScale but never below `floor`: on a narrow page a note
    // squeezed beside dates and amounts stretched every row over half a page.
    static std::optional<double> drawingScale(const QList<Need> &needs, double width, double inset, double floor);
    static constexpr double comfortableScale = 0.8;
    // Runs of columns that each fit `width` (text and insets at the scale the needs were
    // measured at), in order: a table too wide for its page becomes one table per band.
    // Every band after the first begins with the first column again, the rows' key,
    // when that leaves room for another column beside it. A column too wide alone is a
    // band of its own.
    static QList<QList<int>> bands(const QList<Need> &needs, double width, double inset);
};
