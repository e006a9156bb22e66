#include "TerminalPlaces.h"

#include "ColumnCheck.h"
#include "GlyphKinds.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace {

// Raised digits, which a terminal never draws in a letter's place.
bool isRaised(QChar c)
{
    return c == u'¹' || c == u'²' || c == u'³' || (c.unicode() >= 0x2070 && c.unicode() <= 0x2079);
}

// A character a terminal draws in one place: not a Chinese one (two places) nor a raised digit.
bool isNarrow(QChar c)
{
    const char16_t u = c.unicode();
    return !isRaised(c) && (u < 0x1100 || (u >= 0x2000 && u < 0x2E80));
}

bool allNarrow(const QString &text)
{
    return !text.isEmpty() && !text.contains(u'\n') && std::all_of(text.begin(), text.end(), isNarrow);
}

// Whether a reading of one line holding Chinese needs more places than its ink covers
// (`drawn`: a place with ink "x", one without " "). A terminal draws a Chinese character
// over two places, so Chinese read over places one wide each ("TTY" read "工工并") cannot
// be what is drawn: such a reading needs about twice the places its ink covers. A Chinese
// glyph narrower than its two places, and a full-width sign, may leave one of them without
// ink; a character beyond the basic plane (an emoji) is one character of two places.
bool widerThanDrawn(const QString &text, const QString &drawn)
{
    if (text.isEmpty() || text.contains(u'\n') || allNarrow(text))
        return false;
    int needed = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate())
            needed += isNarrow(c) || c.isPunct() || c.isSymbol() ? 1 : 2;
    }
    return !drawn.isEmpty() && 4 * int(drawn.size()) < 3 * needed;
}

// One cell measured for places: the ink of its line's letters, summed down each column
// (from a tall letter's top to a third of one under the line's foot), from the cell's left.
struct Measured {
    std::vector<int> before; // ink in the columns left of each column, the cell's width + 1 long
    int left = 0;
    int foot = 0; // the row of the line's foot (the baseline)
};

// The line's foot in rows `box` of the ink: where most letters end, the largest fall of
// ink from one row to the next.
int footOf(const cv::Mat &ink, const std::vector<cv::Rect> &boxes)
{
    std::map<int, int> rows;
    for (const cv::Rect &cellBox : boxes) {
        const cv::Rect box = cellBox & cv::Rect(0, 0, ink.cols, ink.rows);
        for (int y = box.y; y < box.y + box.height; ++y)
            rows[y] += cv::countNonZero(ink(cv::Rect(box.x, y, box.width, 1)));
    }
    int foot = -1;
    int fall = 0;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        const auto below = std::next(it);
        const int next = below == rows.end() ? 0 : below->second;
        if (it->second - next > fall) {
            fall = it->second - next;
            foot = it->first;
        }
    }
    return foot;
}

// The table's lines: each row's foot, and how tall its tall letters stand on it (the
// layout's letter height may be a line's, taken on an enlarged picture).
struct Lines {
    std::map<int, int> feet;
    int tall = 0;
};

Lines linesOf(const cv::Mat &ink, const std::vector<TerminalPlaces::Cell> &cells)
{
    std::map<int, std::vector<cv::Rect>> rowBoxes;
    for (const TerminalPlaces::Cell &cell : cells) {
        if (cell.oneRow)
            rowBoxes[cell.row].push_back(cell.box);
    }
    Lines lines;
    std::vector<int> heights;
    for (const auto &[row, boxes] : rowBoxes) {
        const int foot = footOf(ink, boxes);
        lines.feet[row] = foot;
        for (const cv::Rect &cellBox : boxes) {
            const cv::Rect box = cellBox & cv::Rect(0, 0, ink.cols, ink.rows);
            if (box.empty())
                continue;
            cv::Mat labels, stats, centroids;
            const int count = cv::connectedComponentsWithStats(ink(box), labels, stats, centroids, 8, CV_32S);
            for (int i = 1; i < count; ++i) {
                const int bottom = box.y + stats.at<int>(i, cv::CC_STAT_TOP) + stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1;
                if (std::abs(bottom - foot) <= 1)
                    heights.push_back(stats.at<int>(i, cv::CC_STAT_HEIGHT));
            }
        }
    }
    if (!heights.empty()) {
        // Most letters standing on the line are small ones; the tall ones are the tallest
        // tenth but a few.
        std::sort(heights.begin(), heights.end());
        lines.tall = heights[heights.size() * 9 / 10];
    }
    return lines;
}

