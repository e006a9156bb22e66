/*
 * Converts a Markdown document into the XML parts of a Word package and packs them. docx() drives
 * one writer: startDocument() opens the main part, body() walks the blocks down to paragraph() and
 * run(), which append to m_body, and finishDocument() closes it. On the way list() collects
 * numbering definitions and run() collects link targets. The numbering and relationships parts are
 * made from these collections, so they must be built after the body.
 */
#include "office/DOCXWriter.h"

#include "documents/BlockFlattener.h"
#include "documents/MarkdownDocument.h"
#include "documents/XmlEscape.h"
#include "office/StoredZIP.h"
#include "office/XmlBuffer.h"
#include "styles/ColorHex.h"
#include "styles/DocumentStyle.h"
#include "support/TextCut.h"


#include <array>
#include <cmath>

namespace {

const QLatin1StringView declaration {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
const QLatin1StringView wordNamespace {"http://schemas.openxmlformats.org/wordprocessingml/2006/main"};
const QLatin1StringView officeRelationships {"http://schemas.openxmlformats.org/officeDocument/2006/relationships"};
const QLatin1StringView packageRelationships {"http://schemas.openxmlformats.org/package/2006/relationships"};

// Twips, of which 1440 make an inch and 20 a point, added per level of list or quote: 21 points.
constexpr int indentStep = 420;
// Room for a marker to the left of the text. numberingPart() has the same 240 written into its
// level text, so change both together.
constexpr int hangingIndent = 240;
// Word's largest page measure (22 inches); hand-edited templates can hold anything.
constexpr double maxTwips = 31680;

QString number(qint64 value)
{
    return QString::number(value);
}

// A measure in twips, truncated toward zero and kept within what Word accepts.
qint64 twips(double value, double minimum = 0)
{
    // Tested before the clamp, because a NaN would pass through it and has no defined conversion
    // to an integer. Otherwise 120.6 becomes 120, and a negative measure rises to the minimum.
    if (!std::isfinite(value))
        return qint64(minimum);
    return qint64(std::clamp(std::trunc(value), minimum, maxTwips));
}

// Centimetres to twips, rounded half away from zero; a margin that is not a number
// takes the standard template's.
qint64 marginTwips(double centimetres, double standard)
{
    const double value = std::isfinite(centimetres) ? centimetres : standard;
    // 2 cm is 1133.86 twips and becomes 1134. Negative results are kept here; finishDocument()
    // raises the side margins to 0 itself.
    return qint64(std::clamp(std::round(value / 2.54 * 1440), -maxTwips, maxTwips));
}

QLatin1StringView alignmentValue(TemplateAlignment alignment)
{
    switch (alignment) {
    case TemplateAlignment::center: return QLatin1StringView("center");
    case TemplateAlignment::right: return QLatin1StringView("right");
    // Word's name for text aligned on both edges.
    case TemplateAlignment::justified: return QLatin1StringView("both");
    case TemplateAlignment::left: break;
    }
    return QLatin1StringView("left");
}

// Writes the value as it stands, so text from outside must be escaped by the caller, as fonts()
// does.
QString attr(QLatin1StringView name, const QString &value)
{
    return QLatin1Char(' ') + name + QLatin1StringView("=\"") + value + QLatin1Char('"');
}

QString fonts(const QString &latin, const QString &eastAsian)
{
    return QLatin1StringView("<w:rFonts") + attr(QLatin1StringView("w:ascii"), xmlEscape(latin))
        + attr(QLatin1StringView("w:hAnsi"), xmlEscape(latin))
        + attr(QLatin1StringView("w:eastAsia"), xmlEscape(eastAsian)) + QLatin1StringView("/>");
}

QString spacing(const TemplateTextStyle &style)
{
    // Template spacing is in points, 20 twips each, so 6 points become 120.
    return QLatin1StringView("<w:spacing") + attr(QLatin1StringView("w:before"), number(twips(style.beforeSpacing * 20)))
        + attr(QLatin1StringView("w:after"), number(twips(style.afterSpacing * 20))) + QLatin1StringView("/>");
}

QByteArray indentation(int indent)
{
    // Returns nothing for 0, so that a top-level paragraph carries no indent element and keeps
    // what its style says.
    return indent == 0 ? QByteArray() : "<w:ind w:left=\"" + QByteArray::number(indent) + "\"/>";
}

// namespaces must begin with a space, since it follows the element name directly. content is taken
// as finished XML.
QString xmlPart(QLatin1StringView root, const QString &namespaces, const QString &content)
{
    return declaration + QLatin1Char('<') + root + namespaces + QLatin1Char('>') + content + QLatin1StringView("</")
        + root + QLatin1Char('>');
}

QLatin1StringView cellAlignment(const QStringList &alignments, qsizetype column)
{
    // A table can have more columns than alignments; the columns beyond them fall to the left, as
    // do unknown names.
    if (column < alignments.size()) {
        if (alignments[column] == QLatin1StringView("center"))
            return QLatin1StringView("center");
        if (alignments[column] == QLatin1StringView("right"))
            return QLatin1StringView("right");
    }
    return QLatin1StringView("left");
}

// The start of the document's plain text, at least `characters` long where the
// document has that much: the plain text of as few leading blocks as that takes, so
// that a long document is not flattened whole for a title of sixty characters.
QString leadingPlainText(const MarkdownDocument &document, qsizetype characters)
{
    const QList<DocumentBlock> &blocks = document.blocks();
    // Room for clusters of several code units and for the cut to see past the limit.
    const qsizetype wanted = characters * 16 + 32;
    // Doubling keeps the repeated flattening cheap: 1, 2, 4 blocks and so on until the text is
    // long enough. For 60 characters the goal is 992 code units. An empty document leaves in the
    // first pass.
    for (qsizetype count = 1;; count *= 2) {
        if (count >= blocks.size())
            return document.plainText();
        const QString text = MarkdownDocument::fromBlocks(blocks.mid(0, count)).plainText();
        if (text.size() >= wanted)
            return text;
    }
}

// The kinds that hold other blocks and so make block() recurse.
bool isContainer(const DocumentBlock &block)
{
    return block.kind == DocumentBlock::Kind::quote || block.kind == DocumentBlock::Kind::list;
}

} // namespace

DOCXWriter::DOCXWriter(const TableStyle &table, const ExportTemplateStyle &templateStyle)
    : m_table(table)
    // Fields may have been assigned past the constructors' rules (an editor, a file):
    // sizes, colours and the heading list are brought back in range once, here.
    , m_template(templateStyle.clamped())
{
}

QByteArray DOCXWriter::docx(const MarkdownDocument &document, const DocumentStyle &style)
{
    return docx(document, style.font, style.table, style.templateStyle);
}

QByteArray DOCXWriter::docx(const MarkdownDocument &document, const QString &font, const TableStyle &table,
    const ExportTemplateStyle &templateStyle)
{
    // One writer serves one document: m_body, the links and the list numbers build up in it during
    // the calls below.
    DOCXWriter writer(table, templateStyle);
    // The body runs to about ten bytes per character of Markdown; reserving that up
    // front spares the copies of a growing buffer (untouched reserve costs nothing).
    writer.m_body.reserve(size_t(document.source().size()) * 16 + 4096);
    writer.startDocument();
    writer.body(document.blocks());

    // Cut first and escape afterwards, so that the cut cannot fall inside an entity such as &amp;.
    const QString coreTitle = xmlEscape(TextCut::prefix(leadingPlainText(document, 60), 60));
    const QString core = xmlPart(QLatin1StringView("cp:coreProperties"),
        QLatin1StringView(" xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
                          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
        QLatin1StringView("<dc:creator>Vastel</dc:creator><dc:title>") + coreTitle + QLatin1StringView("</dc:title>"));

    // Names the content type of the package's parts. The settings part has to agree in three
    // places, here, in the entry list and in relationshipsPart(), and showsBackground() decides in
    // each.
    const QString contentTypes = xmlPart(QLatin1StringView("Types"),
        QLatin1StringView(" xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\""),
        QLatin1StringView(
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
            "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
            "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
            "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>")
            + (writer.showsBackground()
                    ? QLatin1StringView("<Override PartName=\"/word/settings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>")
                    : QLatin1StringView())
            + QLatin1StringView(
                "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"));

    // The package's entry point: a reader finds the main document and the core properties from
    // here.
    const QString rootRelationships = xmlPart(QLatin1StringView("Relationships"),
        QLatin1StringView(" xmlns=\"") + packageRelationships + QLatin1Char('"'),
        QLatin1StringView("<Relationship Id=\"rId1\" Type=\"") + officeRelationships
            + QLatin1StringView("/officeDocument\" Target=\"word/document.xml\"/><Relationship Id=\"rId2\" Type=\"")
            + packageRelationships
            + QLatin1StringView("/metadata/core-properties\" Target=\"docProps/core.xml\"/>"));

    // A local of its own, because the entry below is made from its view() and the buffer has to
    // last until the archive is packed.
    const XmlBuffer numbering = writer.numberingPart();
    // The names must match the content types above and the relationship targets. finishDocument()
    // appends the closing tags, so it may run once and after the body is complete.
    QList<StoredZIP::Entry> entries {
        {QStringLiteral("[Content_Types].xml"), contentTypes.toUtf8()},
        {QStringLiteral("_rels/.rels"), rootRelationships.toUtf8()},
        {QStringLiteral("word/document.xml"), writer.finishDocument()},
        {QStringLiteral("word/styles.xml"), writer.stylesPart(font).toUtf8()},
        {QStringLiteral("word/numbering.xml"), numbering.view()},
        {QStringLiteral("word/_rels/document.xml.rels"), writer.relationshipsPart().toUtf8()},
        {QStringLiteral("word/header1.xml"), writer.headerPart().toUtf8()},
        {QStringLiteral("word/footer1.xml"), writer.footerPart().toUtf8()},
    };
    // Word and LibreOffice paint the page colour only when the settings say so; a
    // solid template background would otherwise be lost without a word.
    if (writer.showsBackground()) {
        entries.append({QStringLiteral("word/settings.xml"),
            (declaration + QLatin1StringView("<w:settings xmlns:w=\"") + wordNamespace
                + QLatin1StringView("\"><w:displayBackgroundShape/></w:settings>"))
                .toUtf8()});
    }
    entries.append({QStringLiteral("docProps/core.xml"), core.toUtf8()});
    return StoredZIP::archive(entries);
}

// Kept as one test because the content types, the entries and the relationships must give the same
// answer; a settings part named in one but absent from another would leave the package
// inconsistent.
bool DOCXWriter::showsBackground() const
{
    return m_template.background.kind == PageBackground::Kind::solid;
}

// ---- body
//
// The body is built as UTF-8 bytes: markup is ASCII and goes in as it stands, user
// text passes through xmlEscape and is encoded on the way in. A document of a
// megabyte becomes a body of many megabytes, so it is built once and not converted
// or copied again.

void DOCXWriter::body(const QList<DocumentBlock> &blocks)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const DocumentBlock &b = blocks[i];
        // A heading that opens the document becomes its title whatever its level. It takes the
        // DocumentTitle style in place of a numbered heading style, so it gets no outline level.
        // Later headings go through block().
        if (i == 0 && b.kind == DocumentBlock::Kind::heading)
            paragraph(b.runs, QByteArrayLiteral("<w:pStyle w:val=\"DocumentTitle\"/>"));
        else
            block(b, 0, 0);
    }
}

