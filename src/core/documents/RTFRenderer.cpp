/*
 * Writes a document as RTF in two walks over the same block tree. The first numbers the lists and
 * estimates the tables' size, because RTF wants its list tables ahead of the body; the second
 * writes the body into the same buffer as the header. A list finds its definition only by its
 * number, so both walks must meet the lists in the same order. Text from the document and the font
 * name go through appendRtfEscaped, everything else is RTF written as it stands.
 */
#include "documents/RTFRenderer.h"

#include "documents/MarkdownDocument.h"
#include "styles/DocumentStyle.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int headingSizes[6] = {48, 38, 30, 26, 24, 24}; // half-points, levels 1 to 6
constexpr qint64 indentStep = 420;                        // twips per nesting level
constexpr qint64 tableWidth = 9000;                       // twips from the left margin
constexpr qint64 minimumCellWidth = 360;

// Top, bottom, left and right edge of a cell, each a single line in colour 4 of the colour table
// that render() writes.
const char cellBorders[] = "\\clbrdrt\\brdrs\\brdrw10\\brdrcf4\\clbrdrb\\brdrs\\brdrw10\\brdrcf4"
                           "\\clbrdrl\\brdrs\\brdrw10\\brdrcf4\\clbrdrr\\brdrs\\brdrw10\\brdrcf4";

int headingSize(int level)
{
    return headingSizes[std::clamp(level, 1, 6) - 1];
}

// Makes `length` more bytes at the end of `out` and returns where they start. Within
// the room reserved up front that is a few instructions: QByteArray's own append goes
// through its general insert and resize through checks of its own, which a document
// of a million small pieces feels.
char *room(QByteArray &out, qsizetype length)
{
    QByteArray::DataPointer &d = out.data_ptr();
    // At least doubling the capacity keeps the number of copies small when the first reservation
    // proves too low. `d` refers to the array's own pointer, so it sees the new buffer after the
    // reserve.
    if (d.needsDetach() || d.freeSpaceAtEnd() < length)
        out.reserve(std::max(d.size + length, 2 * out.capacity()));
    char *at = d.data() + d.size;
    d.size += length;
    at[length] = '\0'; // every allocation has room for the terminator past its capacity
    return at;
}

void putBytes(QByteArray &out, const char *bytes, qsizetype length)
{
    // Empty pieces are common: putAll is given "" for a format that is off.
    if (length > 0)
        std::memcpy(room(out, length), bytes, size_t(length));
}

// Appends without temporaries: a concatenation appended with += reserves exactly the
// new size, so appending many of them to a large buffer copies it again and again.
void put(QByteArray &out, const char *text) { putBytes(out, text, qsizetype(std::strlen(text))); }
void put(QByteArray &out, const QByteArray &text) { putBytes(out, text.constData(), text.size()); }
void put(QByteArray &out, char c) { out.append(c); }
void put(QByteArray &out, qint64 n)
{
    // The longest qint64 takes 20 characters with its sign, so the conversion always fits.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, n);
    putBytes(out, digits, result.ptr - digits);
}
void put(QByteArray &out, int n) { put(out, qint64(n)); }

template <typename... T>
void putAll(QByteArray &out, const T &...pieces)
{
    (put(out, pieces), ...);
}

// The list and list-override tables: one entry per list, numbered 1, 2, 3, ... in the
// order the body meets them (depth first), so they can be written before the body.
class ListTable {
public:
    // Tables are measured but not searched for lists, since their cells hold only text runs.
    void collect(const QList<DocumentBlock> &blocks)
    {
        for (const DocumentBlock &b : blocks) {
            if (b.kind == DocumentBlock::Kind::table) {
                qsizetype columns = 1;
                for (const TableRow &row : b.rows)
                    columns = std::max(columns, row.size());
                // Every cell repeats its borders and paragraph settings in every row.
                tableBytes += qint64(b.rows.size()) * columns * 200;
            } else if (b.kind == DocumentBlock::Kind::quote) {
                collect(b.blocks);
            } else if (b.kind == DocumentBlock::Kind::list) {
                // The list takes its number before its entries are searched, as Renderer::list
                // does: a list with one nested list, followed by another list, gives 1, 2 and 3.
                // Changing the order in one place alone would tie lists to the wrong definitions.
                add(b.start);
                for (const ListEntry &entry : b.items)
                    collect(entry.blocks);
            }
        }
    }

