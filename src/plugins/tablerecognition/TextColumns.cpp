/*
 * Finds the x positions that part a table's columns from the phrases on its text levels. It
 * counts, pixel by pixel, how many voting levels cover each x, and takes the runs few enough of
 * them cover as gaps. Later passes edit the boundaries in place: two shift them within their gaps,
 * two remove those that open no real column. No state is kept between calls; the vote and the gaps
 * are handed from step to step.
 */
#include "TextColumns.h"

#include <algorithm>
#include <climits>

TextColumns::Vote TextColumns::voters(const TextLines::Rows &rows)
{
    Vote vote;
    vote.headerRows = rows.twoHeaderRows() ? 2 : 1;
    vote.byBody = rows.count - vote.headerRows >= 2;
    const int counted = vote.byBody ? rows.count - vote.headerRows : rows.count;
    // Three voting rows are the fewest that may outvote one: 2 rows allow 0 crossings, 3 to 7
    // allow 1, and 9 allow 2.
    vote.allowance = counted >= 3 ? std::max(1, counted / 4) : 0;
    return vote;
}

// `left` and `right` are inclusive and, like every phrase's ends, must lie within 0 to `width` -
// 1, as they index the counts unchecked. The two lists returned run in parallel: entry i of one
// belongs to entry i of the other.
TextColumns::Gaps TextColumns::gaps(const TextLines::Rows &rows, const Vote &vote, int width, int left, int right,
                                    int textHeight)
{
    std::vector<int> covered(width, 0);
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        const TextLines::Level &level = rows.levels[l];
        if (vote.byBody && rows.rowOf(l) < vote.headerRows)
            continue;
        // Marked per level first, so that phrases of one level that overlap count once.
        std::vector<bool> inked(width, false);
        for (const TextLines::Phrase &p : level.phrases) {
            for (int x = p.from; x <= p.to; ++x)
                inked[x] = true;
        }
        for (int x = 0; x < width; ++x)
            covered[x] += inked[x] ? 1 : 0;
    }
    const int allowance = vote.allowance;
    const int minGap = std::max(4, textHeight * 6 / 10);
    Gaps out;
    for (int x = left; x <= right;) {
        if (covered[x] > allowance) {
            ++x;
            continue;
        }
        int end = x;
        while (end + 1 <= right && covered[end + 1] <= allowance)
            ++end;
        // Where the fewest rows cross it, the middle of the widest such stretch (a
        // narrower one may be the space between two words of a long cell).
        const int fewest = *std::min_element(covered.begin() + x, covered.begin() + end + 1);
        int from = x;
        int to = x - 1;
        for (int at = x; at <= end; ++at) {
            if (covered[at] != fewest)
                continue;
            int stop = at;
            while (stop + 1 <= end && covered[stop + 1] == fewest)
                ++stop;
            // Strictly wider, so the leftmost of equally wide runs wins. The empty start (`to` = x
            // - 1) loses even to a run of one pixel.
            if (stop - at > to - from) {
                from = at;
                to = stop;
            }
            at = stop;
        }
        // A stretch at either side is a row's text reaching out further than the others'.
        const bool inside = x > left && end < right;
        // The least crossed part must itself be as wide as `minGap`: at a text height of 20 that
        // is 12 pixels, and a gap of 30 whose emptiest part is 8 gives no boundary.
        if (inside && end - x + 1 >= minGap && to - from + 1 >= std::min(minGap, end - x + 1)) {
            out.boundaries.push_back((from + to) / 2);
            out.stretches.push_back({x, end});
        }
        x = end + 1;
    }
    return out;
}

