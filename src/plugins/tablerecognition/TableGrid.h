#pragma once

#include "RulingLines.h"
#include "tables/RecognizedCell.h"

#include <opencv2/core.hpp>

#include <vector>

// The cells of one table in a picture: where each lies in the grid and where its inside
// is in pixels. A ruled table's grid comes from its lines: every horizontal and vertical
// line position is a grid boundary, and two neighbouring positions with no line between
// them belong to one merged cell.
struct TableGrid {
    struct Cell {
        RecognizedCell::Span rows;
        RecognizedCell::Span columns;
        cv::Rect box; // inside the lines
    };

    std::vector<Cell> cells; // by row, then column
    cv::Rect bounds;
    int rowCount = 0;
    int columnCount = 0;

    struct Found {
        std::vector<TableGrid> grids;
        // Areas framed by lines that give no columns (only horizontal rules, or a box
        // round the whole table): their columns come from how the text lines up.
        std::vector<cv::Rect> openAreas;
    };
    // The ruled tables of a picture of `size`, top to bottom, then left to right.
    static Found ruled(const RulingLines &lines, cv::Size size, int textHeight);
};
