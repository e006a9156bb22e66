#pragma once

#include "documents/DocumentBlock.h"
#include "export/PageItem.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

class PageLook;

// Turns the blocks of one page section into the paragraphs and tables of its pages,
// in the look of an image style: the cover title centred on top, headings in the
// heading colour, list markers hanging left of their entries, quotes indented and
// dimmed, code on a panel, tables at the indent of their text, rules as a centred
// line. Nothing is laid out here; the pages do that as they fill.
class PageContent {
public:
    // The lines of a rule that does not start a page.
    static inline const QString ruleText = QString(8, QChar(0x2500));

    PageContent(const PageLook &look, double contentWidth);

    std::vector<PageItem> section(const QList<DocumentBlock> &blocks, const std::optional<DocumentBlock> &cover);
    // Tables drawn as bands of their columns so far, being too wide for the page.
    int splitTables() const { return m_splitTables; }

private:
    struct Context {
        double indent = 0;
        double paragraphSpacing = 0;
        std::optional<QColor> foreground; // replaces every colour inside a quote
    };
    struct Marker {
        QString text;
        double x = 0;
        QColor color;
    };

    void add(const DocumentBlock &block, const Context &context, std::vector<PageItem> &items);
    void addList(const DocumentBlock &block, const Context &context, std::vector<PageItem> &items);
    PageParagraph &paragraph(QString text, QList<QTextLayout::FormatRange> formats, const QFont &font,
                             const PageParagraph::Look &look, std::vector<PageItem> &items);
    PageParagraph::Look bodyLook(const Context &context) const;
    // A single-looked text: the whole of it in one font and colour.
    static QList<QTextLayout::FormatRange> oneLook(const QString &text, const QFont &font, const QColor &color);

    const PageLook &m_look;
    double m_contentWidth;
    // The marker the next paragraph made takes (the first of a list entry).
    std::optional<Marker> m_marker;
    int m_splitTables = 0;
};