    QByteArray text() const
    {
        QByteArray out;
        out.reserve(definitions.size() + overrides.size() + 64);
        putAll(out, "{\\*\\listtable", definitions, "}{\\*\\listoverridetable", overrides, "}");
        return out;
    }

private:
    void add(std::optional<qint64> start)
    {
        const qint64 id = ++count;
        const qint64 first = start.value_or(1);
        putAll(definitions, "{\\list\\listtemplateid", id, levels(start), "\\listid", id, "}");
        // The body uses a single level of each list, the one for its nesting depth. All nine
        // therefore start at the list's own first number, whichever is picked.
        putAll(overrides, "{\\listoverride\\listid", id, "\\listoverridecount9");
        for (int level = 0; level < 9; ++level)
            putAll(overrides, "{\\lfolevel\\listoverridestartat\\levelstartat", first, "}");
        putAll(overrides, "\\ls", id, "}");
    }

    // The nine levels depend only on the kind of list and its first number.
    const QByteArray &levels(std::optional<qint64> start)
    {
        // Bullets are stored under the number 1, so a shared map would mix them up with numbered
        // lists that start at 1. Entries of a std::map stay where they are, which keeps the
        // returned reference valid.
        auto &cache = start ? numberedLevels : bulletLevels;
        const qint64 first = start.value_or(1);
        auto it = cache.find(first);
        if (it != cache.end())
            return it->second;
        QByteArray text;
        for (int level = 0; level < 9; ++level) {
            putAll(text, "{\\listlevel\\levelnfc", start ? "0" : "23", "\\leveljc0\\levelfollow0\\levelstartat", first,
                   "{\\leveltext");
            if (start) {
                // Two hexadecimal digits and the terminator. The text is a length byte, then the
                // level's own index as the placeholder for its number, then the dot: level 3 gives
                // \'02\'03. and so on.
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", level);
                putAll(text, "\\'02\\'", digits, ".;");
            } else {
                put(text, "\\'01\\u8226 ?;");
            }
            putAll(text, "}{\\levelnumbers", start ? "\\'01" : "", ";}\\fi-240\\li", indentStep * (level + 1), "}");
        }
        return cache.emplace(first, std::move(text)).first->second;
    }

public:
    qint64 tableBytes = 0; // about what the tables' rows and cells will take

private:
    qint64 count = 0;
    QByteArray definitions;
    QByteArray overrides;
    std::map<qint64, QByteArray> bulletLevels;
    std::map<qint64, QByteArray> numberedLevels;
};

// Writes the body by recursion over the blocks, appending to a buffer it does not own. Use a new
// one for each document: its list numbers start at 1 and must run in step with ListTable's.
class Renderer {
public:
    Renderer(const DocumentStyle &style, QByteArray &out)
        : out(out)
        , bodySize(QByteArray::number(2 * style.fontSize))
    {
    }

    // `depth` counts the lists around a block and `quote` the quotes. Both indent, but only
    // `depth` chooses the list level.
    void blocks(const QList<DocumentBlock> &list, int depth, int quote)
    {
        for (const DocumentBlock &b : list)
            block(b, depth, quote);
    }

private:
    // Body paragraph: font 0 at the body size, colour 1, 7 pt after, 1.25 lines.
    void paragraphPrefix(qint64 indent)
    {
        putAll(out, "\\pard\\s0\\f0\\fs", bodySize, "\\cf1\\li", indent, "\\sa140\\sl300\\slmult1 ");
    }

