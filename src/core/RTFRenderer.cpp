/*
 * Writes a document as RTF: a header with fonts, colours, styles and list definitions, then the
 * body. render() runs the Renderer over the blocks first, because each list met on the way adds to
 * the definitions that the header has to contain. Text, link targets and the font name pass
 * through appendRtfEscaped(), so the output is pure ASCII. Font, colour and style numbers in the
 * body refer to the tables that render() writes, so the two must change together.
 */
#include "RTFRenderer.h"

#include "DocumentStyle.h"
#include "MarkdownDocument.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int headingSizes[6] = {48, 38, 30, 26, 24, 24}; // half-points, levels 1 to 6
constexpr qint64 indentStep = 420;                        // twips per nesting level
constexpr qint64 tableWidth = 9000;                       // twips from the left margin
constexpr qint64 minimumCellWidth = 360;

// Colour 4 is the fourth one listed in render(); the empty entry before the first semicolon there
// is number 0.
const char cellBorders[] = "\\clbrdrt\\brdrs\\brdrw10\\brdrcf4\\clbrdrb\\brdrs\\brdrw10\\brdrcf4"
                           "\\clbrdrl\\brdrs\\brdrw10\\brdrcf4\\clbrdrr\\brdrs\\brdrw10\\brdrcf4";

int headingSize(int level)
{
    return headingSizes[std::clamp(level, 1, 6) - 1];
}

// Appends the body to out and gathers the list definitions beside it. It keeps references to the
// style and the buffer, so both must outlive it.
class Renderer {
public:
    Renderer(const DocumentStyle &style, QByteArray &out) : style(style), out(out)
    {
        // RTF font sizes are in half-points, so 12 pt becomes 24.
        bodySize = QByteArray::number(2 * style.fontSize);
    }

    // depth counts the enclosing lists and quote the enclosing quotes. Both widen the indent, but
    // only depth selects the list level.
    void blocks(const QList<DocumentBlock> &list, int depth, int quote)
    {
        for (const DocumentBlock &b : list)
            block(b, depth, quote);
    }

    // Complete only after blocks() has run, as list() fills both strings.
    QByteArray listTable() const
    {
        return "{\\*\\listtable" + definitions + "}{\\*\\listoverridetable" + overrides + "}";
    }

private:
    void number(qint64 n) { out += QByteArray::number(n); }

    // Body paragraph: font 0 at the body size, colour 1, 7 pt after, 1.25 lines.
    void paragraphPrefix(qint64 indent)
    {
        out += "\\pard\\s0\\f0\\fs";
        out += bodySize;
        out += "\\cf1\\li";
        number(indent);
        // The space ends the last control word; without it, text starting with a digit would be
        // read as part of its number.
        out += "\\sa140\\sl300\\slmult1 ";
    }

    void block(const DocumentBlock &b, int depth, int quote)
    {
        const qint64 indent = qint64(depth + quote) * indentStep;
        switch (b.kind) {
        case DocumentBlock::Kind::paragraph:
            paragraphPrefix(indent);
            runs(b.runs);
            out += "\\par\n";
            return;
        case DocumentBlock::Kind::heading: {
            // Keeps the style number within the six heading styles of the stylesheet.
            const int level = std::clamp(b.level, 1, 6);
            out += "\\pard\\s";
            number(level);
            out += "\\li";
            number(indent);
            out += "\\sb240\\sa140\\keepn\\b\\fs";
            number(headingSize(level));
            out += ' ';
            runs(b.runs);
            // \pard resets paragraph formatting only, so bold has to be switched off here.
            out += "\\b0\\par\n";
            return;
        }
        case DocumentBlock::Kind::quote:
            blocks(b.blocks, depth, quote + 1);
            return;
        case DocumentBlock::Kind::list:
            list(b, depth, quote);
            return;
        case DocumentBlock::Kind::code:
            paragraphPrefix(indent);
            out += "\\f1\\fs20\\cb3 ";
            // Line breaks come out as \line, so the whole block remains one paragraph.
            appendRtfEscaped(out, b.trimmedCode());
            // Ends the background colour, which would otherwise run on into the next paragraph.
            out += "\\cb0\\par\n";
            return;
        case DocumentBlock::Kind::table:
            table(b, indent);
            return;
        case DocumentBlock::Kind::rule:
            paragraphPrefix(indent);
            out += "\\brdrb\\brdrs\\brdrw10\\brdrcf4 \\par\n";
            return;
        }
    }

