#pragma once

#include "TableGrid.h"

#include <opencv2/core.hpp>

#include <vector>

// Text of a picture that no cell of its tables holds: a row at a table's edge the layout
// did not take in (a header band whose rule it did not see), a title above a table, a
// note below it, words beside it. None of it may be dropped without a word. A line next
// to a table whose text stands in two or more of its columns becomes a row of the table;
// another line above or below a table becomes one of its header or footer lines; what
// stands beside a table, or cannot be read, is counted, and the notice says that part of
// the picture was not read.
struct StrayText {
    struct Line {
        enum class Place { header, footer, beside };
        int table = 0; // index into the grids
        Place place = Place::header;
        cv::Rect box;
        // Right above or below the table with its words in two or more of its columns, but
        // not set as its cells' text is: a row the layout could not place (a header row
        // run together), kept as a line and told to the user.
        bool unplacedRow = false;
    };
    // Adds the rows found at the tables' edges to `grids` (their cells are read with the
    // others) and returns the other lines, top to bottom.
    static std::vector<Line> place(const cv::Mat &textInk, std::vector<TableGrid> &grids, int textHeight);
    // Which pieces of `ink` (255 on ink; `labels` its `count` connected pieces) are empty
    // boxes `inside` pixels or more inside (larger than a letter), standing apart from
    // other ink: a check box, a toolbar's button frame. No letter.
    static std::vector<bool> loneEmptyBoxes(const cv::Mat &ink, const cv::Mat &labels, int count, int textHeight, int inside);
    // The ink of `textInk` (255 on ink) that no cell of `grids` holds, specks left out.
    static cv::Mat strayInk(const cv::Mat &textInk, const std::vector<TableGrid> &grids, int textHeight);
};
