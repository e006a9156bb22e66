#pragma once

#include <opencv2/core.hpp>

// A row's menu button drawn as three dots ("⋯", or "⋮" upright), down a column of a
// table: no text, and no column of its own. Its dots are filled and about as wide as
// tall, a sixth to half a letter across, alike, evenly spaced on one line, with no other
// ink within a letter of them on that line (an ellipsis after a word stands against the
// word); and three rows or more hold one at the same place, with no heading over the
// first (under a heading of its own, "操作", they are a column of the table, laid out with
// the rest). A lone "…" in a cell (rows left out) is text.
//
// Pure functions; safe on any thread.
struct MenuButtons {
    // `text` (255 on letters' ink, `textHeight` tall) without the menu buttons' dots.
    static cv::Mat without(const cv::Mat &text, int textHeight);
};