Measured measured(const cv::Mat &ink, const cv::Rect &cellBox, int foot, int tall)
{
    const cv::Rect box = cellBox & cv::Rect(0, 0, ink.cols, ink.rows);
    Measured m;
    m.left = box.x;
    m.foot = foot;
    const int top = std::max(box.y, foot - tall);
    // An underscore lies a little under the foot, short of the next line.
    const int bottom = std::min(box.y + box.height - 1, foot + std::max(1, tall / 3));
    m.before.assign(size_t(box.width) + 1, 0);
    for (int x = 0; x < box.width; ++x) {
        const int inked = bottom >= top ? cv::countNonZero(ink(cv::Rect(box.x + x, top, 1, bottom - top + 1))) : 0;
        m.before[size_t(x) + 1] = m.before[size_t(x)] + inked;
    }
    return m;
}

// Each place across a cell from its first with ink on, left to right: `visit(middle,
// inked)` with the place's middle and whether its middle half holds ink, until it returns
// false.
template<typename Visit>
void eachPlace(const Measured &m, const TerminalPlaces::Places &places, Visit visit)
{
    const int width = int(m.before.size()) - 1;
    bool started = false;
    for (double k = std::ceil((m.left - places.middle) / places.pitch);; ++k) {
        const double middle = places.middle + k * places.pitch;
        if (middle >= m.left + width)
            return;
        const int from = std::clamp(int(std::ceil(middle - places.pitch / 4)) - m.left, 0, width);
        const int to = std::clamp(int(std::floor(middle + places.pitch / 4)) - m.left + 1, 0, width);
        const bool inked = to > from && m.before[size_t(to)] > m.before[size_t(from)];
        started = started || inked;
        if (started && !visit(middle, inked))
            return;
    }
}

// The places across a cell, from the first with ink to the last: "x" for ink, " " for
// none; the middle of the first place.
QString patternOf(const Measured &m, const TerminalPlaces::Places &places, double *first = nullptr)
{
    QString pattern;
    eachPlace(m, places, [&](double middle, bool inked) {
        if (pattern.isEmpty() && first)
            *first = middle;
        pattern.append(inked ? u'x' : u' ');
        return true;
    });
    while (pattern.endsWith(u' '))
        pattern.chop(1);
    return pattern;
}

// Whether patternOf(m, places) == expected, without making the pattern: the pitch is looked
// for among thousands of places.
bool fitsPattern(const Measured &m, const TerminalPlaces::Places &places, const QString &expected)
{
    qsizetype at = -1;
    bool fits = true;
    eachPlace(m, places, [&](double, bool inked) {
        ++at;
        fits = at >= expected.size() ? !inked : inked == (expected[at] == u'x');
        return fits;
    });
    return fits && at >= expected.size() - 1;
}

// The ink down the edges between a cell's places, from its first place with ink to its
// last, and down the middles of its places with ink.
struct Across {
    long edges = 0;
    long middles = 0;
};

Across inkAcross(const Measured &m, const TerminalPlaces::Places &places)
{
    const int width = int(m.before.size()) - 1;
    const auto column = [&](double x) {
        const int at = int(std::lround(x)) - m.left;
        return at >= 0 && at < width ? m.before[size_t(at) + 1] - m.before[size_t(at)] : 0;
    };
    double first = 0;
    const QString pattern = patternOf(m, places, &first);
    Across across;
    for (qsizetype k = 0; k < pattern.size(); ++k) {
        const double middle = first + double(k) * places.pitch;
        across.edges += k > 0 ? column(middle - places.pitch / 2) : 0;
        across.middles += pattern[k] == u'x' ? column(middle) : 0;
    }
    return across;
}

QString patternOf(const QString &text)
{
    QString pattern;
    for (const QChar c : text.trimmed())
        pattern.append(c == u' ' ? u' ' : u'x');
    return pattern;
}

