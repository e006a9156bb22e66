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
    // Whether the ruled table's frame closes it above or below: a line beyond is a row of
    // it only where its words stand as the cells' text does (a header row over the rule
    // of a band's edge), never a window's line (a spreadsheet's formula bar).
    bool framedAbove = false;
    bool framedBelow = false;
    // Whether the columns came from how the text lines up, no line down parting the body:
    // where a phrase crossed a column's edge or two lines ran into one row, nothing in the
    // picture tells the grid was wrong.
    bool columnsByText = false;

    // The cells over one row or one column (indices into `cells`, in their order), and
    // whether one of them reaches beyond it: a merged cell is no evidence of that row's or
    // column's own layout.
    struct Crossing {
        std::vector<size_t> cells;
        bool spanned = false;
    };
    Crossing cellsInRow(int row) const;
    Crossing cellsInColumn(int column) const;

    struct Found {
        std::vector<TableGrid> grids;
        // Areas framed by lines that give no columns (only horizontal rules, or a box
        // round the whole table): their columns come from how the text lines up.
        std::vector<cv::Rect> openAreas;
        // Of each open area, where its header's sections part (x, left to right): a list
        // view's header draws the lines its columns' text stands between, also where two
        // columns stand closer than a space (a size set right beside a user set left).
        // Empty where lines part no header.
        std::vector<std::vector<int>> headerSections;
        // Areas of rules that part rows and nothing else (a phone's list, rows ruled under
        // each): the window round them stays outside, their columns come from the text
        // inside, and that text bounds them.
        std::vector<cv::Rect> rowRuledAreas;
    };
    // The ruled tables of a picture of `size`, top to bottom, then left to right.
    static Found ruled(const RulingLines &lines, cv::Size size, int textHeight);
    // The inside of an area the text inside lays out (`Found::openAreas`) within the lines
    // that frame it along its sides: a cell read beside the frame would take the frame's
    // line for a stroke ("69" read "691" against a sheet's right edge).
    static cv::Rect insideFrame(const RulingLines &lines, const cv::Rect &area);
    // `area` (an area the text inside lays out) above a window's status bar at its foot: a
    // line across the area, darker in `gray` than the ground on both sides of it (a stripe's
    // edge is darker on one side only), with one phrase under it before the area's end, a
    // bar no taller than a line and its padding, where no such line parts the rows above it
    // (four at least). A table whose rows are ruled keeps its last row of one name.
    static cv::Rect aboveStatusBar(const RulingLines &lines, const cv::Mat &gray, const cv::Mat &textInk,
                                   const cv::Rect &area, int textHeight);
    // A cell merged over rows or columns that the rest of the table parts, whose text
    // stands in each of them apart, with a blank as wide as a letter is tall round every
    // line that parts them elsewhere, is as many cells whose lines the picture lost (a
    // screenshot made smaller drops a 1 px rule where it falls between two pixels kept, and
    // keeps it in other columns): it is cut along those lines. A merged cell's own text
    // (one phrase, centred over the cells) crosses one of them; a text set at its top
    // leaves the others empty.
    static void splitSpansByText(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // A row whose cells set their text on three lines or more, the same in every cell, is
    // as many rows drawn without rules between them (a terminal's table under its header's
    // rule): it is cut between its lines. `textInk` holds the text (255 on ink).
    static void splitRowsByText(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // A column whose cells part their text by a blank down the whole column, as wide as a
    // letter is tall or wider (twice a space), with text on both sides of it in most of
    // them (two thirds, and three cells at least), is two columns whose rule the picture
    // lost (a screenshot made smaller by nearest neighbour drops whole 1 px lines): it is
    // cut down the blank's middle. A sign or a unit set apart in every cell (an accounting format's "¥" at the
    // cell's left, its amount at the right) is no column of its own.
    static void splitColumnsByText(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // A window's frame round a ruled sheet whose lines run on to it (a spreadsheet's window:
    // the bars above the sheet ruled off across the whole window, the sheet's first column
    // on the window's side): the window's bars are rows of one cell across the whole grid
    // at its top and bottom, and the window beyond the sheet's last line down is a column
    // empty in every row between them. Both are the window's, not the table's: they are
    // left out, and the bars' text is read as lines above and below the table.
    static void leaveOutWindow(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // The first or last row of a table of three columns or more, found between rules that
    // part rows on a phone's screen, that holds one phrase only (a section's name over the
    // table, a note under it, the card's or list's own text) is the window's: it is left out,
    // to be read as a line above or below the table.
    static void leaveOutLonePhraseRows(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // The first or last row of a table lower than four fifths of a letter whose ink is less
    // than half a letter's is a sliver between two lines, not a row: it is left out, and
    // its ink is read, if at all, as a line above or below the table.
    static void leaveOutSlivers(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // Cells each framed on their own, a few pixels apart (a rich-text view's table: every
    // cell's frame inside the table's): the gaps between the frames are rows and columns
    // lower or narrower than half a letter that hold no text. They are left out, the cells
    // beside them keeping their insides.
    static void leaveOutFrameGaps(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // The grid of rows `top` to `bottom` only, numbered from 0.
    static void keepRows(TableGrid &grid, int top, int bottom);
    // Rows of a table ruled between its rows that no rule parts, both between two of its
    // rules, the lower filling only some of the columns the upper fills (a cell's two
    // lines, each laid out as a row of its own), are one row. `rules` holds the rules'
    // heights.
    static void joinRowsBetweenRules(TableGrid &grid, const std::vector<int> &rules);
    // The part of `text` (the text's extent where rules across it part rows) that holds
    // the table's rows. A table ruled between its rows may leave its last row's rule out: a
    // line under the last rule that stands as far under it as the rows' text stands under
    // theirs, and starts where they start, is the table's, with what follows it. A line
    // further down (a page's footer ruled off across the page, under a rule with no text
    // since the last), or set at the right (an invoice's totals under the items), is not,
    // nor is what follows it: they are left out, to be read as lines below the table. Rules
    // over the first lines alone (a window's bars over a list, a stripe or two seen) bound
    // nothing: as many lines under the last rule as rows above it leave `text` whole.
    // `rules` holds the rules' heights.
    static cv::Rect rowsOfRuledText(const cv::Mat &textInk, const cv::Rect &text, std::vector<int> rules, int textHeight);
    // A control in the header's cells (a filter button's ▾ in its box at a cell's right
    // edge; a section's separator or an icon at its left): a shape no wider than a letter
    // and a half, set apart from the heading by half a letter or more, within a letter of
    // the cell's side, alike in at least two headings and half of them. It is no text: those
    // cells are read without it.
    static void leaveOutHeaderControls(TableGrid &grid, const cv::Mat &textInk, int textHeight);

    // A sort arrow after a heading (the sorted column's only): a triangle lower than the
    // letters, at least half again as wide as tall, narrowing steadily to a point, as near
    // the heading as a pixel. It is no text: the heading is read without it.
    static void leaveOutSortArrows(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // An icon before the text of most of a column's rows (a file's or a program's, three
    // rows at least): a shape taller than the letters and about as wide as tall, at the
    // cell's left, set apart from the text or, where it all but touches it, drawn the same
    // in most rows. It is no text: those cells are read without it.
    static void leaveOutRowIcons(TableGrid &grid, const cv::Mat &textInk, int textHeight);
    // A column of a table laid out by its text whose body cells hold an icon each and
    // nothing else (one shape 0.7 to two letters wide, four fifths of a letter to two tall,
    // about as wide as tall, the most of them drawn the same; three rows at least, half the
    // rows), with no heading of its own (none, or one run on over the next column), before
    // a column with text in the same rows, is those rows' icons set further from their
    // names than the columns' gap: the two are one column, the icons left out as any before
    // a row's text.
    static void joinIconColumns(TableGrid &grid, const cv::Mat &textInk, int textHeight);

private:
    // The controls of `group`'s cells at their left or right: the headings' controls, or
    // the icons before a column's rows.
    static void leaveOutControlsAt(TableGrid &grid, const cv::Mat &textInk, int textHeight, const std::vector<size_t> &group,
                                   bool atLeft, bool icons);
};