// depth counts the lists around the blocks and quote the quotations. They are kept apart because
// the numbering level follows depth alone, while the indent of ordinary paragraphs follows the
// sum.
void DOCXWriter::blocks(const QList<DocumentBlock> &list, int depth, int quote)
{
    for (const DocumentBlock &b : list)
        block(b, depth, quote);
}

// Writes one block and recurses for quotes and lists. The indent is 420 twips for each level
// around the block, so a paragraph in a list inside a quote stands at 840.
void DOCXWriter::block(const DocumentBlock &b, int depth, int quote)
{
    // Bounds the recursion for deeply nested input. This relies on leaves() handing back no quote
    // or list, since such a block would come straight back into this branch.
    if (isContainer(b) && depth + quote >= BlockFlattener::maxDepth) {
        // Nesting no reader could follow anyway: the rest is written at this depth.
        for (const DocumentBlock *leaf : BlockFlattener::leaves(b))
            block(*leaf, depth, quote);
        return;
    }
    switch (b.kind) {
    case DocumentBlock::Kind::paragraph:
        paragraph(b.runs, indentation((depth + quote) * indentStep));
        break;
    case DocumentBlock::Kind::heading:
        // Clamped because stylesPart() defines Heading1 to Heading6 and no others. The style
        // reference must precede the indent, as the schema fixes the order of paragraph
        // properties.
        paragraph(b.runs, "<w:pStyle w:val=\"Heading" + QByteArray::number(std::clamp(b.level, 1, 6)) + "\"/>"
                + indentation((depth + quote) * indentStep));
        break;
    case DocumentBlock::Kind::quote:
        // A quote has no style of its own; it shows through the deeper indent of its content.
        blocks(b.blocks, depth, quote + 1);
        break;
    case DocumentBlock::Kind::list:
        list(b, depth, quote);
        break;
    case DocumentBlock::Kind::code:
        codeBlock(b, indentation((depth + quote) * indentStep));
        break;
    case DocumentBlock::Kind::table:
        // Tables take neither depth nor quote, so a nested one is as wide as one at the top level.
        tableBlock(b);
        break;
    case DocumentBlock::Kind::rule:
        // An empty paragraph whose bottom border draws the line. Border sizes count eighths of a
        // point, so 6 is 0.75 point.
        paragraph({}, QByteArrayLiteral("<w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"CAD3D8\"/></w:pBdr>"));
        break;
    }
}