// The ink of one place: a tall letter's height above the foot and a third of one below
// it (a tail), as wide as the place.
GlyphKinds::Glyph glyphAt(const cv::Mat &ink, double middle, int foot, double pitch, int tall)
{
    const int width = std::max(1, int(std::lround(pitch)));
    const cv::Rect wanted(int(std::lround(middle - pitch / 2)), foot - tall, width, tall + tall / 3 + 1);
    cv::Mat place = cv::Mat::zeros(wanted.height, wanted.width, CV_8U);
    const cv::Rect inside = wanted & cv::Rect(0, 0, ink.cols, ink.rows);
    if (inside.area() > 0)
        ink(inside).copyTo(place(inside - wanted.tl()));
    return GlyphKinds::glyphOf(place);
}

} // namespace

std::optional<TerminalPlaces::Places> TerminalPlaces::placesOf(const cv::Mat &ink, const std::vector<Cell> &cells)
{
    Lines lines = linesOf(ink, cells);
    const int tall = lines.tall;
    std::map<int, int> &feet = lines.feet;
    std::vector<Measured> fitting;
    std::vector<QString> patterns;
    for (const Cell &cell : cells) {
        if (!cell.oneRow || !allNarrow(cell.text.trimmed()) || feet[cell.row] < 0)
            continue;
        fitting.push_back(measured(ink, cell.box, feet[cell.row], tall));
        patterns.push_back(patternOf(cell.text));
    }
    const int needed = std::max(fittingAtLeast, int(std::ceil(fittingShare * double(fitting.size()))));
    if (int(fitting.size()) < needed || tall < 4)
        return std::nullopt;
    std::optional<Places> best;
    int bestFit = needed - 1;
    long bestBetween = 0;
    const auto consider = [&](const Places &places) {
        int fit = 0;
        long between = 0;
        for (size_t i = 0; i < fitting.size(); ++i) {
            if (!fitsPattern(fitting[i], places, patterns[i]))
                continue;
            ++fit;
            between += inkAcross(fitting[i], places).edges;
        }
        if (fit > bestFit || (fit == bestFit && between < bestBetween)) {
            bestFit = fit;
            bestBetween = between;
            best = places;
        }
    };
    // Places counted from the table's left, where a pitch a little off has not drifted yet.
    int left = INT_MAX;
    for (const Measured &m : fitting)
        left = std::min(left, m.left);
    // Monospace fonts set letters from half a tall letter's height apart (condensed
    // bitmap fonts) to one and a half (a serif font's wide places). Of the places most
    // readings fit, the ones whose edges cross the least ink: letters keep off their
    // places' edges, and places a little too wide or narrow fit short cells as well. The
    // pitch found is then measured finer, to a fraction of a pixel across the table.
    for (double pitch = tall * 0.45; pitch <= tall * 1.6; pitch *= 1.004) {
        for (int step = 0; step < 32; ++step)
            consider({pitch, left + pitch * step / 32});
    }
    if (best) {
        const Places coarse = *best;
        for (double pitch = coarse.pitch / 1.005; pitch <= coarse.pitch * 1.005; pitch *= 1.0005) {
            for (int step = 0; step < 64; ++step)
                consider({pitch, left + pitch * step / 64});
        }
    }
    if (!best)
        return std::nullopt;
    // A terminal's letters keep off their places' edges; a proportional font's numbers fit
    // places by their even digits, but their letters and signs run across the edges.
    long middles = 0;
    for (size_t i = 0; i < fitting.size(); ++i) {
        if (fitsPattern(fitting[i], *best, patterns[i]))
            middles += inkAcross(fitting[i], *best).middles;
    }
    if (double(bestBetween) > edgeInkShare * double(middles))
        return std::nullopt;
    return best;
}