    void block(const DocumentBlock &b, int depth, int quote)
    {
        // A block in a quote inside a list item has depth 1 and quote 1, so it starts at 840
        // twips.
        const qint64 indent = qint64(depth + quote) * indentStep;
        switch (b.kind) {
        case DocumentBlock::Kind::paragraph:
            paragraphPrefix(indent);
            runs(b.runs);
            put(out, "\\par\n");
            return;
        case DocumentBlock::Kind::heading: {
            const int level = std::clamp(b.level, 1, 6);
            putAll(out, "\\pard\\s", level, "\\li", indent, "\\sb240\\sa140\\keepn\\b\\fs", headingSize(level), ' ');
            runs(b.runs);
            // The next \pard resets paragraph settings only, so bold has to be ended here or it
            // would run on.
            put(out, "\\b0\\par\n");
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
            put(out, "\\f1\\fs20\\cb3 ");
            // Line feeds become \line, which keeps the whole code block one paragraph with one
            // background.
            appendRtfEscaped(out, b.trimmedCode());
            put(out, "\\cb0\\par\n");
            return;
        case DocumentBlock::Kind::table:
            table(b, indent);
            return;
        case DocumentBlock::Kind::rule:
            paragraphPrefix(indent);
            put(out, "\\brdrb\\brdrs\\brdrw10\\brdrcf4 \\par\n");
            return;
        }
    }

    void list(const DocumentBlock &b, int depth, int quote)
    {
        // Taken before any entry is written, so that nested lists get the numbers after this one.
        const qint64 id = nextList++;
        const qint64 first = b.start.value_or(1);
        // The same indent that block() gives at depth + 1, so later blocks of an item line up with
        // its first paragraph.
        const qint64 itemIndent = qint64(depth + quote) * indentStep + indentStep;
        for (qsizetype j = 0; j < b.items.size(); ++j) {
            const ListEntry &entry = b.items[j];
            for (qsizetype k = 0; k < entry.blocks.size(); ++k) {
                const DocumentBlock &inner = entry.blocks[k];
                // Only a paragraph that opens the item carries the marker; other blocks are
                // written as ordinary ones, one level deeper.
                if (k != 0 || inner.kind != DocumentBlock::Kind::paragraph) {
                    block(inner, depth + 1, quote);
                    continue;
                }
                putAll(out, "\\pard\\s0\\f0\\fs", bodySize, "\\cf1");
                // A task item stays out of the RTF list, or a reader would add a bullet or number
                // beside its box. Levels run from 0 to 8, so deeper lists share the last.
                if (!entry.checked)
                    putAll(out, "\\ls", id, "\\ilvl", std::min(depth, 8), ' ');
                // The first line starts 240 twips to the left and the tab stop brings the text
                // back: at the outermost level the marker stands at 180 and the text at 420.
                putAll(out, "\\li", itemIndent, "\\fi-240\\tx", itemIndent, "\\sa80 ");
                if (entry.checked) {
                    appendRtfEscaped(out, QString(QChar(*entry.checked ? 0x2611 : 0x2610)));
                    put(out, "\\tab ");
                } else {
                    // Marker text for readers that do not number lists themselves; the others
                    // replace it. A list that starts at 3 writes "3." and then "4.".
                    put(out, "{\\listtext ");
                    if (b.start)
                        putAll(out, first + j, '.');
                    else
                        appendRtfEscaped(out, u"\u2022");
                    put(out, "\\tab}");
                }
                runs(inner.runs);
                put(out, "\\par\n");
            }
        }
    }

    void table(const DocumentBlock &b, qint64 indent)
    {
        qsizetype columns = 1;
        if (!b.rows.isEmpty()) {
            columns = 0;
            for (const TableRow &row : b.rows)
                columns = std::max(columns, row.size());
        }
        // Four columns at the margin get 2250 twips each. Thirty would get 300 and are raised to
        // 360, so a table may pass tableWidth; the minimum also catches an indent beyond
        // tableWidth, where the quotient turns negative.
        qint64 width = (tableWidth - indent) / std::max<qint64>(columns, 1);
        width = std::max(width, minimumCellWidth);

        // The cell definitions are the same for every body row.
        auto definitionsFor = [&](bool header) {
            QByteArray d;
            for (qsizetype c = 1; c <= columns; ++c) {
                put(d, cellBorders);
                if (header)
                    put(d, "\\clcbpat3");
                // \cellx gives a cell's right edge, not its width: 2250, 4500, 6750 and 9000 for
                // four columns at the margin.
                putAll(d, "\\cellx", indent + width * c);
            }
            return d;
        };
        const QByteArray headerCells = definitionsFor(true);
        const QByteArray bodyCells = b.rows.size() > 1 ? definitionsFor(false) : QByteArray();

        for (qsizetype i = 0; i < b.rows.size(); ++i) {
            const bool header = i == 0;
            // \trowd clears the row settings, so every row has to repeat its cell definitions.
            putAll(out, "\\trowd\\trgaph100\\trleft", indent, header ? "\\trhdr" : "", header ? headerCells : bodyCells, '\n');
            const TableRow &row = b.rows[i];
            // Runs to the widest row's count, because each \cellx needs its \cell; a shorter row
            // ends in empty cells. A column without an alignment goes left.
            for (qsizetype c = 0; c < columns; ++c) {
                const QString alignment = c < b.alignments.size() ? b.alignments[c] : QString();
                putAll(out, "\\pard\\intbl",
                       alignment == QLatin1String("center")  ? "\\qc"
                       : alignment == QLatin1String("right") ? "\\qr"
                                                             : "\\ql",
                       "\\f0\\fs", bodySize, header ? " \\b " : " ");
                if (c < row.size())
                    runs(row[c]);
                put(out, header ? "\\b0 \\cell " : "\\cell ");
            }
            put(out, "\\row\n");
        }
        // Leaves the table; the empty paragraph also keeps a table that follows directly from
        // joining this one.
        put(out, "\\pard\\par\n");
    }

    void runs(const QList<TextRun> &list)
    {
        for (const TextRun &run : list) {
            if (run.link) {
                put(out, "{\\field{\\*\\fldinst HYPERLINK \"");
                // A quotation mark would end the field's address early, so a"b is written as
                // a%22b.
                appendRtfEscaped(out, QString(*run.link).replace(QLatin1Char('"'), QLatin1String("%22")));
                put(out, "\"}{\\fldrslt{\\ul\\cf2 ");
            }
            // The braces confine the formatting to this run. Its end restores what was set before,
            // such as a heading's bold, with no need to switch anything off.
            putAll(out, '{', run.bold ? "\\b " : "", run.italic ? "\\i " : "", run.strike ? "\\strike " : "",
                   run.code ? "\\f1\\fs20 " : "");
            appendRtfEscaped(out, run.text);
            put(out, '}');
            // Closes the underlined group, the field's result and the field itself.
            if (run.link)
                put(out, "}}}");
        }
    }

    QByteArray &out;
    const QByteArray bodySize;
    qint64 nextList = 1;
};

} // namespace

