#include "export/PageParagraph.h"

#include "export/LayoutMarks.h"
#include "export/PageFonts.h"

#include <QPainter>
#include <QTextOption>

namespace {
QTextOption options(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    return option;
}
} // namespace

PageParagraph::PageParagraph(QString text, QList<QTextLayout::FormatRange> formats, const QFont &font,
                             const Look &look)
    : m_text(std::move(text))
    , m_formats(std::move(formats))
    , m_font(font)
    , m_look(look)
{
    // Done before any layout exists, so the layout and the end-of-text test in layoutNextLine()
    // work on the same string.
    LayoutMarks::breakLongRuns(m_text, m_formats);
}

PageParagraph::~PageParagraph()
{
    finish();
}

void PageParagraph::setMarker(const QString &marker, const QFont &font, const QColor &color, double x)
{
    m_marker = marker;
    m_markerX = x;
    m_markerLayout = std::make_unique<QTextLayout>(marker, font, PageFonts::layoutDevice());
    QTextCharFormat format;
    format.setForeground(color);
    m_markerLayout->setFormats({{0, int(marker.size()), format}});
    m_markerLayout->setTextOption(options(Qt::AlignLeft));
    m_markerLayout->beginLayout();
    // One line with no width set: the marker is not wrapped.
    QTextLine line = m_markerLayout->createLine();
    line.setPosition(QPointF(0, 0));
    m_markerLayout->endLayout();
}

bool PageParagraph::layoutNextLine()
{
    if (m_done || m_finished)
        return false;
    if (!m_layout) {
        m_layout = std::make_unique<QTextLayout>(m_text, m_font, PageFonts::layoutDevice());
        m_layout->setFormats(m_formats);
        m_layout->setTextOption(options(m_look.alignment));
        m_layout->setCacheEnabled(true);
        m_layout->beginLayout();
    }
    QTextLine line = m_layout->createLine();
    // An empty paragraph still has its one (empty) line, as an empty list entry has.
    if (!line.isValid() || (!m_lines.isEmpty() && line.textLength() == 0 && line.textStart() >= m_text.size())) {
        m_done = true;
        return false;
    }
    // At least one point, so a zero or negative width still gives a usable line.
    line.setLineWidth(std::max(1.0, m_look.width));
    // Every line keeps the origin as its position; draw() supplies the real place, which depends
    // on the page.
    line.setPosition(QPointF(0, 0));
    m_lines.append(line);
    return true;
}

double PageParagraph::lineHeight(int line) const
{
    double height = m_lines.at(line).height();
    // The marker's line is at least as tall as the marker.
    if (line == 0 && m_markerLayout && m_markerLayout->lineCount() > 0)
        height = std::max(height, m_markerLayout->lineAt(0).height());
    return height;
}

// Can be called again without harm, as the destructor does: endLayout() runs once, and only if a
// layout was opened.
void PageParagraph::finish()
{
    if (m_layout && !m_finished)
        m_layout->endLayout();
    m_finished = true;
}

void PageParagraph::draw(QPainter *painter, int first, int end, double top) const
{
    if (first >= end)
        return;
    double bottom = top;
    // Spacing goes between lines, not after the last. Three lines of 14 with spacing 4 make 50,
    // and a panel inset of 6 makes the panel 62 tall.
    for (int i = first; i < end; ++i)
        bottom += lineHeight(i) + (i + 1 < end ? m_look.lineSpacing : 0);
    if (m_look.panel) {
        const double inset = m_look.panelInset;
        painter->fillRect(QRectF(m_look.indent - inset, top - inset, m_look.width + 2 * inset, bottom - top + 2 * inset),
                          *m_look.panel);
    }
    double y = top;
    for (int i = first; i < end; ++i) {
        const QTextLine &line = m_lines.at(i);
        const double height = lineHeight(i);
        // Lines of one paragraph share a baseline rule: the tallest part sets it.
        const double baseline = y + height - line.descent();
        // With a height of 18 from a tall marker, ascent 10 and descent 4, the baseline is y + 14
        // and the text starts at y + 4.
        line.draw(painter, QPointF(m_look.indent, baseline - line.ascent()));
        // The index counts from the paragraph's start, so a part continued on another page does
        // not repeat the marker.
        if (i == 0 && m_markerLayout && m_markerLayout->lineCount() > 0) {
            const QTextLine marker = m_markerLayout->lineAt(0);
            m_markerLayout->draw(painter, QPointF(m_markerX, baseline - marker.ascent()));
        }
        y += height + m_look.lineSpacing;
    }
}
