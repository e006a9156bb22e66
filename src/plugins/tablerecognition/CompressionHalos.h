#pragma once

#include "RulingLines.h"

#include <opencv2/core.hpp>

// A picture saved as JPEG at a low quality rings beside every sharp edge: a faint copy of
// a rule runs a few pixels beside it, inside the 8×8 block that holds the rule. Over a
// shaded header row such a copy is dark enough and long enough to pass for a rule of its
// own, and the grid gains a column of slivers that shifts every cell after it. A halo
// lies within a block of a real rule, runs along it or a part of it, and is far fainter
// than the rule it copies; a double rule's two lines are as dark as each other, and are
// kept.
//
// Pure functions; safe on any thread.
struct CompressionHalos {
    // A halo lies this many pixels or less from the rule it copies: JPEG works on blocks
    // of eight pixels, whatever the picture's scale.
    static constexpr int reach = 8;
    // A halo is this many times fainter than its rule, or more.
    static constexpr double fainter = 3;

    // How much darker than the ground beside it `segment` is, on average along its length
    // (0 to 255); `horizontal` says which way it runs.
    static double contrastOf(const cv::Mat &gray, const RulingLines::Segment &segment, bool horizontal);
    // `lines`, found in `gray` (dark letters on a light ground), without the halos beside
    // their rules.
    static RulingLines without(const RulingLines &lines, const cv::Mat &gray);
};
