#pragma once

#include <opencv2/core.hpp>

#include <climits>
#include <optional>
#include <vector>

// The first steps of reading a table without lines: the text's lines (bands of ink), the
// phrases of each line (ink joined across gaps narrower than a wide space) and the rows
// those phrases stand in. Plain geometry on the binarised text; TextLayout puts the
// steps together.
struct TextLines {
    struct Run {
        int from;
        int to; // inclusive
    };
    // Runs of true values, joined across gaps shorter than `bridge`.
    static std::vector<Run> runs(const std::vector<bool> &on, int bridge);

    // The lines of ink of `text` (255 on ink), top to bottom, with a band much thinner
    // than the others joined to its neighbour (an accent line, the dots of a colon), and
    // the usual height of a line.
    struct Bands {
        std::vector<Run> lines;
        int lineHeight = 1;
    };
    static Bands bands(const cv::Mat &text, int textHeight);

    // A phrase: ink of a band joined across gaps narrower than a wide space, with the
    // columns and rows of `text` its own ink takes.
    struct Phrase {
        int from, to; // columns, inclusive
        int top, bottom;
        int centre() const { return (top + bottom) / 2; }
    };
    // The phrases of every band. A phrase taller than a line holds lines of two rows that
    // overlap sideways (a header over two columns above their names): it is cut where no
    // ink crosses. Specks are none.
    static std::vector<Phrase> phrases(const cv::Mat &text, const Bands &bands, int textHeight);

    // Phrases whose middles stand at one height make a level; a level centred between two
    // others, in columns both leave free, is a cell over both rows (`spanning`), no row.
    struct Level {
        std::vector<Phrase> phrases;
        int top = INT_MAX, bottom = -1;
        double centre = 0;
    };
    struct Rows {
        std::vector<Level> levels; // top to bottom
        std::vector<bool> spanning; // of each level
        int count = 0;
        // The row a level stands in (the upper of the two a spanning one stands over).
        int rowOf(size_t level) const { return spanning[level] ? rowOfLevel[level - 1] : rowOfLevel[level]; }
        // The level of each row.
        std::vector<const Level *> rowLevels() const;
        // Whether the first two rows are a header of two rows: a cell spans them.
        bool twoHeaderRows() const;
        std::vector<int> rowOfLevel; // -1 for a spanning level
    };
    // None with fewer than two rows.
    static std::optional<Rows> rows(std::vector<Phrase> phrases);
};
