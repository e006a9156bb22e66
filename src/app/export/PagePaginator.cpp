/*
 * Fills pages in one pass, with m_y as the cursor that runs down the text area towards m_area.
 * place() stores a section's items and opens a page; placeParagraph() and placeTable() then take
 * the units in turn, call newPage() when one does not fit and record it through extend().
 * Placements name their items by index into m_items, which only grows, so they stay valid as
 * sections are added. finish() comes after the last place() and before drawing.
 */
#include "export/PagePaginator.h"

#include "support/WorkProgress.h"

PagePaginator::PagePaginator(double areaHeight, int maximumPages)
    : m_area(areaHeight)
    , m_maximumPages(maximumPages)
{
}

bool PagePaginator::place(std::vector<PageItem> items, const WorkProgress *progress)
{
    m_progress = progress;
    const int first = int(m_items.size());
    // All items are stored before the first is placed, because a heading looks ahead to the item
    // after it. A heading that ends its section finds none and stays where it is.
    for (PageItem &item : items)
        m_items.push_back(std::move(item));
    if (first == int(m_items.size()))
        return true;
    if (!newPage())
        return false;
    for (int index = first; index < int(m_items.size()); ++index) {
        if (m_progress && m_progress->isCancelled())
            return false;
        if (!(m_items[size_t(index)].paragraph ? placeParagraph(index) : placeTable(index)))
            return false;
    }
    return true;
}

void PagePaginator::finish()
{
    for (PageItem &item : m_items) {
        if (item.paragraph)
            item.paragraph->finish();
    }
}

bool PagePaginator::newPage()
{
    if (m_pages.size() >= m_maximumPages) {
        m_truncated = true;
        return false;
    }
    m_pages.append(QList<Placement>());
    m_y = 0;
    return true;
}

void PagePaginator::extend(int item, int unit, double top, bool withHeader)
{
    QList<Placement> &page = m_pages.last();
    if (!page.isEmpty() && page.last().item == item && page.last().end == unit) {
        page.last().end = unit + 1;
        return;
    }
    Placement placement;
    placement.item = item;
    placement.first = unit;
    placement.end = unit + 1;
    placement.top = top;
    placement.withHeader = withHeader;
    page.append(placement);
}

double PagePaginator::firstUnitHeight(int index)
{
    PageItem &item = m_items[size_t(index)];
    if (item.paragraph) {
        PageParagraph &paragraph = *item.paragraph;
        // May lay out the paragraph's first line ahead of its turn; placeParagraph() picks it up
        // later, as it starts from the lines already there.
        if (paragraph.lineCount() == 0 && !paragraph.layoutNextLine())
            return 0;
        return paragraph.look().spaceBefore + paragraph.lineHeight(0);
    }
    PageTable &table = *item.table;
    // The header counts together with the row below it, since placeTable() keeps those two on one
    // page.
    return table.rowHeight(0) + (table.rowCount() > 1 ? table.rowHeight(1) : 0);
}

bool PagePaginator::placeParagraph(int index)
{
    PageParagraph &paragraph = *m_items[size_t(index)].paragraph;
    const PageParagraph::Look &look = paragraph.look();
    if (m_y > 0)
        m_y += look.spaceBefore;
    // Lines are laid out as they are placed, so text past the last page costs no layout.
    for (int line = 0; line < paragraph.lineCount() || paragraph.layoutNextLine(); ++line) {
        // Asks about cancellation once in 256 lines.
        if (m_progress && (line & 255) == 255 && m_progress->isCancelled())
            return false;
        const double height = paragraph.lineHeight(line);
        const QList<Placement> &page = m_pages.last();
        const bool continuing = !page.isEmpty() && page.last().item == index && page.last().end == line;
        double gap = continuing ? look.lineSpacing : 0;
        // A line at the top of a page is taken whatever its height, or one taller than the area
        // would open page after page. In an area of 800, a line of 20 after a gap of 10 at 780
        // would end at 810, so it moves on and loses its gap.
        if (m_y > 0 && m_y + gap + height > m_area) {
            if (!newPage())
                return false;
            gap = 0;
        }
        m_y += gap;
        extend(index, line, m_y, false);
        m_y += height;
    }
    // A heading that would end its page goes to the next one with what it heads.
    if (look.keepWithNext && index + 1 < int(m_items.size())) {
        QList<Placement> &page = m_pages.last();
        // Moves only a heading that lies whole on this page with something above it; moving one
        // from the top would leave an empty page. In an area of 800, a heading from 700 to 740
        // with 10 after it and 60 to follow needs 810, so it moves and the cursor becomes 40.
        if (!page.isEmpty() && page.last().item == index && page.last().first == 0 && page.last().top > 0
            && m_y + look.spaceAfter + firstUnitHeight(index + 1) > m_area) {
            // Taken off before a page is asked for: when none is left, the heading is left out
            // with what it heads.
            Placement heading = page.takeLast();
            const double height = m_y - heading.top;
            if (!newPage())
                return false;
            heading.top = 0;
            m_pages.last().append(heading);
            m_y = height;
        }
    }
    m_y += look.spaceAfter;
    return true;
}

bool PagePaginator::placeTable(int index)
{
    PageTable &table = *m_items[size_t(index)].table;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (m_progress && (row & 255) == 255 && m_progress->isCancelled())
            return false;
        const double height = table.rowHeight(row);
        // The header row does not stay at the end of a page without a row under it.
        if (row == 0 && m_y > 0 && table.rowCount() > 1 && m_y + height + table.rowHeight(1) > m_area && !newPage())
            return false;
        bool continuing = !m_pages.last().isEmpty() && m_pages.last().last().item == index
                          && m_pages.last().last().end == row;
        // A run that opens in the middle of a table repeats row 0, whose height has to fit as
        // well.
        double header = !continuing && row > 0 ? table.rowHeight(0) : 0;
        if (m_y > 0 && m_y + header + height > m_area) {
            // Nor at the top of one, above a row taller than the rest of the page: the
            // row takes it along.
            QList<Placement> &page = m_pages.last();
            // The open run holds the header alone. It is removed and the cursor goes back to its
            // top, so the header is counted again with this row.
            if (continuing && page.last().first == 0 && page.last().end == 1) {
                m_y = page.last().top;
                page.removeLast();
            }
            // With the cursor back at 0 this page is used again instead of a new one.
            if (m_y > 0 && !newPage())
                return false;
            continuing = false;
            header = row > 0 ? table.rowHeight(0) : 0;
        }
        if (header + height > m_area) {
            // Taller than a page: a page of its own, smaller or cut.
            const double fit = m_area / (header + height);
            Placement piece;
            piece.item = index;
            piece.first = row;
            piece.end = row + 1;
            piece.top = m_y;
            piece.withHeader = row > 0;
            piece.clipped = fit < minimumFit;
            piece.scale = piece.clipped ? 1 : fit;
            m_clipped += piece.clipped ? 1 : 0;
            m_pages.last().append(piece);
            // The page counts as full from here on.
            m_y = m_area;
            continue;
        }
        extend(index, row, m_y, row > 0 && !continuing);
        m_y += header + height;
    }
    m_y += table.spaceAfter();
    // Reached only when every row was placed, so a table cut short by the page limit is not
    // counted.
    m_crowded += table.wordsFit() ? 0 : 1;
    return true;
}
