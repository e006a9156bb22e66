#pragma once

#include "TextLines.h"

#include <vector>

// The column boundaries of a table without lines, from the rows TextLines found: the
// gaps that (nearly) every body row leaves free, moved aside where a header word reaches
// into them, and joined where only the header uses the column between two of them.
struct TextColumns {
    // Which rows vote: the body's, where the table has two body rows or more (a header's
    // cells stand over several columns, and fit in the gaps between them, as the body's
    // never do), else every row.
    struct Vote {
        int headerRows = 1;
        bool byBody = false;
        // How many counted rows may cross a gap (a title, a header over several columns).
        int allowance = 0;
    };
    static Vote voters(const TextLines::Rows &rows);

    // The boundaries between `left` and `right` (the text's extent), each in the middle
    // of the widest stretch the fewest rows cross, with the stretch it was chosen in.
    struct Gaps {
        std::vector<int> boundaries;
        std::vector<TextLines::Run> stretches;
    };
    static Gaps gaps(const TextLines::Rows &rows, const Vote &vote, int width, int left, int right, int textHeight);

    // A header word longer than its column reaches into the gap beside it, past the
    // middle the body's rows leave free: the boundary moves aside into what the gap leaves
    // free of every row.
    static void moveAsideOfOverhangs(std::vector<int> &boundaries, const std::vector<TextLines::Run> &stretches,
                                     const TextLines::Rows &rows, int textHeight);

    // A header row of as many phrases as there are columns names each column once, in
    // order: a spreadsheet's print without lines down sets every heading at its cell's
    // left, where the column before ends its right-aligned figures, and each heading
    // stands in the gap between two columns of the body, as a heading over both would.
    // Where the boundaries would put two headings in one column, each boundary moves into
    // what the gap leaves free between the two headings beside it.
    static void keepHeadingsInOrder(std::vector<int> &boundaries, const std::vector<TextLines::Run> &stretches,
                                    const TextLines::Rows &rows, const Vote &vote, int textHeight);

    // A short header over two columns fits in the gap between them and makes a column of
    // its own, which only the header uses: its two boundaries are one, through it.
    static void joinHeaderOnlyColumns(std::vector<int> &boundaries, const TextLines::Rows &rows, const Vote &vote);

    // A gap inside a column of several words, which the other rows leave blank, is no
    // boundary where the column it would open is no column of its own: no body text stands
    // in it but words running on across the gap from before (a heading of two words over
    // short paths, "Mounted on"), or the header names no column there and fewer than half
    // the body rows set words in it, each a word's space after words before it (statuses
    // "Up 2 hours" beside "Exited (0) 5 hours ago").
    static void joinRunOnColumns(std::vector<int> &boundaries, const TextLines::Rows &rows, const Vote &vote,
                                 int textHeight);
    // The column `x` stands in.
    static int columnOf(const std::vector<int> &boundaries, int x);

    // The steps above in order: the boundaries of the table's columns.
    static std::vector<int> boundaries(const TextLines::Rows &rows, int width, int left, int right, int textHeight);
};