    // Gives each list a definition and an override of its own, so numbering starts afresh, and
    // then writes the entries. A nested list comes back here through block() with depth one
    // higher.
    void list(const DocumentBlock &b, int depth, int quote)
    {
        // Taken before the entries are written, so nested lists get higher numbers. The same
        // number serves as template id, list id and override number.
        const qint64 id = nextList++;
        const QByteArray idText = QByteArray::number(id);
        const qint64 first = b.start.value_or(1);
        const QByteArray firstText = QByteArray::number(first);
        QByteArray definition = "{\\list\\listtemplateid" + idText;
        // All nine levels get the same kind and start value, because an entry refers to the level
        // of its own depth.
        for (int level = 0; level < 9; ++level) {
            definition += "{\\listlevel\\levelnfc";
            definition += b.start ? "0" : "23";
            definition += "\\leveljc0\\levelfollow0\\levelstartat" + firstText + "{\\leveltext";
            if (b.start) {
                // Room for two hex digits and the terminating null; level stays within 0 to 8.
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", level);
                // The level text starts with its length, 2: a placeholder for the number of this
                // level and the dot. \levelnumbers below gives the position of the placeholder, 1.
                definition += "\\'02\\'" + QByteArray(digits) + ".;";
            } else {
                definition += "\\'01\\u8226 ?;";
            }
            definition += "}{\\levelnumbers";
            definition += b.start ? "\\'01" : "";
            definition += ";}\\fi-240\\li" + QByteArray::number(indentStep * (level + 1)) + "}";
        }
        definition += "\\listid" + idText + "}";
        definitions += definition;
        overrides += "{\\listoverride\\listid" + idText + "\\listoverridecount9";
        for (int level = 0; level < 9; ++level)
            overrides += "{\\lfolevel\\listoverridestartat\\levelstartat" + firstText + "}";
        overrides += "\\ls" + idText + "}";

        const qint64 indent = qint64(depth + quote) * indentStep;
        const QByteArray itemIndent = QByteArray::number(indent + indentStep);
        for (qsizetype j = 0; j < b.items.size(); ++j) {
            const ListEntry &entry = b.items[j];
            for (qsizetype k = 0; k < entry.blocks.size(); ++k) {
                const DocumentBlock &inner = entry.blocks[k];
                // Only a leading paragraph carries the marker. Other blocks go one level deeper
                // and reach the same left edge: at depth 0 outside quotes itemIndent is 420, and
                // so is the indent for depth 1.
                if (k != 0 || inner.kind != DocumentBlock::Kind::paragraph) {
                    block(inner, depth + 1, quote);
                    continue;
                }
                out += "\\pard\\s0\\f0\\fs";
                out += bodySize;
                out += "\\cf1";
                // A checkbox entry takes no part in the list numbering; its box is written as
                // plain text with a tab.
                if (!entry.checked) {
                    out += "\\ls" + idText + "\\ilvl";
                    // RTF levels run from 0 to 8, so deeper lists share the last one.
                    number(std::min(depth, 8));
                    out += ' ';
                }
                out += "\\li" + itemIndent + "\\fi-240\\tx" + itemIndent + "\\sa80 ";
                if (entry.checked) {
                    appendRtfEscaped(out, QString(QChar(*entry.checked ? 0x2611 : 0x2610)));
                    out += "\\tab ";
                } else {
                    // Marker text for readers that do not build it from the list table. With a
                    // start of 3 the second entry shows "4.".
                    out += "{\\listtext ";
                    if (b.start)
                        out += QByteArray::number(first + j) + '.';
                    else
                        appendRtfEscaped(out, u"\u2022");
                    out += "\\tab}";
                }
                runs(inner.runs);
                out += "\\par\n";
            }
        }
    }

    void table(const DocumentBlock &b, qint64 indent)
    {
        // The longest row sets the number of columns, since rows may differ in length.
        qsizetype columns = 1;
        if (!b.rows.isEmpty()) {
            columns = 0;
            for (const TableRow &row : b.rows)
                columns = std::max(columns, row.size());
        }
        // An indent of 420 and three columns give a width of 2860. Thirty columns at indent 0
        // would get 300 each, are raised to 360 and so run past tableWidth.
        qint64 width = (tableWidth - indent) / std::max<qint64>(columns, 1);
        width = std::max(width, minimumCellWidth);
        const QByteArray indentText = QByteArray::number(indent);

        // The cell definitions are the same for every body row.
        auto definitionsFor = [&](bool header) {
            QByteArray d;
            for (qsizetype c = 1; c <= columns; ++c) {
                d += cellBorders;
                if (header)
                    d += "\\clcbpat3";
                // \cellx takes the right edge of a cell, not its width: with indent 420 and width
                // 2860 the edges are 3280, 6140 and 9000.
                d += "\\cellx" + QByteArray::number(indent + width * c);
            }
            return d;
        };
        const QByteArray headerCells = definitionsFor(true);
        const QByteArray bodyCells = b.rows.size() > 1 ? definitionsFor(false) : QByteArray();

        for (qsizetype i = 0; i < b.rows.size(); ++i) {
            const bool header = i == 0;
            out += "\\trowd\\trgaph100\\trleft" + indentText;
            if (header)
                out += "\\trhdr";
            out += header ? headerCells : bodyCells;
            out += '\n';
            const TableRow &row = b.rows[i];
            // Runs over columns, not row.size(): a row needs as many \cell marks as it has \cellx
            // definitions, so short rows are filled with empty cells.
            for (qsizetype c = 0; c < columns; ++c) {
                out += "\\pard\\intbl";
                // A column without an alignment entry falls through to left.
                const QString alignment = c < b.alignments.size() ? b.alignments[c] : QString();
                out += alignment == QLatin1String("center") ? "\\qc" : alignment == QLatin1String("right") ? "\\qr" : "\\ql";
                out += "\\f0\\fs";
                out += bodySize;
                out += ' ';
                if (header)
                    out += "\\b ";
                if (c < row.size())
                    runs(row[c]);
                if (header)
                    out += "\\b0 ";
                out += "\\cell ";
            }
            out += "\\row\n";
        }
        // A paragraph outside the table ends it and keeps a table that follows from joining on.
        out += "\\pard\\par\n";
    }