// Writes one paragraph per line of code. The Code style has no spacing before or after, so the
// lines close up into one block, and an empty line still gets its paragraph.
void DOCXWriter::codeBlock(const DocumentBlock &b, const QByteArray &indent)
{
    const QByteArray properties = "<w:pStyle w:val=\"Code\"/>" + indent;
    for (const QStringView line : b.trimmedCode().split(QLatin1Char('\n'))) {
        TextRun r(line.toString());
        // Sets the font on the run as well as through the paragraph style; run() writes it for
        // code inside ordinary text in the same way.
        r.code = true;
        paragraph({r}, properties);
    }
}

void DOCXWriter::list(const DocumentBlock &b, int depth, int quote)
{
    // A fresh id for each list makes its numbers start anew instead of running on from the list
    // before. Nested lists come back here through block() and take ids of their own.
    const int id = m_nextList++;
    // Word keeps numbers in 32 bits.
    m_listDefinitions.append({id, b.start ? std::optional<qint64>(std::clamp<qint64>(*b.start, 0, 2147483647)) : std::nullopt});

    // Levels run from 0 to 8, the nine that numberingPart() defines, so deeper lists share the
    // last one. The indent comes from the level and is not repeated here.
    const QByteArray numbering = "<w:numPr><w:ilvl w:val=\"" + QByteArray::number(std::min(depth, 8))
        + "\"/><w:numId w:val=\"" + QByteArray::number(id) + "\"/></w:numPr>";
    // A task item has no numbering level to take its indent from. At depth 1 outside a quote this
    // gives 840 with 240 hanging, the same place as numbering level 1: text at 840 and the box at
    // 600.
    const QByteArray taskIndent = "<w:ind w:left=\"" + QByteArray::number((depth + quote) * indentStep + indentStep)
        + "\" w:hanging=\"" + QByteArray::number(hangingIndent) + "\"/>";
    for (const ListEntry &item : b.items) {
        for (qsizetype k = 0; k < item.blocks.size(); ++k) {
            const DocumentBlock &content = item.blocks[k];
            // Only a paragraph that opens the item carries the number or the box. What follows
            // goes one depth further in, so at depth 0 a second paragraph stands at 420, below the
            // text of the first.
            if (k == 0 && content.kind == DocumentBlock::Kind::paragraph) {
                // checked has three states: absent for an ordinary item, otherwise ticked or not.
                // The box is written as text in front of the item's runs.
                if (item.checked)
                    paragraph(content.runs, taskIndent, *item.checked ? QStringLiteral("☑ ") : QStringLiteral("☐ "));
                else
                    paragraph(content.runs, numbering);
            } else {
                block(content, depth + 1, quote);
            }
        }
    }
}