void TerminalPlaces::putRight(const cv::Mat &ink, std::vector<Cell> &cells)
{
    const std::optional<Places> places = placesOf(ink, cells);
    if (!places)
        return;
    Lines lines = linesOf(ink, cells);
    const int tall = lines.tall;
    std::map<int, int> &feet = lines.feet;

    // Each fitting cell's places, and what it read in each.
    struct Fitted {
        size_t cell;
        std::vector<int> kinds; // of each character of its trimmed text; -1 for a space
    };
    GlyphKinds kinds;
    std::vector<Fitted> fitted;
    std::vector<bool> fits(cells.size(), false);
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &cell = cells[i];
        if (!cell.oneRow || feet[cell.row] < 0 || cell.text.trimmed().isEmpty())
            continue;
        const QString text = cell.text.trimmed();
        double first = 0;
        const QString pattern = patternOf(measured(ink, cell.box, feet[cell.row], tall), *places, &first);
        if (!allNarrow(text) || pattern != patternOf(text))
            continue;
        fits[i] = true;
        Fitted f{i, {}};
        for (qsizetype c = 0; c < text.size(); ++c) {
            if (text[c] == u' ') {
                f.kinds.push_back(-1);
                continue;
            }
            const int k = kinds.kindOf(glyphAt(ink, first + double(c) * places->pitch, feet[cell.row], places->pitch, tall), true);
            kinds.count(k, text[c]);
            f.kinds.push_back(k);
        }
        fitted.push_back(std::move(f));
    }
    // A character read otherwise than the places drawn like it read surely. But a letter
    // readers never write for the digit most of its like read is not made that digit
    // unseen: a unit's "G" after a figure, read "0" on most of its places at small sizes,
    // stays a G where two places of its kind or more read it so ("627G" was made "6270"),
    // and is the digit where one did; either way the cell is doubted, and so is every digit
    // read on places drawn like a letter readers never write for it: which of the two the
    // kind is no reading tells.
    const auto foreignLetter = [](QChar letter, QChar digit) {
        return letter.isLetter() && digit.isDigit() && !ColumnCheck::lookAlikes(letter).contains(digit);
    };
    for (const Fitted &f : fitted) {
        const QString read = cells[f.cell].text.trimmed();
        QString text = read;
        bool doubted = false;
        for (qsizetype c = 0; c < text.size(); ++c) {
            if (f.kinds[size_t(c)] < 0)
                continue;
            const GlyphKinds::Kind &kind = kinds[f.kinds[size_t(c)]];
            const std::optional<QChar> sure = kind.sure(read[c]);
            if (sure && foreignLetter(read[c], *sure)) {
                if (kind.read.at(read[c].unicode()) < 2)
                    text[c] = *sure;
                doubted = true;
                continue;
            }
            if (sure)
                text[c] = *sure;
            if (text[c].isDigit() && std::any_of(kind.read.begin(), kind.read.end(), [&](const auto &r) {
                    return foreignLetter(QChar(r.first), text[c]);
                }))
                doubted = true;
        }
        if (text != read)
            cells[f.cell].text = text;
        cells[f.cell].doubted = cells[f.cell].doubted || doubted;
    }
    // A cell that fits no places: read again from the places drawn like each of its own,
    // where every one of them is read surely; without its raised digits where that fits.
    for (size_t i = 0; i < cells.size(); ++i) {
        Cell &cell = cells[i];
        const QString text = cell.text.trimmed();
        if (fits[i] || !cell.oneRow || feet[cell.row] < 0 || text.isEmpty())
            continue;
        double first = 0;
        const QString pattern = patternOf(measured(ink, cell.box, feet[cell.row], tall), *places, &first);
        QString unraised = text;
        unraised.removeIf(isRaised);
        unraised = unraised.trimmed();
        if (unraised != text && allNarrow(unraised) && pattern == patternOf(unraised)) {
            cell.text = unraised;
            continue;
        }
        QString asDrawn;
        for (qsizetype c = 0; c < pattern.size() && !pattern.isEmpty(); ++c) {
            if (pattern[c] == u' ') {
                asDrawn.append(u' ');
                continue;
            }
            const int k = kinds.kindOf(glyphAt(ink, first + double(c) * places->pitch, feet[cell.row], places->pitch, tall), false);
            const std::optional<QChar> sure = k < 0 ? std::nullopt : kinds[k].sure();
            if (!sure) {
                asDrawn.clear();
                break;
            }
            asDrawn.append(*sure);
        }
        if (!asDrawn.isEmpty())
            cell.text = asDrawn;
        else if ((allNarrow(text) && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
                 || widerThanDrawn(text, pattern))
            cell.doubted = true;
    }
}
