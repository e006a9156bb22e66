#include "export/PageTable.h"

#include "export/LayoutMarks.h"
#include "export/PageFonts.h"
#include "export/PageLook.h"
#include "documents/ColumnWidths.h"
#include "text/LineBreaks.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

struct PageTable::Row {
    std::vector<std::unique_ptr<QTextLayout>> cells;
    double height = 0;
};

namespace {
// The runs of a cell as text with looks; the header row is all in the bold body font
// and the heading colour.
QFont scaled(QFont font, double scale)
{
    if (scale != 1)
        font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

// A date, a phone number or an id ("2025-02-02") stays on one line: a word joiner, which
// draws nothing, after each mark inside it where a line could break.
void keepNumbersWhole(QString &text, QList<QTextLayout::FormatRange> &formats)
{
    QList<qsizetype> joins;
    for (const LineBreaks::Range &token : LineBreaks::numberTokens(text)) {
        for (qsizetype i = token.from; i + 1 < token.from + token.length; ++i) {
            if (!text.at(i).isLetterOrNumber())
                joins.append(i + 1);
        }
    }
    LayoutMarks::insert(text, formats, joins, QChar(0x2060));
}

// ... drawn `scale` times the size of the page's text.
std::unique_ptr<QTextLayout> cellLayout(const TableCell &cell, const PageLook &look, bool header, double scale)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    if (header)
        look.appendRuns(cell, &text, &formats, look.heading, look.boldFont);
    else
        look.appendRuns(cell, &text, &formats);
    keepNumbersWhole(text, formats);
    LayoutMarks::breakLongRuns(text, formats);
    for (QTextLayout::FormatRange &range : formats)
        range.format.setFont(scaled(range.format.font(), scale));
    auto layout = std::make_unique<QTextLayout>(text, scaled(header ? look.boldFont : look.bodyFont, scale),
                                                PageFonts::layoutDevice());
    layout->setFormats(formats);
    return layout;
}

// QTextLine keeps a line's width in 64ths of a point, cut towards zero: a column given
// exactly its text's width can come out a 64th short once the widths are scaled to fill
// the table, and its last glyph would then go to a line of its own.
constexpr double lineSlack = 1.0 / 16;

// How far the ink of the glyph of text[last] reaches past the end of its advance (a
// slanted or overhanging letter), or 0.
double inkPast(const QTextLine &line, const QString &text, int last)
{
    // A surrogate pair is one glyph, asked for by its first half.
    if (last > line.textStart() && text.at(last).isLowSurrogate())
        --last;
    const int length = text.at(last).isHighSurrogate() ? 2 : 1;
    const double end = line.cursorToX(last + length);
    double past = 0;
    for (const QGlyphRun &run : line.glyphRuns(last, length)) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype g = 0; g < glyphs.size() && g < positions.size(); ++g)
            past = std::max(past, positions[g].x() + run.rawFont().boundingRect(glyphs[g]).right() - end);
    }
    return past;
}

// What a cell's text needs across: its width on one line (its widest line where it has
// hard breaks), and its widest word, the longest run between two places where Unicode's
// rules let a line break. Both are read off the text laid out without wrapping; the
// ink of a glyph that reaches past the end of a line or word counts, since the line
// breaker counts it too and the cell has to show it.
PageTable::ColumnText measureCell(const TableCell &cell, const PageLook &look, bool header, double scale)
{
    const std::unique_ptr<QTextLayout> layout = cellLayout(cell, look, header, scale);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // A line knows its width only once it is laid out, which setting its width does.
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(std::numeric_limits<double>::max());
    layout->endLayout();

    const QString &text = layout->text();
    // The width of [from, to) on one line, white space at its end left out.
    const auto span = [&](int from, int to) {
        while (to > from && text.at(to - 1).isSpace())
            --to;
        if (to <= from)
            return 0.0;
        const QTextLine line = layout->lineForTextPosition(from);
        if (!line.isValid())
            return 0.0;
        to = std::min(to, line.textStart() + line.textLength());
        if (to <= from)
            return 0.0;
        return std::abs(line.cursorToX(to) - line.cursorToX(from)) + inkPast(line, text, to - 1);
    };
    PageTable::ColumnText measured;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        measured.natural = std::max({measured.natural, line.naturalTextWidth(),
                                     span(line.textStart(), line.textStart() + line.textLength())});
    }
    // A short text of a header or cell ("负责人", "进行中") reads as one word: broken
    // between its characters it reads as two.
    if (text.trimmed().size() <= PageTable::shortText) {
        measured.word = measured.natural;
        return measured;
    }
    const QList<qsizetype> breaks = LineBreaks::positionsKeepingNumbers(text);
    // One word (a date, an amount): as wide as the line, which may measure a hair wider
    // than the span of its characters, and would then be taken for text that wraps.
    if (breaks.size() <= 1) {
        measured.word = measured.natural;
        return measured;
    }
    qsizetype from = 0;
    for (qsizetype to : breaks) {
        measured.word = std::max(measured.word, span(int(from), int(to)));
        from = to;
    }
    return measured;
}