void DOCXWriter::tableBlock(const DocumentBlock &b)
{
    // The widest row sets the column count, and at least one column is kept so that the division
    // below has a divisor.
    qsizetype columns = 0;
    for (const TableRow &row : b.rows)
        columns = std::max(columns, row.size());
    if (columns == 0)
        columns = 1;
    // The columns share 9072 twips equally: three get 3024 each. The lower bound keeps the width
    // above 0 when there are more columns than twips.
    const QByteArray width = QByteArray::number(std::max<qint64>(9072 / columns, 1));
    // The padding comes from the export template, whereas borders and header looks come from
    // m_table.
    const QByteArray pad = QByteArray::number(twips(m_template.table.cellPadding * 20));
    QByteArray border;
    if (m_table.borders) {
        // The colour is normalized here because the constructor clamps the template and not
        // m_table. Both forms of border begin with a space, as they are appended right after the
        // element name.
        border = " w:val=\"single\" w:sz=\"" + QByteArray::number(TableStyle::wordBorderSize(m_table.weight))
            + "\" w:color=\"" + ColorHex::normalize(m_table.colorHex, TableStyle::colorFallback).toLatin1() + '"';
    } else {
        border = " w:val=\"nil\"";
    }

    // A percentage width counts fiftieths of a percent, so 5000 is the full width.
    m_body.append("<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>");
    // The schema fixes this order of sides, for the borders here and for the margins below.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        m_body.append("<w:").append(side).append(border).append("/>");
    }
    m_body.append("</w:tblBorders><w:tblCellMar>");
    for (const char *side : {"top", "left", "bottom", "right"})
        m_body.append("<w:").append(side).append(" w:w=\"").append(pad).append("\" w:type=\"dxa\"/>");
    m_body.append("</w:tblCellMar></w:tblPr><w:tblGrid>");
    for (qsizetype c = 0; c < columns; ++c)
        m_body.append("<w:gridCol w:w=\"").append(width).append("\"/>");
    m_body.append("</w:tblGrid>");
    // Built once per column and reused in each row. Going through data() needs a terminated
    // string, so cellAlignment() must keep returning views of literals.
    QList<QByteArray> alignments;
    for (qsizetype c = 0; c < columns; ++c)
        alignments.append("<w:jc w:val=\"" + QByteArray(cellAlignment(b.alignments, c).data()) + "\"/>");
    for (qsizetype r = 0; r < b.rows.size(); ++r) {
        // The first row is treated as the header. Word repeats a row marked tblHeader at the top
        // of each page the table reaches.
        const bool header = r == 0;
        m_body.append(header ? "<w:tr><w:trPr><w:tblHeader/></w:trPr>" : "<w:tr>");
        const TableRow &row = b.rows[r];
        // Runs over the columns and not over the row's cells, so a short row is filled up with
        // empty cells and fits the grid.
        for (qsizetype c = 0; c < columns; ++c) {
            m_body.append("<w:tc><w:tcPr><w:tcW w:w=\"").append(width).append("\" w:type=\"dxa\"/>");
            // Word requires the pattern of a shading; "clear" shows the fill alone.
            if (header && m_table.headerShading)
                m_body.append("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF3F3\"/>");
            m_body.append("</w:tcPr>");
            // Word requires a paragraph in a cell, so an empty cell gets one too. The bold flag is
            // added to what the runs ask for.
            paragraph(c < row.size() ? row[c] : TableCell(), alignments[c], QString(), header && m_table.headerBold);
            m_body.append("</w:tc>");
        }
        m_body.append("</w:tr>");
    }
    // The empty paragraph keeps a table that follows at once from being joined to this one.
    m_body.append("</w:tbl><w:p/>");
}

