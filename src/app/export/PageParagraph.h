#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

// One paragraph of a page image (body text, a heading, a code block, the cover title, a
// list entry's text), cut into lines that the pages take one by one, so that a
// paragraph can go on on the next page. Its lines are made only as the pages need
// them: a text far longer than the pages an export may have is never laid out whole.
// Measures are points from the text area's left edge.
class PageParagraph {
public:
    struct Look {
        double indent = 0;      // where the lines start
        double width = 0;       // how long a line may be
        double lineSpacing = 0; // extra space between two lines
        double spaceBefore = 0; // dropped at the top of a page
        double spaceAfter = 0;
        Qt::Alignment alignment = Qt::AlignLeft;
        // A panel behind the lines (code), reaching `panelInset` beyond them on every side.
        std::optional<QColor> panel;
        double panelInset = 0;
        // Stays on the page of what follows it (a heading).
        bool keepWithNext = false;
    };

    PageParagraph(QString text, QList<QTextLayout::FormatRange> formats, const QFont &font, const Look &look);
    ~PageParagraph();

    // A marker that hangs left of the first line, its left edge at `x`.
    void setMarker(const QString &marker, const QFont &font, const QColor &color, double x);

    const Look &look() const { return m_look; }
    void setSpaceAfter(double space) { m_look.spaceAfter = space; }
    bool isEmpty() const { return m_text.isEmpty() && m_marker.isEmpty(); }

    // Makes the next line; false once every line is made.
    bool layoutNextLine();
    // The lines made so far.
    int lineCount() const { return int(m_lines.size()); }
    double lineHeight(int line) const;
    // Ends the layout; the lines are then drawn. Lines are no longer made afterwards.
    void finish();

    // Draws lines [first, end) with the top of the first at `top` (the text area's
    // coordinates); `gap` is the space between two lines on this page.
    void draw(QPainter *painter, int first, int end, double top) const;

private:
    QString m_text;
    QList<QTextLayout::FormatRange> m_formats;
    QFont m_font;
    Look m_look;
    std::unique_ptr<QTextLayout> m_layout;
    bool m_done = false;
    bool m_finished = false;
    QList<QTextLine> m_lines;
    QString m_marker;
    std::unique_ptr<QTextLayout> m_markerLayout;
    double m_markerX = 0;
};
