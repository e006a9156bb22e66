#pragma once

#include "TableGrid.h"

#include <opencv2/core.hpp>

#include <optional>

// Tables without lines read from how their text lines up: each line of text is a row,
// and the gaps that run down through (nearly) every row are the column boundaries; a
// phrase that crosses a boundary (a header over two columns) is a merged cell. Also the
// size of the picture's letters, which every step measures its thresholds by.
struct TextLayout {
    // The height of a typical letter in `ink` (the binarised picture, 255 on ink).
    static int textHeight(const cv::Mat &ink);
    // The table the text of `ink` inside `area` makes; none unless it has at least two
    // rows and two columns. `ink` holds text only (lines taken out).
    static std::optional<TableGrid> borderless(const cv::Mat &ink, const cv::Rect &area, int textHeight);
};