// properties is finished XML in schema order, while leadingText is plain text that run() escapes.
// Without runs an empty paragraph results, which block() uses for a rule.
void DOCXWriter::paragraph(const QList<TextRun> &runs, const QByteArray &properties, const QString &leadingText, bool bold)
{
    m_body.append("<w:p>");
    if (properties.isEmpty())
        m_body.append("<w:pPr/>");
    else
        m_body.append("<w:pPr>").append(properties).append("</w:pPr>");
    if (!leadingText.isEmpty())
        run(TextRun(leadingText), bold);
    for (const TextRun &r : runs)
        run(r, bold);
    m_body.append("</w:p>");
}

// Writes one run, wrapped in a hyperlink when it has a target. bold comes from the surroundings, a
// table header for instance, and is joined with the run's own flag.
void DOCXWriter::run(const TextRun &r, bool bold)
{
    if (r.link) {
        // The id is the list's size after the append, so the first link is link1;
        // relationshipsPart() counts the same way. The same address used twice gets two ids.
        m_links.append(*r.link);
        m_body.append("<w:hyperlink r:id=\"link").appendNumber(m_links.size()).append("\">");
    }
    m_body.append("<w:r>");
    // Property elements in the order the schema fixes; Word drops the document
    // otherwise.
    const bool anyProperty = r.code || r.bold || bold || r.italic || r.strike || r.link;
    if (!anyProperty) {
        m_body.append("<w:rPr/>");
    } else {
        m_body.append("<w:rPr>");
        // Font, colour and size are written here as direct formatting, so code and links need no
        // character styles. The size counts half points: 20 is 10 points.
        if (r.code)
            m_body.append("<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/>");
        if (r.bold || bold)
            m_body.append("<w:b/>");
        if (r.italic)
            m_body.append("<w:i/>");
        if (r.strike)
            m_body.append("<w:strike/>");
        if (r.link)
            m_body.append("<w:color w:val=\"247B8A\"/>");
        if (r.code)
            m_body.append("<w:sz w:val=\"20\"/>");
        if (r.link)
            m_body.append("<w:u w:val=\"single\"/>");
        m_body.append("</w:rPr>");
    }

    // Line breaks and tabs would count as mere white space inside a text element, so the text is
    // cut at both and they become elements of their own. A tab B, line feed, C comes out as text
    // A, tab, text B, break, text C.
    const QStringView content(r.text);
    qsizetype lineStart = 0;
    bool firstLine = true;
    // The comparison includes the end, so empty text still gives one text element, and text that
    // ends in a line feed gives a break followed by an empty piece.
    while (lineStart <= content.size()) {
        qsizetype lineEnd = content.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = content.size();
        if (!firstLine)
            m_body.append("<w:br/>");
        firstLine = false;
        qsizetype pieceStart = lineStart;
        while (true) {
            qsizetype pieceEnd = content.indexOf(QLatin1Char('\t'), pieceStart);
            // The search for a tab runs on into later lines, so a hit beyond this line counts as
            // none.
            if (pieceEnd < 0 || pieceEnd > lineEnd)
                pieceEnd = lineEnd;
            if (pieceEnd == pieceStart) {
                m_body.append("<w:t xml:space=\"preserve\"/>");
            } else {
                // Without the preserve attribute Word trims blanks at the edges of a piece, and
                // words in neighbouring runs would stick together.
                m_body.append("<w:t xml:space=\"preserve\">");
                m_body.appendEscaped(content.mid(pieceStart, pieceEnd - pieceStart));
                m_body.append("</w:t>");
            }
            if (pieceEnd == lineEnd)
                break;
            m_body.append("<w:tab/>");
            pieceStart = pieceEnd + 1;
        }
        // Steps over the line feed; after the last line this goes past the end and stops the loop.
        lineStart = lineEnd + 1;
    }
    m_body.append("</w:r>");
    if (r.link)
        m_body.append("</w:hyperlink>");
}

