#pragma once

#include "TableGrid.h"
#include "TextLines.h"

#include <opencv2/core.hpp>

#include <optional>

// Tables without lines read from how their text lines up: each line of text is a row,
// and the gaps that run down through (nearly) every row are the column boundaries; a
// phrase that crosses a boundary (a header over two columns) is a merged cell. Also the
// size of the picture's letters, which every step measures its thresholds by.
//
// One picture goes through the steps in this order: TextLines::bands (the lines of ink),
// TextLines::phrases, TextLines::rows, tableRows, TextColumns::boundaries,
// splitHeadingsAtTheBodysGaps, joinRowActions, cells, spanCentredNames.
struct TextLayout {
    // The height of a typical letter in `ink` (the binarised picture, 255 on ink).
    static int textHeight(const cv::Mat &ink);
    // `text` without what is no letter: a shape taller than three letters (a scrollbar's
    // thumb beside the rows), or thinner than a third of one and taller than nearly two, or
    // than one and a half and thinner than a sixth, or taller than wide against the area's
    // side (a window's edge where its line was not seen, between two bands). Such ink runs
    // down past several rows and would join their lines of text into one, or make a column
    // of its own; no cell sets its text against its side. Nor are a toolbar's empty button
    // frames, a letter and a half inside or more, text (`StrayText::loneEmptyBoxes`): an
    // icon's frame before a name, whose picture the thresholds may lose, is smaller.
    static cv::Mat withoutBars(const cv::Mat &text, int textHeight);
    // The table the text of `ink` inside `area` makes; none unless it has at least two
    // rows and two columns. `ink` holds text only (lines taken out).
    // `sections`: where a list view's header parts its sections (x in the picture), which
    // part the columns below where their text leaves the place blank in every row.
    static std::optional<TableGrid> borderless(const cv::Mat &ink, const cv::Rect &area, int textHeight,
                                               const std::vector<int> &sections = {});

    // The rows of the table among `rows` (first and last): the longest run of rows that
    // leave gaps at the same places one after the other, with lines of one phrase standing
    // in a column of theirs. The lines of a window around the table (a title, a sentence,
    // a row of buttons) are outside it. All rows where no two rows share their gaps.
    struct Span {
        int first;
        int last;
    };
    static Span tableRows(const TextLines::Rows &rows, int textHeight);
    // Each of `places` (x inside the text: a header's section lines, the body's aligned
    // edges) that no body row sets ink on, in a gap no boundary was found in (two columns
    // closer than a word's space: a size set right beside a user set left), is a boundary:
    // the phrases run on over it are cut there.
    static void splitAt(TextLines::Rows &rows, const cv::Mat &text, std::vector<int> &boundaries, const std::vector<int> &places);
    // A boundary the text's gaps gave beside one of a header's section lines (`sections`),
    // where no phrase stands wholly between the two (a long name run on towards the next
    // section, a wide amount towards the one before, over the blank the other rows leave):
    // the two bound no column, and the section line alone is kept.
    static void dropBesideSections(const TextLines::Rows &rows, std::vector<int> &boundaries, const std::vector<int> &sections);
    // A column set right beside one set left, about a space apart (x inside the text):
    // where the body's rows (three at least, two thirds of them) end their ink at one place
    // and start it again at one place three tenths of a letter or more further, inside
    // their phrases, a heading ends or starts there too, the words before or after differ in
    // width from row to row, and neither side is one word repeated.
    static std::vector<int> alignedEdges(const TextLines::Rows &rows, const cv::Mat &text, int textHeight);
    // Two headings set closer than the body's columns are apart (nearer than a word's
    // letters) run into one phrase over two columns: where the phrase leaves a blank wider
    // than a quarter of a letter inside the room the body's rows leave round a boundary,
    // it is cut there, and the boundary set in that blank. Only where the body votes for
    // the columns.
    static void splitHeadingsAtTheBodysGaps(TextLines::Rows &rows, const cv::Mat &text, std::vector<int> &boundaries,
                                            int textHeight);
    // A row's actions (links or buttons, "编辑 删除") set as far apart as columns: where the
    // body's rows hold one word drawn alike in every row (two thirds of them, a row under
    // the pointer aside) in a column without a heading, and the same in the column before,
    // the two are one cell, up to a column with a heading ("操作" over the first action
    // alone). Words repeated down a column are no data, and a table heads its columns.
    static void joinRowActions(const TextLines::Rows &rows, const cv::Mat &text, std::vector<int> &boundaries);
    // The cells of `rows` between the column `boundaries` (x inside `area`, as the rows'
    // phrases; `left` and `right` the text's extent): phrases of one row that share a
    // column are one cell, one crossing a boundary a merged cell, and a group's name in
    // the first of two header rows spans the columns it groups.
    static TableGrid cells(const TextLines::Rows &rows, const std::vector<int> &boundaries, const cv::Rect &area, int left,
                           int right, int textHeight);
    // A name in the first column set midway down blank cells, as many above as below it,
    // spans them (a timetable's "上午" over four periods), where every name with a blank
    // beside it does.
    static void spanCentredNames(TableGrid &grid, int headerRows);
};