    // Each run sits in a group of its own, so bold, italic or the code font ends at the closing
    // brace.
    void runs(const QList<TextRun> &list)
    {
        for (const TextRun &run : list) {
            if (run.link) {
                out += "{\\field{\\*\\fldinst HYPERLINK \"";
                // A quote would end the field's address early, so it is percent-encoded. replace()
                // works in place, hence the copy.
                appendRtfEscaped(out, QString(*run.link).replace(QLatin1Char('"'), QLatin1String("%22")));
                out += "\"}{\\fldrslt{\\ul\\cf2 ";
            }
            out += '{';
            if (run.bold)
                out += "\\b ";
            if (run.italic)
                out += "\\i ";
            if (run.strike)
                out += "\\strike ";
            if (run.code)
                out += "\\f1\\fs20 ";
            appendRtfEscaped(out, run.text);
            out += '}';
            // Closes the inner format group, \fldrslt and \field.
            if (run.link)
                out += "}}}";
        }
    }

    const DocumentStyle &style;
    QByteArray &out;
    QByteArray bodySize;
    QByteArray definitions;
    QByteArray overrides;
    qint64 nextList = 1;
};

} // namespace

// Copies printable ASCII in stretches and escapes the rest; plainFrom marks where the stretch not
// yet written begins.
void appendRtfEscaped(QByteArray &out, QStringView text)
{
    const QChar *data = text.data();
    const qsizetype n = text.size();
    qsizetype plainFrom = 0;
    auto flush = [&](qsizetype upTo) {
        // Narrowing to char loses nothing, as only units from 0x20 to 0x7E get here.
        for (qsizetype i = plainFrom; i < upTo; ++i)
            out += char(data[i].unicode());
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x20 && c <= 0x7E && c != '\\' && c != '{' && c != '}')
            continue;
        flush(i);
        plainFrom = i + 1;
        switch (c) {
        case '\t': out += "\\tab "; break;
        case '\n': out += "\\line\n"; break;
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        default:
            if (c < 0x20)
                break; // other control characters, carriage return included
            out += "\\u";
            out += QByteArray::number(int(qint16(c)));
            out += '?';
        }
    }
    flush(n);
}

QString rtfEscape(QStringView text)
{
    QByteArray out;
    appendRtfEscaped(out, text);
    return QString::fromLatin1(out);
}

QByteArray RTFRenderer::render(const MarkdownDocument &document, const DocumentStyle &style)
{
    QByteArray body;
    body.reserve(document.source().size() * 2 + 1024);
    Renderer renderer(style, body);
    renderer.blocks(document.blocks(), 0, 0); // first: it fills the list table

    const QByteArray size = QByteArray::number(2 * style.fontSize);
    QByteArray out;
    out.reserve(body.size() + 4096);
    out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss ";
    // A brace or backslash in the name would otherwise break up the font table.
    appendRtfEscaped(out, style.font);
    out += ";}{\\f1\\fmodern Menlo;}{\\f2\\fnil PingFang SC;}}{\\colortbl;\\red32\\green38\\blue46;"
           "\\red36\\green123\\blue138;\\red238\\green243\\blue243;\\red202\\green211\\blue216;}{\\stylesheet{\\s0\\f0\\fs";
    out += size;
    out += " Normal;}";
    // Styles 1 to 6 match the \s numbers that block() writes for headings; outline levels count
    // from 0.
    for (int n = 1; n <= 6; ++n) {
        out += "{\\s" + QByteArray::number(n) + "\\sbasedon0\\snext0\\keepn\\b\\fs" + QByteArray::number(headingSize(n))
            + "\\outlinelevel" + QByteArray::number(n - 1) + " Heading " + QByteArray::number(n) + ";}";
    }
    out += '}';
    out += renderer.listTable();
    out += "\\viewkind4\\f0\\fs";
    out += size;
    out += "\\cf1\n";
    out += body;
    out += '}';
    return out;
}
