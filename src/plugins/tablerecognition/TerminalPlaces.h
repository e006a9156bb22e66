#pragma once

#include "GlyphKinds.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

// A terminal sets every character in a place of one width, at fixed places along every
// line, and draws the same character the same way wherever it stands. Where a table's
// readings fit such places (each character of a cell on a place with ink, each space on
// one without), the readings are held against each other: a character read otherwise
// than most places drawn exactly alike ("#" in "#99" where the same "7" reads "7" in
// "75.6" and "17d") is the character they read; a raised digit a reader took off a
// letter's end ("salary⁷"), ink another line's letter reaches into ("running ~") and
// characters read where the ink has none are caught by the places. A cell that still fits
// no places and holds a figure is doubted, and so is one read as Chinese over places one
// wide each (a Chinese character takes two). Tables drawn in a proportional font fit no
// places and are left as they are.
//
// Pure functions on the picture's text ink; thread-safe.
class TerminalPlaces {
public:
    // `doubted` is set where a cell fits no places and holds a figure, or Chinese read over
    // places one wide each.
    using Cell = GlyphKinds::Cell;
    // The width of a place and the middle of one of them, in pixels.
    struct Places {
        double pitch = 0;
        double middle = 0;
    };
    // The places the readings of `cells` fit, where most of them fit one set and the
    // letters keep off the places' edges; none otherwise. `ink` is the text's ink (255 on
    // ink).
    static std::optional<Places> placesOf(const cv::Mat &ink, const std::vector<Cell> &cells);
    // The cells' texts put right by the places, as above.
    static void putRight(const cv::Mat &ink, std::vector<Cell> &cells);

    // Cells that fit, out of the cells whose readings could fit places, for the places to
    // be a terminal's (a proportional font's numbers fit by their even digits alone).
    static constexpr double fittingShare = 0.8;
    static constexpr int fittingAtLeast = 12;
    // The ink on the edges between places, against the ink down their middles, that a
    // terminal's letters leave at most (they leave 0 to 6 %, proportional fonts 8 to 120 %).
    static constexpr double edgeInkShare = 0.075;
};