// ---- package parts

void DOCXWriter::startDocument()
{
    // Opens the main part and must run before the first block is written. The colour is written
    // even without a solid background, as white; the settings part decides whether it is shown.
    const PageBackground &background = m_template.background;
    const QString color = background.kind == PageBackground::Kind::solid ? background.colorHex : QStringLiteral("FFFFFF");
    const QByteArray head = (QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"")
        + wordNamespace + QLatin1StringView("\" xmlns:r=\"") + officeRelationships
        + QLatin1StringView("\"><w:background w:color=\"") + color + QLatin1StringView("\"/><w:body>"))
                                .toUtf8();
    m_body.append(head);
}

QByteArray DOCXWriter::finishDocument()
{
    // Takes the place of template margins that are not finite numbers.
    const PageMargins standard = ExportTemplateStyle::standard().margins;
    const PageMargins &m = m_template.margins;
    // The section properties must be the last element of the body. The ids header and footer are
    // those in relationshipsPart(), and the page size is A4 in twips. Side margins may not be
    // negative in Word's format, while top and bottom may, hence the different treatment.
    const QByteArray tail = (QLatin1StringView("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"header\"/>"
                                               "<w:footerReference w:type=\"default\" r:id=\"footer\"/>"
                                               "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar")
        + attr(QLatin1StringView("w:top"), number(marginTwips(m.top, standard.top)))
        + attr(QLatin1StringView("w:right"), number(std::max<qint64>(0, marginTwips(m.right, standard.right))))
        + attr(QLatin1StringView("w:bottom"), number(marginTwips(m.bottom, standard.bottom)))
        + attr(QLatin1StringView("w:left"), number(std::max<qint64>(0, marginTwips(m.left, standard.left))))
        + QLatin1StringView(" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"))
                                .toUtf8();
    m_body.append(tail);
    // No copy of the largest part: the bytes stay in m_body while they are packed.
    return m_body.view();
}

