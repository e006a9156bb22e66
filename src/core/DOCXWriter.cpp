/*
 * Writes a parsed Markdown document as a Word package: XML parts put together as strings and
 * stored in a ZIP. docx() runs the whole job. It first walks the blocks, which appends paragraphs
 * and tables to m_body and collects list definitions and link targets on the way; the numbering
 * and relationships parts are built from those collections and so must come after the walk. Parts
 * refer to each other by style names, list numbers and relationship ids that one method writes and
 * another defines, so both ends have to change together.
 */
#include "DOCXWriter.h"

#include "BlockFlattener.h"
#include "ColorHex.h"
#include "MarkdownDocument.h"
#include "StoredZIP.h"
#include "TextCut.h"
#include "XmlEscape.h"

#include <cmath>

namespace {

const QLatin1StringView declaration {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
const QLatin1StringView wordNamespace {"http://schemas.openxmlformats.org/wordprocessingml/2006/main"};
const QLatin1StringView officeRelationships {"http://schemas.openxmlformats.org/officeDocument/2006/relationships"};
const QLatin1StringView packageRelationships {"http://schemas.openxmlformats.org/package/2006/relationships"};

// Both are in twips, twentieths of a point: 420 is 21 pt for each level of nesting, 240 is the 12
// pt by which a marker hangs out. The list definitions in list() write the 240 as text of their
// own.
constexpr int indentStep = 420;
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
    // Clamping does not remove a NaN, and converting one to an integer is undefined. Infinity
    // takes this way too and becomes the minimum, not the largest measure.
    if (!std::isfinite(value))
        return qint64(minimum);
    // With the default minimum 129.8 becomes 129, -5 becomes 0 and 50000 becomes 31680.
    return qint64(std::clamp(std::trunc(value), minimum, maxTwips));
}

// Centimetres to twips, rounded half away from zero; a margin that is not a number
// takes the standard template's.
qint64 marginTwips(double centimetres, double standard)
{
    const double value = std::isfinite(centimetres) ? centimetres : standard;
    // 2.54 cm give 1440 twips. Negative values pass here, because documentPart() keeps them for
    // the top and bottom margins and raises only left and right to 0.
    return qint64(std::clamp(std::round(value / 2.54 * 1440), -maxTwips, maxTwips));
}

QLatin1StringView alignmentValue(TemplateAlignment alignment)
{
    switch (alignment) {
    case TemplateAlignment::center: return QLatin1StringView("center");
    case TemplateAlignment::right: return QLatin1StringView("right");
    // "both" is the format's word for text flush on both sides.
    case TemplateAlignment::justified: return QLatin1StringView("both");
    case TemplateAlignment::left: break;
    }
    return QLatin1StringView("left");
}

// Writes the leading space itself, so calls can be strung together. The value goes in as it is:
// text from a template or the user must be escaped by the caller.
QString attr(QLatin1StringView name, const QString &value)
{
    return QLatin1Char(' ') + name + QLatin1StringView("=\"") + value + QLatin1Char('"');
}

// The Latin font serves both the ascii and the hAnsi ranges; East Asian characters take the second
// font, so mixed text can use two fonts within one run.
QString fonts(const QString &latin, const QString &eastAsian)
{
    return QLatin1StringView("<w:rFonts") + attr(QLatin1StringView("w:ascii"), xmlEscape(latin))
        + attr(QLatin1StringView("w:hAnsi"), xmlEscape(latin))
        + attr(QLatin1StringView("w:eastAsia"), xmlEscape(eastAsian)) + QLatin1StringView("/>");
}

// The style holds points and Word wants twentieths of a point: 6 pt before a paragraph are written
// as 120.
QString spacing(const TemplateTextStyle &style)
{
    return QLatin1StringView("<w:spacing") + attr(QLatin1StringView("w:before"), number(twips(style.beforeSpacing * 20)))
        + attr(QLatin1StringView("w:after"), number(twips(style.afterSpacing * 20))) + QLatin1StringView("/>");
}

// No element at all for 0, so that the paragraph keeps the indents of its style.
QString indentation(int indent)
{
    return indent == 0 ? QString()
                       : QLatin1StringView("<w:ind w:left=\"") + number(indent) + QLatin1StringView("\"/>");
}

// Wraps a part's content in its root element. `namespaces` follows the element's name directly, so
// it must begin with a space.
QString xmlPart(QLatin1StringView root, const QString &namespaces, const QString &content)
{
    return declaration + QLatin1Char('<') + root + namespaces + QLatin1Char('>') + content + QLatin1StringView("</")
        + root + QLatin1Char('>');
}

// Columns without an entry and entries other than "center" and "right" are set left.
QLatin1StringView cellAlignment(const QStringList &alignments, qsizetype column)
{
    if (column < alignments.size()) {
        if (alignments[column] == QLatin1StringView("center"))
            return QLatin1StringView("center");
        if (alignments[column] == QLatin1StringView("right"))
            return QLatin1StringView("right");
    }
    return QLatin1StringView("left");
}

// The two kinds whose content is written by going back into block(), and so the ones that can nest
// without end.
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

QByteArray DOCXWriter::docx(const MarkdownDocument &document, const QString &font, const TableStyle &table,
    const ExportTemplateStyle &templateStyle)
{
    DOCXWriter writer(table, templateStyle);
    writer.body(document.blocks());

    // Cut first and escaped afterwards, as a cut through the escaped text could split an entity
    // such as &amp; and leave broken XML.
    const QString coreTitle = xmlEscape(TextCut::prefix(document.plainText(), 60));
    const QString core = xmlPart(QLatin1StringView("cp:coreProperties"),
        QLatin1StringView(" xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
                          " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""),
        QLatin1StringView("<dc:creator>Vastel</dc:creator><dc:title>") + coreTitle + QLatin1StringView("</dc:title>"));

    // Names the type of each part. The .rels files are covered by their extension; the other parts
    // each need an Override. A new part must be added here, to the archive below, and to the
    // relationships of whatever refers to it.
    const QString contentTypes = xmlPart(QLatin1StringView("Types"),
        QLatin1StringView(" xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\""),
        QLatin1StringView(
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
            "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
            "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
            "<Override PartName=\"/word/numbering.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>"
            "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
            "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
            "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"));

    // The entry point of the package: a reader finds the main document and the properties through
    // these two relationships, not through the file names.
    const QString rootRelationships = xmlPart(QLatin1StringView("Relationships"),
        QLatin1StringView(" xmlns=\"") + packageRelationships + QLatin1Char('"'),
        QLatin1StringView("<Relationship Id=\"rId1\" Type=\"") + officeRelationships
            + QLatin1StringView("/officeDocument\" Target=\"word/document.xml\"/><Relationship Id=\"rId2\" Type=\"")
            + packageRelationships
            + QLatin1StringView("/metadata/core-properties\" Target=\"docProps/core.xml\"/>"));

    return StoredZIP::archive({
        {QStringLiteral("[Content_Types].xml"), contentTypes.toUtf8()},
        {QStringLiteral("_rels/.rels"), rootRelationships.toUtf8()},
        {QStringLiteral("word/document.xml"), writer.documentPart().toUtf8()},
        {QStringLiteral("word/styles.xml"), writer.stylesPart(font).toUtf8()},
        {QStringLiteral("word/numbering.xml"), writer.numberingPart().toUtf8()},
        {QStringLiteral("word/_rels/document.xml.rels"), writer.relationshipsPart().toUtf8()},
        {QStringLiteral("word/header1.xml"), writer.headerPart().toUtf8()},
        {QStringLiteral("word/footer1.xml"), writer.footerPart().toUtf8()},
        {QStringLiteral("docProps/core.xml"), core.toUtf8()},
    });
}

// ---- body

void DOCXWriter::body(const QList<DocumentBlock> &blocks)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const DocumentBlock &b = blocks[i];
        // A heading that opens the document becomes its title whatever its level. For "# A"
        // followed by "# B", A gets the DocumentTitle style and B gets Heading1; a heading after
        // an opening paragraph keeps its level.
        if (i == 0 && b.kind == DocumentBlock::Kind::heading)
            paragraph(b.runs, QStringLiteral("<w:pStyle w:val=\"DocumentTitle\"/>"));
        else
            block(b, 0, 0);
    }
}

