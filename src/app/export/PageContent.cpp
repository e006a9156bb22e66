/*
 * Turns document blocks into the flat list of paragraphs and tables that pages are made of.
 * section() puts the cover first and passes each block to add(), which calls itself for the blocks
 * inside quotes and, through addList(), list entries; nesting survives only as the indent, spacing
 * and colour carried in a Context. A list marker waits in m_marker until paragraph() makes the
 * next paragraph and hangs it there, so code that adds something other than a paragraph has to
 * place a waiting marker first.
 */
#include "export/PageContent.h"

#include "export/PageFonts.h"
#include "export/PageLook.h"

#include <QFontMetricsF>

#include <algorithm>

namespace {
// The room a code panel keeps around its lines.
constexpr double panelInset = 8;
// How far a quote's text and a list entry's text stand in.
constexpr double quoteIndent = 14;
constexpr double listIndent = 18;
// The share of the width that nested lists and quotes may take: deeper levels stand in
// no further (32 levels left the text a column of a point).
constexpr double deepestIndent = 0.4;

// Line separators keep the whole block one paragraph with forced line breaks, so a single panel
// can lie behind all its lines.
QString codeText(const DocumentBlock &block)
{
    QString text = block.trimmedCode().toString();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// A checkbox wins over a number, but its entry still counts: in a list starting at 3, the entry at
// index 2 shows "5. " whatever the two before it show.
QString markerText(const DocumentBlock &list, const ListEntry &entry, qsizetype index)
{
    if (entry.checked)
        return *entry.checked ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 ");
    if (list.start)
        return QString::number(*list.start + index) + QStringLiteral(". ");
    return QStringLiteral("\u2022 ");
}
} // namespace

PageContent::PageContent(const PageLook &look, double contentWidth)
    : m_look(look)
    , m_contentWidth(contentWidth)
{
}

QList<QTextLayout::FormatRange> PageContent::oneLook(const QString &text, const QFont &font, const QColor &color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return {{0, int(text.size()), format}};
}

PageParagraph::Look PageContent::bodyLook(const Context &context) const
{
    PageParagraph::Look look;
    look.indent = context.indent;
    // At least one point wide, so that an indent as large as the page still leaves a valid line
    // width.
    look.width = std::max(m_contentWidth - context.indent, 1.0);
    look.lineSpacing = m_look.bodyLineSpacing();
    look.spaceAfter = context.paragraphSpacing;
    return look;
}

// The first paragraph made after a marker was set takes it, whether that is body text, a heading
// or code, and the marker is drawn in the body font in each case. The returned reference stays
// valid while `items` grows, because the paragraph is held by pointer.
PageParagraph &PageContent::paragraph(QString text, QList<QTextLayout::FormatRange> formats, const QFont &font,
                                      const PageParagraph::Look &look, std::vector<PageItem> &items)
{
    PageItem item;
    item.paragraph = std::make_unique<PageParagraph>(std::move(text), std::move(formats), font, look);
    if (m_marker) {
        item.paragraph->setMarker(m_marker->text, m_look.bodyFont, m_marker->color, m_marker->x);
        m_marker.reset();
    }
    items.push_back(std::move(item));
    return *items.back().paragraph;
}

std::vector<PageItem> PageContent::section(const QList<DocumentBlock> &blocks, const std::optional<DocumentBlock> &cover)
{
    std::vector<PageItem> items;
    const double bs = m_look.bodySize();
    if (cover) {
        const QString text = PageLook::plainText(cover->runs);
        PageParagraph::Look look;
        look.width = m_contentWidth;
        look.alignment = Qt::AlignHCenter;
        // Only the part of the line height beyond the text itself is added between lines: a line
        // height of 1.5 at size 20 gives 10.
        look.lineSpacing = (m_look.lineHeight() - 1) * m_look.style().coverSize;
        look.spaceAfter = 1.6 * bs;
        paragraph(text, oneLook(text, m_look.coverFont, m_look.cover), m_look.coverFont, look, items);
    }
    const Context top{0, m_look.paragraphSpacing(), std::nullopt};
    for (const DocumentBlock &block : blocks)
        add(block, top, items);
    return items;
}

void PageContent::add(const DocumentBlock &block, const Context &context, std::vector<PageItem> &items)
{
    const double bs = m_look.bodySize();
    switch (block.kind) {
    case DocumentBlock::Kind::paragraph: {
        QString text;
        QList<QTextLayout::FormatRange> formats;
        m_look.appendRuns(block.runs, &text, &formats, context.foreground);
        paragraph(text, formats, m_look.bodyFont, bodyLook(context), items);
        return;
    }
    case DocumentBlock::Kind::heading: {
        // Levels outside 1 to 6 use the nearest font, so a level of 7 looks like 6.
        const QFont &font = m_look.headingFonts[std::clamp(block.level, 1, 6) - 1];
        const QString text = PageLook::plainText(block.runs);
        PageParagraph::Look look = bodyLook(context);
        look.spaceBefore = block.level <= 1 ? bs : 0.7 * bs;
        look.spaceAfter = 0.5 * bs;
        look.keepWithNext = true;
        paragraph(text, oneLook(text, font, context.foreground.value_or(m_look.heading)), font, look, items);
        return;
    }
    case DocumentBlock::Kind::quote: {
        Context inner = context;
        // At a width of 500 the limit is 200: an indent of 190 goes to 200 rather than 204, and
        // one of 200 stays. The inner maximum keeps a quote from moving left when its surroundings
        // already stand in further than the limit.
        inner.indent = std::min(context.indent + quoteIndent, std::max(context.indent, deepestIndent * m_contentWidth));
        // Set from the body colour rather than from the colour around it, so a quote within a
        // quote gets no paler.
        inner.foreground = PageLook::color(m_look.style().bodyColor, 0.75);
        for (const DocumentBlock &child : block.blocks)
            add(child, inner, items);
        return;
    }
    case DocumentBlock::Kind::list:
        addList(block, context, items);
        return;
    case DocumentBlock::Kind::code: {
        const QString text = codeText(block);
        PageParagraph::Look look = bodyLook(context);
        look.indent = context.indent + panelInset;
        // The panel's inset comes off both sides: at a width of 500 and an indent of 18 the lines
        // start at 26 and are 466 wide, which leaves 8 at the right.
        look.width = std::max(m_contentWidth - context.indent - 2 * panelInset, 1.0);
        look.lineSpacing = 0.25 * bs;
        look.spaceBefore = 0.5 * context.paragraphSpacing + panelInset;
        look.spaceAfter = context.paragraphSpacing + panelInset;
        look.panel = m_look.codeBackground;
        look.panelInset = panelInset;
        paragraph(text, oneLook(text, m_look.codeFont, context.foreground.value_or(m_look.body)), m_look.codeFont,
                  look, items);
        return;
    }
    case DocumentBlock::Kind::table: {
        // Returns before the marker is placed, so an empty table leaves it waiting for the entry's
        // next block.
        if (block.rows.isEmpty())
            return;
        if (m_marker) // a list entry that begins with a table: its marker on a line of its own
            paragraph(QString(), {}, m_look.bodyFont, bodyLook(context), items);
        // Built at the full column set first, because the bands and the text scale come from
        // measuring it; if it has to be split, this table serves only as the measure.
        auto table = std::make_unique<PageTable>(block.rows, m_look, context.indent, m_contentWidth);
        const QList<QList<int>> bands = table->bands();
        if (bands.size() <= 1) {
            PageItem item;
            item.table = std::move(table);
            items.push_back(std::move(item));
            return;
        }
        // Too wide for the page even at the smallest text: one table for each band of
        // its columns, one after the other, all at that text's size.
        ++m_splitTables;
        for (const QList<int> &band : bands) {
            QList<TableRow> rows;
            rows.reserve(block.rows.size());
            for (const TableRow &row : block.rows) {
                TableRow cells;
                // A row shorter than the others gets empty cells, so that the columns of a band
                // stay aligned.
                for (const int col : band)
                    cells.append(col < row.size() ? row[col] : TableCell());
                rows.append(std::move(cells));
            }
            PageItem item;
            item.table = std::make_unique<PageTable>(rows, m_look, context.indent, m_contentWidth, table->textScale());
            items.push_back(std::move(item));
        }
        return;
    }
    case DocumentBlock::Kind::rule: {
        PageParagraph::Look look = bodyLook(context);
        look.alignment = Qt::AlignHCenter;
        paragraph(ruleText, oneLook(ruleText, m_look.bodyFont, PageLook::color(m_look.style().bodyColor, 0.35)),
                  m_look.bodyFont, look, items);
        return;
    }
    }
}

void PageContent::addList(const DocumentBlock &block, const Context &context, std::vector<PageItem> &items)
{
    // A list that begins a list entry: the entry's marker on a line of its own.
    if (m_marker)
        paragraph(QString(), {}, m_look.bodyFont, bodyLook(context), items);
    // The markers hang in a column wide enough for the widest ("10. ").
    const QFontMetricsF metrics(m_look.bodyFont, PageFonts::layoutDevice());
    double widest = 0;
    for (qsizetype i = 0; i < block.items.size(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(markerText(block, block.items[i], i)));
    Context entry = context;
    const double step = std::max(listIndent, std::ceil(widest));
    // The limit is never below one step, which keeps markerX from going negative on a narrow page.
    // At a width of 500 and a step of 18, an indent of 190 gives 200 with the marker at 182, and
    // an indent of 200 gives the same.
    entry.indent = std::min(context.indent + step, std::max(step, deepestIndent * m_contentWidth));
    // At the deepest indent the markers stand where the level above put its own.
    const double markerX = entry.indent - step;
    // Halved again at each level, 12 to 6 to 3, so inner lists are tighter. The end of this method
    // raises the last paragraph back to the outer spacing, unless it already has more, as a code
    // block with its panel inset may.
    entry.paragraphSpacing = 0.5 * context.paragraphSpacing;
    const QColor markerColor = context.foreground.value_or(m_look.heading);
    for (qsizetype i = 0; i < block.items.size(); ++i) {
        const ListEntry &listEntry = block.items[i];
        // Replaces whatever marker is waiting, which is why an outer entry's marker had to be
        // placed before this loop.
        m_marker = Marker{markerText(block, listEntry, i), markerX, markerColor};
        for (const DocumentBlock &child : listEntry.blocks)
            add(child, entry, items);
        if (m_marker) // an entry without text still shows its marker
            paragraph(QString(), {}, m_look.bodyFont, bodyLook(entry), items);
    }
    // The list as a whole is followed by a paragraph's spacing.
    if (!items.empty() && items.back().paragraph && items.back().paragraph->look().spaceAfter < context.paragraphSpacing)
        items.back().paragraph->setSpaceAfter(context.paragraphSpacing);
}