namespace {

// How many characters from `data` RTF takes as they are (printable ASCII but the three
// it escapes), checked eight at a time where the processor can.
qsizetype rtfPlainLength(const char16_t *data, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi16(0x20);
    const __m128i tilde = _mm_set1_epi16(0x7E);
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i open = _mm_set1_epi16('{');
    const __m128i close = _mm_set1_epi16('}');
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        // Every unit from 0x8000 up is negative as a signed value, so below the space.
        __m128i bad = _mm_or_si128(_mm_cmplt_epi16(c, space), _mm_cmpgt_epi16(c, tilde));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(c, backslash),
                                             _mm_or_si128(_mm_cmpeq_epi16(c, open), _mm_cmpeq_epi16(c, close))));
        // The mask has two bits per character: a brace in the fourth sets bits 6 and 7, and 6 / 2
        // gives index 3.
        if (const int mask = _mm_movemask_epi8(bad))
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    // Finishes the last one to seven characters, or does all the work without SSE2. The result is
    // 0 when the first character needs an escape.
    while (i < n && data[i] >= 0x20 && data[i] <= 0x7E && data[i] != '\\' && data[i] != '{' && data[i] != '}')
        ++i;
    return i;
}

} // namespace

void appendRtfEscaped(QByteArray &out, QStringView text)
{
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const qsizetype plain = rtfPlainLength(data + i, n - i);
        if (plain > 0) {
            // Printable ASCII: one byte a character.
            const qsizetype at = out.size();
            out.resize(at + plain);
            char *dst = out.data() + at;
            for (qsizetype k = 0; k < plain; ++k)
                dst[k] = char(data[i + k]);
            i += plain;
            continue;
        }
        // Reached only when no plain run starts here, so each pass of the loop consumes at least
        // one character.
        const char16_t c = data[i++];
        switch (c) {
        case '\t': put(out, "\\tab "); break;
        case '\n': put(out, "\\line\n"); break;
        case '\\': put(out, "\\\\"); break;
        case '{': put(out, "\\{"); break;
        case '}': put(out, "\\}"); break;
        default:
            if (c < 0x20)
                break; // other control characters, carriage return included
            put(out, "\\u");
            put(out, qint64(qint16(c)));
            out.append('?');
        }
    }
}

QString rtfEscape(QStringView text)
{
    QByteArray out;
    appendRtfEscaped(out, text);
    return QString::fromLatin1(out);
}

QByteArray RTFRenderer::render(const MarkdownDocument &document, const DocumentStyle &style)
{
    ListTable lists;
    lists.collect(document.blocks());

    const QByteArray size = QByteArray::number(2 * style.fontSize);
    QByteArray out;
    // Room for everything at once: escapes take up to eight bytes per character, and
    // copying a buffer of many megabytes while it grows costs more than the reservation.
    const qint64 estimate = 8192 + qint64(document.source().size()) * 8 + lists.tableBytes;
    // Capped at 1 GiB; a longer result still works, as room() grows the buffer.
    out.reserve(qsizetype(std::min<qint64>(estimate, qint64(1) << 30)));
    put(out, "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss ");
    appendRtfEscaped(out, style.font);
    // The empty first entry is the automatic colour, so the others count from 1: text, links, the
    // fill of code and table headers, and borders. The body refers to them by position, so their
    // order must stay.
    putAll(out, ";}{\\f1\\fmodern Menlo;}{\\f2\\fnil PingFang SC;}}{\\colortbl;\\red32\\green38\\blue46;"
                "\\red36\\green123\\blue138;\\red238\\green243\\blue243;\\red202\\green211\\blue216;}{\\stylesheet{\\s0\\f0\\fs",
           size, " Normal;}");
    // Style numbers equal heading levels, as block() expects, while outline levels count from 0.
    for (int n = 1; n <= 6; ++n) {
        putAll(out, "{\\s", n, "\\sbasedon0\\snext0\\keepn\\b\\fs", headingSize(n), "\\outlinelevel", n - 1, " Heading ", n,
               ";}");
    }
    putAll(out, '}', lists.text(), "\\viewkind4\\f0\\fs", size, "\\cf1\n");
    Renderer renderer(style, out);
    renderer.blocks(document.blocks(), 0, 0);
    // Closes the group that "{\rtf1" opened.
    put(out, '}');
    return out;
}
