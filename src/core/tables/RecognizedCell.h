#pragma once

#include <QHashFunctions>
#include <QString>

// One cell of a table recognised in a picture: its text and the rectangle of grid
// positions it covers (0-based, both ends included; a plain cell covers one row and one
// column). Equal cells (same text, same ranges) collapse in a set, so that a merged cell
// reported once for every row it spans counts once.
//
// A plain value, usable on any thread. Header-only: the on-device recogniser, a module
// of its own, builds cells without linking the core.
struct RecognizedCell {
    // A closed range of grid indices.
    struct Span {
        int lower = 0;
        int upper = 0;
        bool operator==(const Span &) const = default;
        int count() const { return upper - lower + 1; }
    };

    QString text;
    Span rows;
    Span columns;

    bool operator==(const RecognizedCell &) const = default;
};

inline size_t qHash(const RecognizedCell &cell, size_t seed = 0)
{
    return qHashMulti(seed, cell.text, cell.rows.lower, cell.rows.upper, cell.columns.lower, cell.columns.upper);
}