// `depth` counts the enclosing lists and `quote` the enclosing quotes. They are kept apart because
// a list's numbering level follows from the depth alone, while the indent of other blocks uses the
// sum.
void DOCXWriter::blocks(const QList<DocumentBlock> &list, int depth, int quote)
{
    for (const DocumentBlock &b : list)
        block(b, depth, quote);
}

void DOCXWriter::block(const DocumentBlock &b, int depth, int quote)
{
    // Inside one list and one quote this gives (1 + 1) * 420 = 840 twips.
    const QString indent = indentation((depth + quote) * indentStep);
    // Only containers are tested, since only they lead deeper; a paragraph at the limit is written
    // as usual.
    if (isContainer(b) && depth + quote >= BlockFlattener::maxDepth) {
        // Nesting no reader could follow anyway: the rest is written at this depth.
        for (const DocumentBlock *leaf : BlockFlattener::leaves(b))
            block(*leaf, depth, quote);
        return;
    }
    switch (b.kind) {
    case DocumentBlock::Kind::paragraph:
        paragraph(b.runs, indent);
        break;
    case DocumentBlock::Kind::heading:
        // The level is clamped because stylesPart() defines Heading1 to Heading6 and no others.
        // The style comes before the indent, as the schema orders paragraph properties.
        paragraph(b.runs, QLatin1StringView("<w:pStyle w:val=\"Heading") + number(std::clamp(b.level, 1, 6))
                + QLatin1StringView("\"/>") + indent);
        break;
    case DocumentBlock::Kind::quote:
        // A quote writes nothing of its own; it shows only in the larger indent of its blocks.
        blocks(b.blocks, depth, quote + 1);
        break;
    case DocumentBlock::Kind::list:
        list(b, depth, quote);
        break;
    case DocumentBlock::Kind::code:
        codeBlock(b, indent);
        break;
    case DocumentBlock::Kind::table:
        // Tables take no indent, so one inside a list or a quote starts at the left margin as
        // well.
        tableBlock(b);
        break;
    case DocumentBlock::Kind::rule:
        // A rule is an empty paragraph with a bottom border. Border widths count eighths of a
        // point, so 6 is 0.75 pt.
        paragraph({}, QStringLiteral("<w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" w:color=\"CAD3D8\"/></w:pBdr>"));
        break;
    }
}