QString DOCXWriter::stylesPart(const QString &font) const
{
    const TemplateTextStyle &body = m_template.body;
    // The template's font comes first and the document style's font stands in when it is empty.
    const QString latin = body.westernFont.isEmpty() ? font : body.westernFont;
    const QString eastAsian = body.chineseFont.isEmpty() ? QStringLiteral("PingFang SC") : body.chineseFont;

    // These defaults reach the styles below through inheritance. Sizes count half points, spacing
    // twips and line spacing 240ths of a line, so 1.5 becomes 360. The first-line indent is given
    // in characters: 2 at 12 points are 2 * 12 * 20 = 480 twips. Colours go in unescaped, which
    // relies on the clamping in the constructor.
    QString xml = QLatin1StringView("<w:docDefaults><w:rPrDefault><w:rPr>") + fonts(latin, eastAsian)
        + QLatin1StringView("<w:color w:val=\"") + body.colorHex + QLatin1StringView("\"/><w:sz w:val=\"")
        + number(body.size * 2)
        + QLatin1StringView("\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr></w:rPrDefault>"
                            "<w:pPrDefault><w:pPr><w:spacing")
        + attr(QLatin1StringView("w:before"), number(twips(body.beforeSpacing * 20)))
        + attr(QLatin1StringView("w:after"), number(twips(body.afterSpacing * 20)))
        + attr(QLatin1StringView("w:line"), number(twips(body.lineSpacing * 240)))
        + QLatin1StringView(" w:lineRule=\"auto\"/><w:ind w:firstLine=\"")
        + number(twips(body.firstLineIndent * double(body.size) * 20)) + QLatin1StringView("\"/><w:jc w:val=\"")
        + alignmentValue(body.alignment)
        + QLatin1StringView("\"/></w:pPr></w:pPrDefault></w:docDefaults>"
                            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
                            "<w:qFormat/></w:style>");

    // An empty title font takes the one named in the template's body style.
    const TemplateTextStyle &title = m_template.title;
    xml += QLatin1StringView("<w:style w:type=\"paragraph\" w:styleId=\"DocumentTitle\"><w:name w:val=\"Document Title\"/>"
                             "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:pPr>")
        + spacing(title) + QLatin1StringView("<w:jc w:val=\"") + alignmentValue(title.alignment)
        + QLatin1StringView("\"/></w:pPr><w:rPr>")
        + fonts(title.westernFont.isEmpty() ? body.westernFont : title.westernFont,
            title.chineseFont.isEmpty() ? body.chineseFont : title.chineseFont)
        + (title.bold ? QLatin1StringView("<w:b/>") : QLatin1StringView()) + QLatin1StringView("<w:color w:val=\"")
        + title.colorHex + QLatin1StringView("\"/><w:sz w:val=\"") + number(title.size * 2)
        + QLatin1StringView("\"/></w:rPr></w:style>");

    // Writes all six styles even if the template describes fewer, because block() may refer to any
    // of them.
    for (int level = 1; level <= 6; ++level) {
        const QString n = number(level);
        xml += QLatin1StringView("<w:style w:type=\"paragraph\" w:styleId=\"Heading") + n
            + QLatin1StringView("\"><w:name w:val=\"heading ") + n + QLatin1StringView("\"/><w:basedOn w:val=\"Normal\"/>");
        if (level <= m_template.headings.size()) {
            const TemplateTextStyle &h = m_template.headings[level - 1];
            xml += QLatin1StringView("<w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>") + spacing(h)
                + QLatin1StringView("<w:jc w:val=\"") + alignmentValue(h.alignment)
                + QLatin1StringView("\"/><w:outlineLvl w:val=\"") + number(level - 1)
                + QLatin1StringView("\"/></w:pPr><w:rPr>")
                + fonts(h.westernFont.isEmpty() ? body.westernFont : h.westernFont, h.chineseFont)
                + (h.bold ? QLatin1StringView("<w:b/>") : QLatin1StringView()) + QLatin1StringView("<w:color w:val=\"")
                + h.colorHex + QLatin1StringView("\"/><w:sz w:val=\"") + number(h.size * 2)
                + QLatin1StringView("\"/></w:rPr></w:style>");
        } else {
            // Levels the template does not describe look like Normal but still stay with the next
            // paragraph and appear in the outline.
            xml += QLatin1StringView("<w:pPr><w:keepNext/><w:outlineLvl w:val=\"") + number(level - 1)
                + QLatin1StringView("\"/></w:pPr></w:style>");
        }
    }
    // Zero spacing joins the one-paragraph-per-line output of codeBlock(); font and size match
    // what run() writes for code.
    xml += QLatin1StringView("<w:style w:type=\"paragraph\" w:styleId=\"Code\"><w:name w:val=\"Code\"/>"
                             "<w:basedOn w:val=\"Normal\"/><w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F2F4F5\"/>"
                             "<w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr><w:rPr>"
                             "<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:sz w:val=\"20\"/></w:rPr></w:style>");
    return xmlPart(QLatin1StringView("w:styles"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'), xml);
}

// Must run after the body, since list() fills m_listDefinitions and moves m_nextList on. Each
// definition gets one abstract numbering and one instance with the same id.
XmlBuffer DOCXWriter::numberingPart() const
{
    // Everything of a level but its start number is the same for every list of a
    // kind, so each level is written as two fixed pieces around the start.
    struct Level {
        QByteArray head;      // up to the start number's value
        QByteArray bullet;    // the rest, for bullet lists
        QByteArray decimal;   // the rest, for ordered lists
    };
    // Built on first use and shared by later calls.
    static const std::array<Level, 9> levels = [] {
        std::array<Level, 9> out;
        for (int level = 0; level <= 8; ++level) {
            // Level 2 stands at 3 * 420 = 1260 twips. Its ordered text is "%3.", which shows that
            // level's own counter without those of the outer levels.
            const QByteArray position = QByteArray::number((level + 1) * indentStep);
            const QByteArray rest = "\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"" + position
                + "\"/></w:tabs><w:ind w:left=\"" + position + "\" w:hanging=\"240\"/></w:pPr></w:lvl>";
            out[level].head = "<w:lvl w:ilvl=\"" + QByteArray::number(level) + "\"><w:start w:val=\"";
            out[level].bullet = "\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"" + QStringLiteral("•").toUtf8() + rest;
            out[level].decimal = "\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%" + QByteArray::number(level + 1) + "." + rest;
        }
        return out;
    }();

    // A part of megabytes for long documents: built in a plain byte string.
    XmlBuffer xml;
    // An estimate that spares copies while the buffer grows; a wrong guess costs time and not
    // correctness.
    xml.reserve(256 + size_t(m_listDefinitions.size()) * 1600 + size_t(m_nextList) * 80);
    xml.append(std::string_view(declaration.data(), size_t(declaration.size())));
    xml.append("<w:numbering xmlns:w=\"");
    xml.append(std::string_view(wordNamespace.data(), size_t(wordNamespace.size())));
    xml.append("\">");
    for (const ListDefinition &list : m_listDefinitions) {
        // Bullets ignore the start, but the level still needs a value to put there.
        const QByteArray start = list.start ? QByteArray::number(*list.start) : QByteArray("1");
        xml.append("<w:abstractNum w:abstractNumId=\"");
        xml.appendNumber(list.id);
        xml.append("\"><w:multiLevelType w:val=\"multilevel\"/>");
        for (const Level &level : levels) {
            // All nine levels get the list's start. A list at depth 2 that begins at 5 uses level
            // 2 and so finds its 5 there.
            xml.append(level.head).append(start).append(list.start ? level.decimal : level.bullet);
        }
        xml.append("</w:abstractNum>");
    }
    // The schema wants the instances after all abstract definitions, hence a second loop. Its
    // range covers the ids that list() handed out, with the counter beginning at 1.
    for (int id = 1; id < m_nextList; ++id) {
        xml.append("<w:num w:numId=\"").appendNumber(id).append("\"><w:abstractNumId w:val=\"").appendNumber(id).append("\"/></w:num>");
    }
    xml.append("</w:numbering>");
    return xml;
}

QString DOCXWriter::relationshipsPart() const
{
    QString xml;
    // The name serves as the id and as the end of the type. Header and footer have a number in
    // their file names, so their targets are spelled out; the others are the name plus .xml.
    for (const char *part : {"styles", "numbering", "header", "footer"}) {
        const QLatin1StringView name(part);
        const QLatin1StringView target = name == QLatin1StringView("header") ? QLatin1StringView("header1.xml")
            : name == QLatin1StringView("footer")                              ? QLatin1StringView("footer1.xml")
                                                                               : QLatin1StringView();
        xml += QLatin1StringView("<Relationship Id=\"") + name + QLatin1StringView("\" Type=\"") + officeRelationships
            + QLatin1Char('/') + name + QLatin1StringView("\" Target=\"")
            + (target.isEmpty() ? name + QLatin1StringView(".xml") : QString(target)) + QLatin1StringView("\"/>");
    }
    if (showsBackground()) {
        xml += QLatin1StringView("<Relationship Id=\"settings\" Type=\"") + officeRelationships
            + QLatin1StringView("/settings\" Target=\"settings.xml\"/>");
    }
    // Needs the finished body, or ids used there would lack a target. External mode keeps a reader
    // from looking for the address inside the package, and escaping is needed for characters such
    // as & in queries.
    for (qsizetype n = 0; n < m_links.size(); ++n) {
        xml += QLatin1StringView("<Relationship Id=\"link") + number(n + 1) + QLatin1StringView("\" Type=\"")
            + officeRelationships + QLatin1StringView("/hyperlink\" Target=\"") + xmlEscape(m_links[n])
            + QLatin1StringView("\" TargetMode=\"External\"/>");
    }
    return xmlPart(QLatin1StringView("Relationships"), QLatin1StringView(" xmlns=\"") + packageRelationships + QLatin1Char('"'), xml);
}

QString DOCXWriter::headerPart() const
{
    // Written even when the text is empty, because the section refers to a header in either case.
    return xmlPart(QLatin1StringView("w:hdr"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'),
        QLatin1StringView("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">")
            + xmlEscape(m_template.headerFooter.headerText) + QLatin1StringView("</w:t></w:r></w:p>"));
}

QString DOCXWriter::footerPart() const
{
    const TemplateHeaderFooter &hf = m_template.headerFooter;
    // Stays centred both for a centred page number and for none, so a footer of text alone is
    // centred.
    QLatin1StringView alignment("center");
    if (hf.pageNumber == TemplateHeaderFooter::PageNumber::left)
        alignment = QLatin1StringView("left");
    else if (hf.pageNumber == TemplateHeaderFooter::PageNumber::right)
        alignment = QLatin1StringView("right");
    QString xml = QLatin1StringView("<w:p><w:pPr><w:jc w:val=\"") + alignment
        + QLatin1StringView("\"/></w:pPr><w:r><w:t xml:space=\"preserve\">") + xmlEscape(hf.footerText)
        + QLatin1StringView(" </w:t></w:r>");
    if (hf.pageNumber != TemplateHeaderFooter::PageNumber::none) {
        // A field takes three runs, begin, instruction and end; Word works out the number for each
        // page.
        xml += QLatin1StringView("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                 "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    }
    return xmlPart(QLatin1StringView("w:ftr"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'),
        xml + QLatin1StringView("</w:p>"));
}