// How wide a column's text is laid out, and how far in from the column's left edge it
// starts: the inset on both sides, but never a line narrower than minimumLine, and
// never one wider than the column, so that what is measured is what is drawn. Insets
// shrink with the text.
double lineWidth(double column, double scale)
{
    return std::max(column - 2 * PageTable::cellInset * scale, std::min(PageTable::minimumLine * scale, column));
}

double textInset(double column, double scale)
{
    return (column - lineWidth(column, scale)) / 2;
}

// Measures taken at a text scale, as they would be at the body's size.
QList<PageTable::ColumnText> unscaled(QList<PageTable::ColumnText> texts, double scale)
{
    for (PageTable::ColumnText &text : texts) {
        text.natural /= scale;
        text.word /= scale;
    }
    return texts;
}

// What the columns need; a word wider than `longest` (a link, a hash) is broken
// anywhere and asks for nothing.
QList<ColumnWidths::Need> needs(const QList<PageTable::ColumnText> &texts, double longest)
{
    QList<ColumnWidths::Need> result;
    result.reserve(texts.size());
    for (const PageTable::ColumnText &text : texts)
        result.append({text.natural, text.word <= longest ? text.word : 0.0});
    return result;
}
} // namespace

PageTable::PageTable(const QList<TableRow> &rows, const PageLook &look, double indent, double contentWidth,
                     double largestScale)
    : m_look(look)
    , m_rows(rows)
    , m_indent(indent)
    , m_width(std::max(contentWidth - indent, minimumWidth))
    , m_spaceAfter(look.paragraphSpacing())
    , m_largestScale(std::clamp(largestScale, 0.0, 1.0))
{
    for (const TableRow &row : m_rows)
        m_columns = std::max(m_columns, int(row.size()));
    m_laidOut.resize(m_rows.size());
}

PageTable::~PageTable() = default;

const QList<double> &PageTable::columnWidths()
{
    if (m_widths.isEmpty())
        measureColumns();
    return m_widths;
}

double PageTable::textScale()
{
    columnWidths();
    return m_textScale;
}

bool PageTable::wordsFit()
{
    columnWidths();
    return m_wordsFit;
}