// Writes one paragraph per line of code, after dropping the line ends before the first and after
// the last line. "\na\n\nb\n" becomes three paragraphs: a, an empty one, and b. Empty code still
// gives one empty paragraph, as splitting an empty string yields one empty piece.
void DOCXWriter::codeBlock(const DocumentBlock &b, const QString &indent)
{
    qsizetype from = 0;
    qsizetype to = b.text.size();
    auto isNewline = [](QChar c) {
        const char16_t u = c.unicode();
        return u == '\n' || u == '\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
    };
    while (from < to && isNewline(b.text[from]))
        ++from;
    while (to > from && isNewline(b.text[to - 1]))
        --to;
    const QString properties = QStringLiteral("<w:pStyle w:val=\"Code\"/>") + indent;
    for (const QString &line : b.text.mid(from, to - from).split(QLatin1Char('\n'))) {
        TextRun r(line);
        r.code = true;
        paragraph({r}, properties);
    }
}

void DOCXWriter::list(const DocumentBlock &b, int depth, int quote)
{
    // Each list takes a number of its own, nested ones included, because paragraphs that share a
    // number would go on counting from one list into the next. numberingPart() expects the numbers
    // to run from 1 without gaps.
    const int id = m_nextList++;
    // A start value is what makes a list ordered; a list without one gets bullets.
    const bool ordered = b.start.has_value();
    // Word keeps numbers in 32 bits.
    const QString start = ordered ? number(std::clamp<qint64>(*b.start, 0, 2147483647)) : QStringLiteral("1");
    QString definition = QLatin1StringView("<w:abstractNum w:abstractNumId=\"") + number(id)
        + QLatin1StringView("\"><w:multiLevelType w:val=\"multilevel\"/>");
    // All nine levels Word knows are defined, because the list's paragraphs pick theirs by nesting
    // depth. Level 1, for instance, sits at 2 * 420 = 840 twips and numbers with "%2.", which
    // stands for the count of the second level alone.
    for (int level = 0; level <= 8; ++level) {
        const QString position = number((level + 1) * indentStep);
        definition += QLatin1StringView("<w:lvl w:ilvl=\"") + number(level) + QLatin1StringView("\"><w:start w:val=\"")
            + start + QLatin1StringView("\"/><w:numFmt w:val=\"")
            + (ordered ? QLatin1StringView("decimal") : QLatin1StringView("bullet"))
            + QLatin1StringView("\"/><w:lvlText w:val=\"")
            + (ordered ? QLatin1Char('%') + number(level + 1) + QLatin1Char('.') : QStringLiteral("•"))
            + QLatin1StringView("\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"")
            + position + QLatin1StringView("\"/></w:tabs><w:ind w:left=\"") + position
            + QLatin1StringView("\" w:hanging=\"240\"/></w:pPr></w:lvl>");
    }
    definition += QLatin1StringView("</w:abstractNum>");
    // Appended before the items are walked, so a nested list's definition comes after this one and
    // the definitions stay in the order of their numbers.
    m_listDefinitions.append(definition);

    // Levels run from 0 to 8, so lists nested deeper share the last one.
    const QString numbering = QLatin1StringView("<w:numPr><w:ilvl w:val=\"") + number(std::min(depth, 8))
        + QLatin1StringView("\"/><w:numId w:val=\"") + number(id) + QLatin1StringView("\"/></w:numPr>");
    // Task items carry a box in place of a number, so they need an indent of their own: 420 twips
    // in an outermost list, with the box hanging 240 to the left of the text.
    const QString taskIndent = QLatin1StringView("<w:ind w:left=\"") + number((depth + quote) * indentStep + indentStep)
        + QLatin1StringView("\" w:hanging=\"") + number(hangingIndent) + QLatin1StringView("\"/>");
    for (const ListEntry &item : b.items) {
        for (qsizetype k = 0; k < item.blocks.size(); ++k) {
            const DocumentBlock &content = item.blocks[k];
            // The marker belongs to the item's first paragraph. Later blocks are written one level
            // deeper without one, since Word would count another numbered paragraph as a new item.
            if (k == 0 && content.kind == DocumentBlock::Kind::paragraph) {
                // Two questions in one optional: whether the item is a task at all, and then
                // whether it is done.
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
    // The widest row sets the number of columns; shorter rows are filled up with empty cells
    // below.
    qsizetype columns = 0;
    for (const TableRow &row : b.rows)
        columns = std::max(columns, row.size());
    // A table without cells still gets one column, which also keeps the division below from
    // dividing by zero.
    if (columns == 0)
        columns = 1;
    // Three columns get 3024 twips each. The lower bound matters beyond 9072 columns, where the
    // division gives 0.
    const QString width = number(std::max<qint64>(9072 / columns, 1));
    const QString pad = number(twips(m_template.table.cellPadding * 20));
    QString border;
    if (m_table.borders) {
        border = QLatin1StringView(" w:val=\"single\" w:sz=\"") + number(TableStyle::wordBorderSize(m_table.weight))
            + QLatin1StringView("\" w:color=\"") + ColorHex::normalize(m_table.colorHex, TableStyle::colorFallback)
            + QLatin1Char('"');
    } else {
        // "nil" states that there is no line, where leaving the border out would leave the choice
        // to a table style.
        border = QStringLiteral(" w:val=\"nil\"");
    }

    // A width of type "pct" counts fiftieths of a percent, so 5000 is the full width of the text.
    m_body += QLatin1StringView("<w:tbl><w:tblPr><w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>");
    // The schema fixes the order of the sides, here and for the cell margins below.
    for (const char *side : {"top", "left", "bottom", "right", "insideH", "insideV"})
        m_body += QLatin1StringView("<w:") + QLatin1StringView(side) + border + QLatin1StringView("/>");
    m_body += QLatin1StringView("</w:tblBorders><w:tblCellMar>");
    for (const char *side : {"top", "left", "bottom", "right"}) {
        m_body += QLatin1StringView("<w:") + QLatin1StringView(side) + QLatin1StringView(" w:w=\"") + pad
            + QLatin1StringView("\" w:type=\"dxa\"/>");
    }
    m_body += QLatin1StringView("</w:tblCellMar></w:tblPr><w:tblGrid>");
    for (qsizetype c = 0; c < columns; ++c)
        m_body += QLatin1StringView("<w:gridCol w:w=\"") + width + QLatin1StringView("\"/>");
    m_body += QLatin1StringView("</w:tblGrid>");
    for (qsizetype r = 0; r < b.rows.size(); ++r) {
        // The first row is always the header; tblHeader makes Word repeat it on each page the
        // table runs over.
        const bool header = r == 0;
        m_body += header ? QLatin1StringView("<w:tr><w:trPr><w:tblHeader/></w:trPr>") : QLatin1StringView("<w:tr>");
        const TableRow &row = b.rows[r];
        for (qsizetype c = 0; c < columns; ++c) {
            m_body += QLatin1StringView("<w:tc><w:tcPr><w:tcW w:w=\"") + width + QLatin1StringView("\" w:type=\"dxa\"/>");
            // Word requires the pattern of a shading; "clear" shows the fill alone.
            if (header && m_table.headerShading)
                m_body += QLatin1StringView("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF3F3\"/>");
            m_body += QLatin1StringView("</w:tcPr>");
            const QString alignment = QLatin1StringView("<w:jc w:val=\"") + cellAlignment(b.alignments, c)
                + QLatin1StringView("\"/>");
            // Writes a paragraph for a missing cell too: Word requires at least one in each cell,
            // and the row has to fill the grid.
            paragraph(c < row.size() ? row[c] : TableCell(), alignment, QString(), header && m_table.headerBold);
            m_body += QLatin1StringView("</w:tc>");
        }
        m_body += QLatin1StringView("</w:tr>");
    }
    // The empty paragraph separates the table from what follows; Word would join two tables that
    // stand directly one after the other.
    m_body += QLatin1StringView("</w:tbl><w:p/>");
}

// Appends one paragraph to m_body. `properties` is finished XML and goes in unchanged, so callers
// must escape it and keep the schema's order. `leadingText` becomes a run of its own ahead of the
// others, which keeps a task's box free of the formatting and link of the item's text. `bold`
// applies on top of what each run asks for.
void DOCXWriter::paragraph(const QList<TextRun> &runs, const QString &properties, const QString &leadingText, bool bold)
{
    m_body += QLatin1StringView("<w:p>");
    if (properties.isEmpty())
        m_body += QLatin1StringView("<w:pPr/>");
    else
        m_body += QLatin1StringView("<w:pPr>") + properties + QLatin1StringView("</w:pPr>");
    if (!leadingText.isEmpty())
        run(TextRun(leadingText), bold);
    for (const TextRun &r : runs)
        run(r, bold);
    m_body += QLatin1StringView("</w:p>");
}

void DOCXWriter::run(const TextRun &r, bool bold)
{
    if (r.link) {
        // Appended before the id is written, so the ids count from 1 and the first link is
        // "link1", as relationshipsPart() numbers them. An address used twice gets two entries.
        m_links.append(*r.link);
        m_body += QLatin1StringView("<w:hyperlink r:id=\"link") + number(m_links.size()) + QLatin1StringView("\">");
    }
    // Property elements in the order the schema fixes; Word drops the document
    // otherwise.
    QString properties;
    // Only the Latin ranges are set, so Chinese characters in code keep the document's East Asian
    // font.
    if (r.code)
        properties += QLatin1StringView("<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/>");
    if (r.bold || bold)
        properties += QLatin1StringView("<w:b/>");
    if (r.italic)
        properties += QLatin1StringView("<w:i/>");
    if (r.strike)
        properties += QLatin1StringView("<w:strike/>");
    if (r.link)
        properties += QLatin1StringView("<w:color w:val=\"247B8A\"/>");
    // Font sizes count half points: 20 is 10 pt.
    if (r.code)
        properties += QLatin1StringView("<w:sz w:val=\"20\"/>");
    if (r.link)
        properties += QLatin1StringView("<w:u w:val=\"single\"/>");
    m_body += QLatin1StringView("<w:r>");
    if (properties.isEmpty())
        m_body += QLatin1StringView("<w:rPr/>");
    else
        m_body += QLatin1StringView("<w:rPr>") + properties + QLatin1StringView("</w:rPr>");

    const QStringView text(r.text);
    qsizetype lineStart = 0;
    bool firstLine = true;
    // Splits the text at line feeds and each line at tabs, since both need elements of their own
    // in Word. "a\tb\nc" gives the text a, a tab, b, a break, c. The "<=" lets an empty text, or
    // the empty line after a final line feed, through once; after the last line lineStart is one
    // past the size and the loop ends.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        if (!firstLine)
            m_body += QLatin1StringView("<w:br/>");
        firstLine = false;
        qsizetype pieceStart = lineStart;
        while (true) {
            qsizetype pieceEnd = text.indexOf(QLatin1Char('\t'), pieceStart);
            // The search runs on past the end of the line, so a tab found in a later line counts
            // as none here.
            if (pieceEnd < 0 || pieceEnd > lineEnd)
                pieceEnd = lineEnd;
            if (pieceEnd == pieceStart) {
                // Reached for an empty line, a leading or trailing tab, or two tabs in a row.
                m_body += QLatin1StringView("<w:t xml:space=\"preserve\"/>");
            } else {
                // Without "preserve" spaces at the ends of the piece would be lost, and words of
                // neighbouring runs would run together.
                m_body += QLatin1StringView("<w:t xml:space=\"preserve\">");
                appendXmlEscaped(m_body, text.mid(pieceStart, pieceEnd - pieceStart));
                m_body += QLatin1StringView("</w:t>");
            }
            if (pieceEnd == lineEnd)
                break;
            m_body += QLatin1StringView("<w:tab/>");
            pieceStart = pieceEnd + 1;
        }
        lineStart = lineEnd + 1;
    }
    m_body += QLatin1StringView("</w:r>");
    if (r.link)
        m_body += QLatin1StringView("</w:hyperlink>");
}

// ---- package parts

QString DOCXWriter::documentPart() const
{
    const PageBackground &background = m_template.background;
    // A background of another kind than solid is written as white.
    const QString color = background.kind == PageBackground::Kind::solid ? background.colorHex : QStringLiteral("FFFFFF");
    const PageMargins standard = ExportTemplateStyle::standard().margins;
    const PageMargins &m = m_template.margins;
    QString xml = QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document xmlns:w=\"")
        + wordNamespace + QLatin1StringView("\" xmlns:r=\"") + officeRelationships
        + QLatin1StringView("\"><w:background w:color=\"") + color + QLatin1StringView("\"/><w:body>");
    // Makes room for the body and the closing section in one go, so that a long document is not
    // copied again while the text grows.
    xml.reserve(xml.size() + m_body.size() + 512);
    xml += m_body;
    // The section properties must be the last element of the body. "header" and "footer" are the
    // ids relationshipsPart() gives those parts. The page is A4 in twips. Left and right margins
    // are raised to at least 0 because the format allows a sign only for top and bottom.
    xml += QLatin1StringView("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"header\"/>"
                             "<w:footerReference w:type=\"default\" r:id=\"footer\"/>"
                             "<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar")
        + attr(QLatin1StringView("w:top"), number(marginTwips(m.top, standard.top)))
        + attr(QLatin1StringView("w:right"), number(std::max<qint64>(0, marginTwips(m.right, standard.right))))
        + attr(QLatin1StringView("w:bottom"), number(marginTwips(m.bottom, standard.bottom)))
        + attr(QLatin1StringView("w:left"), number(std::max<qint64>(0, marginTwips(m.left, standard.left))))
        + QLatin1StringView(" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>");
    return xml;
}

QString DOCXWriter::stylesPart(const QString &font) const
{
    const TemplateTextStyle &body = m_template.body;
    // The font passed in counts only when the template names no Western font for its body.
    const QString latin = body.westernFont.isEmpty() ? font : body.westernFont;
    const QString eastAsian = body.chineseFont.isEmpty() ? QStringLiteral("PingFang SC") : body.chineseFont;

    // The defaults all other styles build on. Sizes are doubled into half points, so 12 pt become
    // 24. Line spacing counts in 240ths of a line, so 1.5 becomes 360. The first-line indent is
    // given in widths of the body size: 2 at 12 pt is 2 * 12 * 20 = 480 twips.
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

    // The title takes the body's fonts where it names none; its size, colour, spacing and
    // alignment are its own.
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

    // All six styles are defined even if the template has fewer headings, because block() may name
    // each of them. The levels past the template's list take their look from Normal. keepNext
    // holds a heading on the page of the paragraph after it.
    for (int level = 1; level <= 6; ++level) {
        const QString n = number(level);
        xml += QLatin1StringView("<w:style w:type=\"paragraph\" w:styleId=\"Heading") + n
            + QLatin1StringView("\"><w:name w:val=\"heading ") + n + QLatin1StringView("\"/><w:basedOn w:val=\"Normal\"/>");
        if (level <= m_template.headings.size()) {
            // Levels count from 1, but the list and Word's outline levels count from 0: Heading1
            // uses headings[0] and outline level 0.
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
            xml += QLatin1StringView("<w:pPr><w:keepNext/><w:outlineLvl w:val=\"") + number(level - 1)
                + QLatin1StringView("\"/></w:pPr></w:style>");
        }
    }
    // No spacing before or after, because each line of code is a paragraph of its own: the shaded
    // lines close up into one block.
    xml += QLatin1StringView("<w:style w:type=\"paragraph\" w:styleId=\"Code\"><w:name w:val=\"Code\"/>"
                             "<w:basedOn w:val=\"Normal\"/><w:pPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F2F4F5\"/>"
                             "<w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr><w:rPr>"
                             "<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:sz w:val=\"20\"/></w:rPr></w:style>");
    return xmlPart(QLatin1StringView("w:styles"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'), xml);
}

QString DOCXWriter::numberingPart() const
{
    // The schema wants all definitions ahead of the numbers that use them, hence the two passes.
    QString xml = m_listDefinitions.join(QString());
    // Each number points to the definition with the same id, so the third list is abstractNum 3
    // and num 3. m_nextList is the next free number and is left out.
    for (int id = 1; id < m_nextList; ++id) {
        xml += QLatin1StringView("<w:num w:numId=\"") + number(id) + QLatin1StringView("\"><w:abstractNumId w:val=\"")
            + number(id) + QLatin1StringView("\"/></w:num>");
    }
    return xmlPart(QLatin1StringView("w:numbering"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'), xml);
}

QString DOCXWriter::relationshipsPart() const
{
    QString xml;
    // The name serves three times: as the id, as the end of the type and, except for header and
    // footer, as the file's name. documentPart() refers to "header" and "footer" by these ids.
    for (const char *part : {"styles", "numbering", "header", "footer"}) {
        const QLatin1StringView name(part);
        const QLatin1StringView target = name == QLatin1StringView("header") ? QLatin1StringView("header1.xml")
            : name == QLatin1StringView("footer")                              ? QLatin1StringView("footer1.xml")
                                                                               : QLatin1StringView();
        xml += QLatin1StringView("<Relationship Id=\"") + name + QLatin1StringView("\" Type=\"") + officeRelationships
            + QLatin1Char('/') + name + QLatin1StringView("\" Target=\"")
            + (target.isEmpty() ? name + QLatin1StringView(".xml") : QString(target)) + QLatin1StringView("\"/>");
    }
    // Numbered from 1 to match the ids run() wrote. "External" marks the target as an address
    // outside; without it, it would be taken for a part of the package.
    for (qsizetype n = 0; n < m_links.size(); ++n) {
        xml += QLatin1StringView("<Relationship Id=\"link") + number(n + 1) + QLatin1StringView("\" Type=\"")
            + officeRelationships + QLatin1StringView("/hyperlink\" Target=\"") + xmlEscape(m_links[n])
            + QLatin1StringView("\" TargetMode=\"External\"/>");
    }
    return xmlPart(QLatin1StringView("Relationships"), QLatin1StringView(" xmlns=\"") + packageRelationships + QLatin1Char('"'), xml);
}

QString DOCXWriter::headerPart() const
{
    // Written even when the header text is empty, since the document, the content types and the
    // relationships all refer to this part.
    return xmlPart(QLatin1StringView("w:hdr"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'),
        QLatin1StringView("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">")
            + xmlEscape(m_template.headerFooter.headerText) + QLatin1StringView("</w:t></w:r></w:p>"));
}

QString DOCXWriter::footerPart() const
{
    const TemplateHeaderFooter &hf = m_template.headerFooter;
    // The position of the page number aligns the whole line, footer text included; without a page
    // number the text is centred.
    QLatin1StringView alignment("center");
    if (hf.pageNumber == TemplateHeaderFooter::PageNumber::left)
        alignment = QLatin1StringView("left");
    else if (hf.pageNumber == TemplateHeaderFooter::PageNumber::right)
        alignment = QLatin1StringView("right");
    QString xml = QLatin1StringView("<w:p><w:pPr><w:jc w:val=\"") + alignment
        + QLatin1StringView("\"/></w:pPr><w:r><w:t xml:space=\"preserve\">") + xmlEscape(hf.footerText)
        + QLatin1StringView(" </w:t></w:r>");
    if (hf.pageNumber != TemplateHeaderFooter::PageNumber::none) {
        // A field that Word fills in on each page. Its begin mark, instruction and end mark must
        // come in this order, or the number does not appear.
        xml += QLatin1StringView("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                 "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");
    }
    return xmlPart(QLatin1StringView("w:ftr"), QLatin1StringView(" xmlns:w=\"") + wordNamespace + QLatin1Char('"'),
        xml + QLatin1StringView("</w:p>"));
}