// Looks at all levels, the header's too, which `gaps` may have left out of its count. With a gap
// of 100 to 139, its boundary at 119 and a heading from 60 to 125, the free part is 126 to 139 and
// the boundary goes to 132.
void TextColumns::moveAsideOfOverhangs(std::vector<int> &boundaries, const std::vector<TextLines::Run> &stretches,
                                       const TextLines::Rows &rows, int textHeight)
{
    // ("Area (km²)" over short numbers.) A phrase inside the gap, or over all of it, is a
    // header over both columns and keeps the boundary where it is.
    for (size_t i = 0; i < boundaries.size(); ++i) {
        const TextLines::Run gap = stretches[i];
        int lo = gap.from;
        int hi = gap.to;
        bool overhung = false;
        bool spanned = false;
        for (const TextLines::Level &level : rows.levels) {
            for (const TextLines::Phrase &p : level.phrases) {
                if (p.to < gap.from || p.from > gap.to)
                    continue;
                // A shape no wider than a letter and a half set within two letters after a
                // phrase that reaches in from the left (a heading's sort chevrons) is that
                // phrase's end, no header over both columns.
                const bool control = p.from > gap.from && p.to < gap.to && 2 * (p.to - p.from + 1) <= 3 * textHeight
                    && std::any_of(level.phrases.begin(), level.phrases.end(), [&](const TextLines::Phrase &q) {
                           return q.to < p.from && p.from - q.to <= 2 * textHeight && q.from < gap.from;
                       });
                if ((p.from < gap.from && p.to < gap.to) || control)
                    lo = std::max(lo, p.to + 1);
                else if (p.from > gap.from && p.to > gap.to)
                    hi = std::min(hi, p.from - 1);
                else
                    spanned = true;
                overhung = overhung || (p.from <= boundaries[i] && boundaries[i] <= p.to);
            }
        }
        // A boundary no phrase covers stays, as does one where the free part is narrower than a
        // quarter of a letter's height (2 pixels at least).
        if (overhung && !spanned && hi - lo + 1 >= std::max(2, textHeight / 4))
            boundaries[i] = (lo + hi) / 2;
    }
}

void TextColumns::keepHeadingsInOrder(std::vector<int> &boundaries, const std::vector<TextLines::Run> &stretches,
                                      const TextLines::Rows &rows, const Vote &vote, int textHeight)
{
    // The header must be a single level: a heading wrapped onto a second one would upset the count
    // of one phrase per column.
    if (!vote.byBody || vote.headerRows != 1 || boundaries.empty() || rows.levels.empty() || rows.rowOf(0) != 0
        || (rows.levels.size() > 1 && rows.rowOf(1) == 0))
        return;
    std::vector<TextLines::Phrase> headings = rows.levels.front().phrases;
    if (headings.size() != boundaries.size() + 1)
        return;
    std::sort(headings.begin(), headings.end(), [](const TextLines::Phrase &a, const TextLines::Phrase &b) { return a.from < b.from; });
    // Only where the boundaries leave two headings in one column or one over two.
    bool apart = true;
    for (size_t i = 0; i < boundaries.size(); ++i)
        apart = apart && headings[i].to < boundaries[i] && headings[i + 1].from > boundaries[i];
    if (apart)
        return;
    // All or nothing: the moves are made on a copy, so one pair of headings without room between
    // them leaves every boundary as it was.
    std::vector<int> moved = boundaries;
    for (size_t i = 0; i < boundaries.size(); ++i) {
        if (headings[i].to < boundaries[i] && headings[i + 1].from > boundaries[i])
            continue;
        // For a gap of 200 to 260 between headings ending at 215 and starting at 231, the free
        // part is 216 to 230 and the boundary goes to 223.
        const int lo = std::max(stretches[i].from, headings[i].to + 1);
        const int hi = std::min(stretches[i].to, headings[i + 1].from - 1);
        if (hi - lo + 1 < std::max(2, textHeight / 8))
            return;
        moved[i] = (lo + hi) / 2;
    }
    boundaries = moved;
}

// Needs ascending boundaries. An x on a boundary belongs to the column right of it: with 100 and
// 200, 99 is in column 0, 100 in column 1 and 200 in column 2.
int TextColumns::columnOf(const std::vector<int> &boundaries, int x)
{
    return int(std::upper_bound(boundaries.begin(), boundaries.end(), x) - boundaries.begin());
}