void PageTable::measureColumns()
{
    // The texts measured at a scale, in the measures of the body's size.
    const auto measure = [this](double scale) {
        QList<ColumnText> texts(m_columns);
        for (int r = 0; r < m_rows.size(); ++r) {
            for (int col = 0; col < m_columns && col < m_rows[r].size(); ++col) {
                const ColumnText cell = measureCell(m_rows[r][col], m_look, r == 0, scale);
                texts[col].natural = std::max(texts[col].natural, cell.natural);
                texts[col].word = std::max(texts[col].word, cell.word);
            }
        }
        return unscaled(texts, scale);
    };
    QList<ColumnText> texts = measure(1);
    // A word wider than half the table is broken at any size.
    const double longest = m_width / 2;
    const double inset = 2 * cellInset;
    const double floor = std::min(1.0, minimumTextSize / m_look.bodySize());
    double scale = 1;
    // Text drawn at a scale takes that part of its width (the fonts' design metrics
    // scale with their size), so the body's measures tell the scale; the text is then
    // measured at it, where hinting and rounding may still want a little.
    if (const std::optional<double> fits = ColumnWidths::drawingScale(needs(texts, longest), m_width, inset, floor)) {
        scale = std::max(std::min(*fits, m_largestScale), floor);
        if (scale < 1) {
            texts = measure(scale);
            for (int tries = 0; tries < 4 && ColumnWidths::least(needs(texts, longest), inset) > m_width / scale
                                && scale > floor;
                 ++tries) {
                scale = std::max(floor, scale * 0.97);
                texts = measure(scale);
            }
        }
    } else {
        // Too wide at the smallest text: the table is drawn as bands of its columns, each
        // one that fits (the caller asks for bands()); drawn whole, its words break.
        scale = floor;
        texts = measure(scale);
        QList<ColumnWidths::Need> small = needs(texts, longest);
        for (ColumnWidths::Need &need : small) {
            need.natural *= scale;
            need.word *= scale;
        }
        m_bands = ColumnWidths::bands(small, m_width, inset * scale);
    }
    m_wordsFit = ColumnWidths::least(needs(texts, longest), inset) <= m_width / scale + 1e-6;
    m_textScale = scale;
    m_widths = ColumnWidths::share(needs(texts, longest), m_width / scale, inset);
    for (double &column : m_widths)
        column *= scale;
}

QList<QList<int>> PageTable::bands()
{
    columnWidths();
    return m_bands;
}

PageTable::Row &PageTable::row(int index)
{
    std::unique_ptr<Row> &slot = m_laidOut[size_t(index)];
    if (slot)
        return *slot;
    const QList<double> &widths = columnWidths();
    slot = std::make_unique<Row>();
    double tallest = 0;
    bool any = false;
    for (int col = 0; col < m_columns; ++col) {
        const bool present = col < m_rows[index].size();
        any = any || present;
        auto layout = cellLayout(present ? m_rows[index][col] : TableCell(), m_look, index == 0, m_textScale);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        const double width = lineWidth(widths[col], m_textScale) + lineSlack;
        double height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        tallest = std::max(tallest, std::ceil(height));
        slot->cells.push_back(std::move(layout));
    }
    slot->height = (any ? tallest : m_look.bodySize() * m_textScale) + rowPadding * m_textScale;
    return *slot;
}

double PageTable::rowHeight(int index)
{
    return row(index).height;
}

void PageTable::draw(QPainter *painter, double top, int first, int end, bool withHeader)
{
    QList<int> rows;
    if (withHeader && first > 0)
        rows.append(0);
    for (int r = first; r < end; ++r)
        rows.append(r);
    if (rows.isEmpty())
        return;
    const QList<double> &widths = columnWidths();
    double height = 0;
    for (int r : rows)
        height += rowHeight(r);
    const QRectF area(m_indent, top, m_width, height);
    painter->fillRect(area, m_look.background);
    if (rows.first() == 0)
        painter->fillRect(QRectF(m_indent, top, m_width, rowHeight(0)), PageLook::color(m_look.style().headingColor, 0.1));

    double y = top;
    QPainterPath grid;
    grid.moveTo(m_indent, top);
    grid.lineTo(m_indent + m_width, top);
    for (int r : rows) {
        Row &cells = row(r);
        double x = m_indent;
        for (int col = 0; col < m_columns; ++col) {
            // The text may use the cell's inset: ink that reaches past a glyph's advance
            // is drawn whole, and only a glyph wider than the whole column is cut.
            painter->save();
            painter->setClipRect(QRectF(x, y, widths[col], cells.height), Qt::IntersectClip);
            cells.cells[size_t(col)]->draw(
                painter, QPointF(x + textInset(widths[col], m_textScale), y + rowPadding * m_textScale / 2));
            painter->restore();
            x += widths[col];
        }
        y += cells.height;
        grid.moveTo(m_indent, y);
        grid.lineTo(m_indent + m_width, y);
    }
    double x = m_indent;
    for (int col = 0; col + 1 < m_columns; ++col) {
        x += widths[col];
        grid.moveTo(x, top);
        grid.lineTo(x, top + height);
    }
    painter->strokePath(grid, QPen(PageLook::color(m_look.style().bodyColor, 0.28), 1));
}
