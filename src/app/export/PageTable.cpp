#include "export/PageTable.h"

#include "export/PageFonts.h"
#include "export/PageLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

#include <algorithm>
#include <cmath>

struct PageTable::Row {
    std::vector<std::unique_ptr<QTextLayout>> cells;
    double height = 0;
};

namespace {
// The runs of a cell as text with looks; the header row is all in the bold body font
// and the heading colour.
std::unique_ptr<QTextLayout> cellLayout(const TableCell &cell, const PageLook &look, bool header)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    if (header)
        look.appendRuns(cell, &text, &formats, look.heading, look.boldFont);
    else
        look.appendRuns(cell, &text, &formats);
    auto layout = std::make_unique<QTextLayout>(text, header ? look.boldFont : look.bodyFont, PageFonts::layoutDevice());
    layout->setFormats(formats);
    return layout;
}

// The text's width on one line.
double naturalWidth(const TableCell &cell, const PageLook &look, bool header)
{
    const std::unique_ptr<QTextLayout> layout = cellLayout(cell, look, header);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout->setTextOption(option);
    layout->beginLayout();
    double width = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        width = std::max(width, line.naturalTextWidth());
    layout->endLayout();
    return width;
}
} // namespace

PageTable::PageTable(const QList<TableRow> &rows, const PageLook &look, double indent, double contentWidth)
    : m_look(look)
    , m_rows(rows)
    , m_indent(indent)
    , m_width(std::max(contentWidth - indent, minimumWidth))
    , m_spaceAfter(look.paragraphSpacing())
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

void PageTable::measureColumns()
{
    const int c = m_columns;
    QList<double> natural(c, 0.0);
    for (int r = 0; r < m_rows.size(); ++r) {
        for (int col = 0; col < c && col < m_rows[r].size(); ++col)
            natural[col] = std::max(natural[col], naturalWidth(m_rows[r][col], m_look, r == 0));
    }
    // Columns that fit their fair share take their text's width; the wide ones share
    // what is left in proportion, none below 48 points; then all are scaled to fill.
    const double fair = m_width / c;
    QList<double> widths(c, 0.0);
    QList<int> wide;
    double given = 0;
    for (int col = 0; col < c; ++col) {
        const double wanted = natural[col] + 2 * cellInset;
        if (wanted <= fair) {
            widths[col] = wanted;
            given += wanted;
        } else {
            wide.append(col);
        }
    }
    const double room = m_width - given;
    if (wide.isEmpty()) {
        for (double &width : widths)
            width += room / c;
    } else {
        double wanted = 0;
        for (int col : wide)
            wanted += natural[col] + 2 * cellInset;
        for (int col : wide)
            widths[col] = std::max(room * (natural[col] + 2 * cellInset) / wanted, 48.0);
    }
    double sum = 0;
    for (double width : widths)
        sum += width;
    if (sum > 0) {
        for (double &width : widths)
            width *= m_width / sum;
    }
    m_widths = widths;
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
        auto layout = cellLayout(present ? m_rows[index][col] : TableCell(), m_look, index == 0);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        const double lineWidth = std::max(widths[col] - 2 * cellInset, 24.0);
        double height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
        tallest = std::max(tallest, std::ceil(height));
        slot->cells.push_back(std::move(layout));
    }
    slot->height = (any ? tallest : m_look.bodySize()) + rowPadding;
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
            const QRectF box(x + cellInset, y + rowPadding / 2, widths[col] - 2 * cellInset, cells.height - rowPadding / 2);
            painter->save();
            painter->setClipRect(box, Qt::IntersectClip);
            cells.cells[size_t(col)]->draw(painter, box.topLeft());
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
