#pragma once

#include "export/PageItem.h"

#include <QList>

#include <vector>

class WorkProgress;

// Fills pages with the paragraphs and tables of the sections, in order: a paragraph
// goes on on the next page between two lines, a table between two rows with its header
// row again on top, a heading moves to the next page rather than stay alone at the
// bottom of one, and each section starts a page. Space before a paragraph is dropped
// at the top of a page. A row taller than a whole page gets a page of its own, drawn
// smaller to fit when it needs no less than half its size, else cut at the page's end.
// At most `maximumPages` pages are made; what does not fit is left out, and says so.
// Measures are points, from the top of the text area.
class PagePaginator {
public:
    // How far a unit taller than a page may be drawn smaller.
    static constexpr double minimumFit = 0.5;

    // A run of one item's units on one page.
    struct Placement {
        int item = 0;
        int first = 0; // first unit (line or row)
        int end = 0;   // after the last unit
        double top = 0;
        bool withHeader = false; // a table piece that begins with the header row again
        double scale = 1;        // < 1: drawn smaller to fit the page
        bool clipped = false;    // cut at the page's end
    };

    PagePaginator(double areaHeight, int maximumPages);

    // Places a section's items from the top of a new page. False when the pages ran
    // out (see truncated()) or the work was cancelled before the section was placed.
    bool place(std::vector<PageItem> items, const WorkProgress *progress = nullptr);
    // Ends every layout, so that the pages can be drawn.
    void finish();

    int pageCount() const { return int(m_pages.size()); }
    const QList<Placement> &page(int index) const { return m_pages.at(index); }
    PageItem &item(int index) { return m_items[size_t(index)]; }
    // Whether content was left out for want of pages.
    bool truncated() const { return m_truncated; }
    // How many units were cut at the end of their page.
    int clippedCount() const { return m_clipped; }
    // How many tables placed break words even at their smallest text.
    int crowdedTables() const { return m_crowded; }

private:
    bool placeParagraph(int index);
    bool placeTable(int index);
    // Starts a new page; false when no page is left.
    bool newPage();
    // Adds units to the open run of `item` on this page, or opens one at `top`.
    void extend(int item, int unit, double top, bool withHeader);
    // The height of what must follow a heading on its page: the next item's first unit.
    double firstUnitHeight(int index);

    double m_area;
    int m_maximumPages;
    std::vector<PageItem> m_items;
    QList<QList<Placement>> m_pages;
    double m_y = 0;
    bool m_truncated = false;
    int m_clipped = 0;
    int m_crowded = 0;
    const WorkProgress *m_progress = nullptr;
};
