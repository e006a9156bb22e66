#pragma once

#include "RulingLines.h"

#include <opencv2/core.hpp>

// Straight runs of ink that pass for ruling lines but are none, in pictures that are not
// clean screenshots; each would add a row or a column of slivers and shift every cell
// after it.
// - Compression halos: a picture saved as JPEG at a low quality rings beside every sharp
//   edge, and a faint copy of a rule runs a few pixels beside it, inside the 8×8 block
//   that holds the rule. A halo lies within a block of a real rule, runs along it or a
//   part of it, and is far fainter than the rule it copies; a double rule's two lines are
//   as dark as each other, and are kept.
// - Runs through text: blurred (a photo, a scan, a picture turned level) bold letters run
//   together along their middle into a long level run. A rule has paper on both sides
//   along most of its length; such a run has ink on both sides wherever it crosses a
//   letter. The long middle stroke of a character, reaching from one rule of a low row to
//   the next, passes for a short line down in the same way, with the character's other
//   strokes beside it.
//
// Pure functions; safe on any thread.
struct FalseLines {
    // A halo lies this many pixels or less from the rule it copies: JPEG works on blocks
    // of eight pixels, whatever the picture's scale.
    static constexpr int reach = 8;
    // A halo is this many times fainter than its rule, or more.
    static constexpr double fainter = 3;
    // A level run with ink on both sides along this share of its length or more runs
    // through text.
    static constexpr double inkBesideText = 0.45;
    // A run down with ink on both sides along this share of its length or more is a
    // character's stroke: a line between columns has the cells' padding on both sides
    // all along, and rules seen, JPEG and blur included, measure a sixth at most.
    static constexpr double inkBesideStrokes = 0.25;
    // A level run shorter than half the table, with letters' ink on one side or the other
    // along this share of its length or more, is the foot of a blurred row of figures
    // ("22,508,585": the bars of its 2s, the bottoms of its 0s and 5s): the row below has
    // none of it, and a rule, even a short one under a figure or a heading, clears the
    // letters above it.
    static constexpr double inkAlongFigures = 0.8;

    // How much darker than the ground beside it `segment` is, on average along its length
    // (0 to 255); `horizontal` says which way it runs.
    static double contrastOf(const cv::Mat &gray, const RulingLines::Segment &segment, bool horizontal);
    // The share of `segment`'s length (a level one) along which `ink` is set on both sides
    // of it, just past its thickness.
    static double inkBesideOf(const cv::Mat &ink, const RulingLines::Segment &segment);
    // The share along which `ink` is set on one side of it or both.
    static double inkAlongOf(const cv::Mat &ink, const RulingLines::Segment &segment);
    // `lines`, found in `gray` (dark letters on a light ground), without the halos beside
    // their rules.
    static RulingLines withoutHalos(const RulingLines &lines, const cv::Mat &gray);
    // `lines` without the level runs through text and the strokes down through
    // characters, judged on `ink`, the ink they were found in.
    static RulingLines withoutRunsThroughText(const RulingLines &lines, const cv::Mat &ink);
    // `text` (255 on letters' ink, `textHeight` tall) without the flat slivers along a
    // level rule past the part of it that was found: the corner of a dark header band a
    // turned photo leaves uneven. Each would stand as a line of text of its own, a row
    // more that pushes every header word down into the first body row.
    static cv::Mat withoutRuleEnds(const cv::Mat &text, const RulingLines &lines, int textHeight);
    // `text` without the narrow marks a header band's two ends leave in a blurred or turned
    // photo, read in `gray` (dark letters on a light ground): a band lies between two
    // level rules and is darker than the paper all across, letters or not, and a mark hugs
    // one of its ends, where no letter stands (a cell's padding keeps letters off them).
    static cv::Mat withoutBandEnds(const cv::Mat &text, const cv::Mat &gray, const RulingLines &lines,
                                   int textHeight);
    // `lines` without the two lines down a header band's ends leave where a blurred or
    // turned photo's band is turned over: its ends' pixels, paler than the band, turn into
    // dark lines at the table's two sides along the band alone, while the table's rules go
    // on past them. A frame goes on with its rules; with lines down at the band alone the
    // band would be a table of its own, and every row after it left out of the grid.
    static RulingLines withoutBandSides(const RulingLines &lines);
};
