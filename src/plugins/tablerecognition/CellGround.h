#pragma once

#include "TableGrid.h"

#include <opencv2/core.hpp>

#include <vector>

// Each cell given one ground before it is read. The picture's light letters are turned
// over band by band, by a wide window's median of the ground; at a band's end that window
// still sees the paper beyond it, and the first letters of the end cell stay light on a
// grey ground while the rest are dark ("Item" read as "wim"). A cell has one ground: where
// the frame just inside its lines is dark in the picture as taken, the whole cell is read
// turned over, where it is light, as taken, and its letters' ink is found anew there.
struct CellGround {
    // `letters` (the picture with dark letters, 8-bit) and `ink` (its text ink, 255 on
    // ink) made right in every cell of `grids` whose ground `original` (the picture as
    // taken, grey) shows plainly and `letters` does not follow; how many cells were.
    static int even(const cv::Mat &original, cv::Mat &letters, cv::Mat &ink, const std::vector<TableGrid> &grids,
                    int textHeight);
};