void TextColumns::joinHeaderOnlyColumns(std::vector<int> &boundaries, const TextLines::Rows &rows, const Vote &vote)
{
    const int allowance = vote.allowance;
    for (bool joined = true; joined && boundaries.size() >= 2;) {
        joined = false;
        const int columns = int(boundaries.size()) + 1;
        std::vector<int> used(columns, 0);
        std::vector<bool> belowHeader(columns, false);
        for (size_t l = 0; l < rows.levels.size(); ++l) {
            std::vector<bool> here(columns, false);
            for (const TextLines::Phrase &p : rows.levels[l].phrases)
                here[columnOf(boundaries, (p.from + p.to) / 2)] = true;
            const int row = rows.rowOf(l);
            for (int c = 0; c < columns; ++c) {
                used[c] += here[c] ? 1 : 0;
                // Text from the third row on bars the join, whatever the header's height.
                if (here[c] && row > 1)
                    belowHeader[c] = true;
            }
        }
        // Only inner columns, since a join needs a boundary on each side and a well used neighbour
        // beyond each.
        for (int c = 1; c + 1 < columns; ++c) {
            if (used[c] <= allowance && !belowHeader[c] && used[c - 1] > allowance && used[c + 1] > allowance) {
                // Column c lies between boundaries c - 1 and c: 100 and 140 become 120.
                boundaries[c - 1] = (boundaries[c - 1] + boundaries[c]) / 2;
                boundaries.erase(boundaries.begin() + c);
                joined = true;
                // The columns to the right are renumbered now, so the counts are taken afresh.
                // Each join removes a boundary, which ends the loop.
                break;
            }
        }
    }
}

void TextColumns::joinRunOnColumns(std::vector<int> &boundaries, const TextLines::Rows &rows, const Vote &vote,
                                   int textHeight)
{
    if (!vote.byBody)
        return;
    int bodyRows = 0;
    int headings = 0;
    for (size_t l = 0; l < rows.levels.size(); ++l) {
        if (rows.spanning[l])
            continue;
        if (rows.rowOf(l) >= vote.headerRows)
            ++bodyRows;
        else
            headings += int(rows.levels[l].phrases.size());
    }
    if (headings < 2)
        return;
    // Words a space apart, not a column's gap: a wide space at the most.
    const int wordSpace = textHeight * 6 / 5;
    // After an erase k stays, as the next boundary has moved into its place.
    for (size_t k = 0; k < boundaries.size();) {
        const int at = boundaries[k];
        const int next = k + 1 < boundaries.size() ? boundaries[k + 1] : INT_MAX;
        int crossing = 0;
        int own = 0; // body rows with words of their own in the column right of `at`
        bool runOn = true; // every one of them a space after the words before
        bool named = false;
        for (size_t l = 0; l < rows.levels.size(); ++l) {
            const bool body = rows.rowOf(l) >= vote.headerRows;
            int before = INT_MIN;
            int first = INT_MAX;
            for (const TextLines::Phrase &p : rows.levels[l].phrases) {
                // A phrase over the boundary counts as running on, not as the column's own, even
                // if most of it lies to the right.
                if (p.from < at && p.to > at)
                    crossing += body ? 1 : 0;
                else if (p.to < at)
                    before = std::max(before, p.to);
                else if ((p.from + p.to) / 2 < next)
                    first = std::min(first, p.from);
            }
            if (first == INT_MAX)
                continue;
            if (!body) {
                named = true;
                continue;
            }
            ++own;
            // `before` is tested first: subtracting INT_MIN would overflow. One level with nothing
            // before its words, or with a wider space, is enough to keep the boundary in this
            // case.
            runOn = runOn && before != INT_MIN && first - before - 1 <= wordSpace;
        }
        // With 7 body levels, 3 with words of their own may still be joined (6 < 7), 4 may not.
        if ((crossing > 0 && own == 0) || (!named && own > 0 && 2 * own < bodyRows && runOn))
            boundaries.erase(boundaries.begin() + std::ptrdiff_t(k));
        else
            ++k;
    }
}

std::vector<int> TextColumns::boundaries(const TextLines::Rows &rows, int width, int left, int right, int textHeight)
{
    const Vote vote = voters(rows);
    Gaps found = gaps(rows, vote, width, left, right, textHeight);
    // The two moving steps come before the joins because they pair boundaries with stretches by
    // index, and the joins erase boundaries only.
    moveAsideOfOverhangs(found.boundaries, found.stretches, rows, textHeight);
    keepHeadingsInOrder(found.boundaries, found.stretches, rows, vote, textHeight);
    joinHeaderOnlyColumns(found.boundaries, rows, vote);
    joinRunOnColumns(found.boundaries, rows, vote, textHeight);
    return found.boundaries;
}
