/*
 * Turns text into a list of document blocks plus warnings, and examines raw text before that. The
 * constructor normalizes its input, checks the size and then either parses the text or keeps it as
 * one paragraph; fromBlocks() takes finished parts instead. Both leave the warnings sorted and
 * without duplicates. The blocks are then read by plainText() here and by the HTML and RTF
 * renderers, which receive the whole document.
 */
#include "MarkdownDocument.h"

#include "DocumentParser.h"
#include "HTMLRenderer.h"
#include "RTFRenderer.h"
#include "Localization.h"

#include <algorithm>

// These literals hold UTF-8, so turning one into a QString takes fromUtf8(), as the constructor
// does; a Latin-1 conversion would garble them.
const char *const MarkdownDocument::htmlWarning = "HTML 代码按原文保留，未执行或加载外部资源。";
const char *const MarkdownDocument::imageWarning = "Markdown 图片保留说明和链接，未下载图片。";
const char *const MarkdownDocument::tableTruncatedWarning = "表格过大，超出部分按原文保留。";
const char *const MarkdownDocument::nestingFlattenedWarning = "嵌套层级过深，更深的引用和列表已展平。";
const char *const MarkdownDocument::imageMarkersKeptWarning = "图片标记过多，部分图片按原文保留。";
const char *const MarkdownDocument::tooLargeWarning = "文本超过 2 MB，请分段转换";

// The body works on m_source, not on the argument, so the size check and the blocks both refer to
// the normalized text.
MarkdownDocument::MarkdownDocument(const QString &text)
    : m_source(normalized(text))
{
    QStringList warnings;
    if (isTooLarge(m_source)) {
        // Too much to parse within a conversion's time; the text itself is kept whole.
        if (!m_source.isEmpty())
            m_blocks.append(DocumentBlock::paragraph({TextRun(m_source)}));
        warnings.append(QString::fromUtf8(tooLargeWarning));
    } else {
        DocumentParser parser;
        m_blocks = parser.parse(m_source);
        warnings = parser.warnings();
    }
    std::sort(warnings.begin(), warnings.end());
    // std::unique removes only neighbouring duplicates, hence the sort before it. The warnings
    // therefore come in string order, not in the order they arose.
    warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
    m_warnings = std::move(warnings);
}

// Stores the source as given, without normalizing, measuring or parsing it, so keeping source and
// blocks consistent is up to the caller.
MarkdownDocument MarkdownDocument::fromBlocks(QList<DocumentBlock> blocks, QStringList warnings, QString source)
{
    MarkdownDocument document;
    document.m_source = std::move(source);
    document.m_blocks = std::move(blocks);
    std::sort(warnings.begin(), warnings.end());
    warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
    document.m_warnings = std::move(warnings);
    return document;
}

namespace {

bool isLineBreakCharacter(QChar c)
{
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

void appendPlain(QString &out, const QList<TextRun> &runs)
{
    for (const TextRun &run : runs)
        out += run.text;
}

// Declared ahead because the overload for block lists calls it, and it calls that one back for
// quotes and list entries.
void appendPlain(QString &out, const DocumentBlock &block);

void appendPlain(QString &out, const QList<DocumentBlock> &blocks, QLatin1String separator)
{
    bool first = true;
    for (const DocumentBlock &block : blocks) {
        if (!first)
            out += separator;
        first = false;
        appendPlain(out, block);
    }
}

void appendPlain(QString &out, const DocumentBlock &block)
{
    switch (block.kind) {
    case DocumentBlock::Kind::paragraph:
    case DocumentBlock::Kind::heading:
        appendPlain(out, block.runs);
        break;
    case DocumentBlock::Kind::quote:
        appendPlain(out, block.blocks, QLatin1String("\n"));
        break;
    case DocumentBlock::Kind::list: {
        // Counts checkbox entries too: a list starting at 3 whose second entry is a checkbox reads
        // "3.", a box, "5.".
        qint64 i = 0;
        for (const ListEntry &entry : block.items) {
            if (i > 0)
                out += QLatin1Char('\n');
            // A checkbox replaces the bullet or number. A list without a start value is a bulleted
            // one.
            if (entry.checked)
                out += QChar(*entry.checked ? 0x2611 : 0x2610);
            else if (!block.start)
                out += QChar(0x2022);
            else
                out += QString::number(*block.start + i) + QLatin1Char('.');
            out += QLatin1Char(' ');
            appendPlain(out, entry.blocks, QLatin1String("\n"));
            ++i;
        }
        break;
    }
    case DocumentBlock::Kind::code:
        out += block.trimmedCode();
        break;
    case DocumentBlock::Kind::table:
        for (qsizetype r = 0; r < block.rows.size(); ++r) {
            if (r > 0)
                out += QLatin1Char('\n');
            const TableRow &row = block.rows[r];
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (c > 0)
                    out += QLatin1Char('\t');
                appendPlain(out, row[c]);
            }
        }
        break;
    case DocumentBlock::Kind::rule:
        out += QString(8, QChar(0x2500));
        break;
    }
}

const QLatin1String fence("```");

} // namespace

QString MarkdownDocument::plainText() const
{
    QString out;
    // Top-level blocks are set apart by a blank line, while blocks inside quotes and list entries
    // are joined by a single line break.
    appendPlain(out, m_blocks, QLatin1String("\n\n"));
    return out;
}

QString MarkdownDocument::html(const DocumentStyle &style, bool preview) const
{
    return HTMLRenderer::render(*this, style, preview);
}

QByteArray MarkdownDocument::rtf(const DocumentStyle &style) const
{
    return RTFRenderer::render(*this, style);
}

// White space around the text stays, unless the text turns out to be a single Markdown fence and
// is unwrapped.
QString MarkdownDocument::normalized(const QString &input)
{
    QString text = input;
    // Pairs go first: if lone "\r" were replaced before them, "\r\n" would become two line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from] == QChar(0xFEFF))
        ++from;
    while (to > from && text[to - 1] == QChar(0xFEFF))
        --to;
    if (from > 0 || to < text.size())
        text = text.mid(from, to - from);

    // Unwrap a text that is one ```markdown (or ```md) fence and nothing else.
    QStringView t = QStringView(text).trimmed();
    // t is a view into text, so text must not change from here on; the unwrapped part is copied
    // out at the end.
    const qsizetype firstBreak = t.indexOf(QLatin1Char('\n'));
    const qsizetype lastBreak = t.lastIndexOf(QLatin1Char('\n'));
    if (firstBreak < 0 || lastBreak == firstBreak)
        return text; // fewer than three lines
    // For "```md\na\n```" the breaks are at 5 and 7, which leaves the one character at 6 as the
    // middle. The opening line must match in full, in upper or lower case; a further word after
    // "md" keeps the fence.
    const QString opening = t.left(firstBreak).toString().toLower();
    if (opening != QLatin1String("```markdown") && opening != QLatin1String("```md"))
        return text;
    if (t.mid(lastBreak + 1) != fence)
        return text;
    const QStringView middle = t.mid(firstBreak + 1, lastBreak - firstBreak - 1);
    // A bare fence line inside means that the first fence may close there and the last line may
    // belong to another one, so the text stays as it is. The four tests find such a line alone,
    // first, last and in between.
    if (middle == fence || middle.startsWith(QLatin1String("```\n")) || middle.endsWith(QLatin1String("\n```"))
        || middle.contains(QLatin1String("\n```\n")))
        return text;
    return middle.toString();
}

namespace {

// Line terminators as the regular-expression engine of the Markdown test knows them.
bool isLineTerminator(QChar c)
{
    return isLineBreakCharacter(c);
}

// White space of the regular-expression engine: tab, line feed, form feed, carriage
// return and the Unicode separators (no vertical tab, no U+0085).
bool isSpace(QChar c)
{
    switch (c.unicode()) {
    case '\t': case '\n': case '\f': case '\r':
        return true;
    default:
        return c.category() == QChar::Separator_Space || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph;
    }
}

// One line (from `p` to `end`, the terminator excluded, `next` the character after the
// line or null) shows a line-start mark: a heading, a list item, a quote, a fence.
bool lineStartsWithMark(const QChar *p, const QChar *end, const QChar *next)
{
    auto spaceAt = [&](const QChar *q) {
        if (q < end)
            return isSpace(*q);
        return next != nullptr && isSpace(*next); // the terminator may be white space
    };
    if (p < end && *p == QLatin1Char('#')) {
        // q stops after the sixth hash at the latest. For "#######" the next character is then
        // another hash and the test fails, as it does for "#tag".
        const QChar *q = p;
        while (q < end && *q == QLatin1Char('#') && q - p < 6)
            ++q;
        // Up to six hashes, and the run must end there.
        if (spaceAt(q))
            return true;
    }
    if (p < end && *p == QLatin1Char('>') && spaceAt(p + 1))
        return true;
    if (end - p >= 3 && ((p[0] == QLatin1Char('`') && p[1] == QLatin1Char('`') && p[2] == QLatin1Char('`'))
                         || (p[0] == QLatin1Char('~') && p[1] == QLatin1Char('~') && p[2] == QLatin1Char('~'))))
        return true;
    // Only list marks may be indented; the other marks have to stand at the very start of the
    // line.
    const QChar *q = p;
    while (q < end && isSpace(*q))
        ++q;
    if (q < end && (*q == QLatin1Char('-') || *q == QLatin1Char('*') || *q == QLatin1Char('+')) && spaceAt(q + 1))
        return true;
    const QChar *d = q;
    while (d < end && d->isDigit())
        ++d;
    // d > q asks for at least one digit, so "1. text" and "1) text" count but ". text" does not.
    if (d > q && d < end && (*d == QLatin1Char('.') || *d == QLatin1Char(')')) && spaceAt(d + 1))
        return true;
    if (p < end && *p == QLatin1Char('|')) {
        // Starting at p + 2 demands at least one character between the pipes: "|a|" is a mark,
        // "||" is not.
        for (const QChar *r = p + 2; r < end; ++r) {
            if (*r == QLatin1Char('|'))
                return true;
        }
    }
    return false;
}

} // namespace

bool MarkdownDocument::looksLikeMarkdown(QStringView text)
{
    // The same answer as searching for the usual Markdown marks with one regular
    // expression, found in one pass: a backtracking search takes quadratic time on
    // long runs of "[" or of blank lines.
    const QChar *begin = text.data();
    const QChar *end = begin + text.size();
    for (const QChar *line = begin; line <= end;) {
        const QChar *lineEnd = line;
        while (lineEnd < end && !isLineTerminator(*lineEnd))
            ++lineEnd;
        if (lineStartsWithMark(line, lineEnd, lineEnd < end ? lineEnd : nullptr))
            return true;
        // On the last line lineEnd points past the text and must not be read below.
        if (lineEnd >= end)
            break;
        // "\r\n" is one terminator; otherwise every terminator starts a line.
        line = (*lineEnd == QLatin1Char('\r') && lineEnd + 1 < end && lineEnd[1] == QLatin1Char('\n')) ? lineEnd + 2
                                                                                                      : lineEnd + 1;
    }
    // "**" text "**" without stars inside.
    for (qsizetype i = 0; i + 1 < text.size();) {
        if (text[i] == QLatin1Char('*') && text[i + 1] == QLatin1Char('*')) {
            const qsizetype star = text.indexOf(QLatin1Char('*'), i + 2);
            if (star < 0)
                break;
            if (star > i + 2 && star + 1 < text.size() && text[star + 1] == QLatin1Char('*'))
                return true;
            // With a star right behind the pair the search moves up by one, otherwise it jumps to
            // the star found. "***a**" thus fails at 0, where the next star is at 2, and succeeds
            // at 1, where the closing pair starts at 4.
            i = star > i + 2 ? star : i + 1;
        } else {
            ++i;
        }
    }
    // "[" text "](" text ")": text without "]" inside the brackets and without ")" in
    // the parentheses.
    qsizetype open = -1;      // first "[" since the last "]"
    qsizetype nextClose = -1; // first ")" at or after the position looked at
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (c == QLatin1Char('[')) {
            if (open < 0)
                open = k;
        } else if (c == QLatin1Char(']')) {
            // In "[a](b)" k is 2 and the ")" at 5 lies beyond k + 2, so this is a link. In "[a]()"
            // the ")" is at 4, exactly k + 2, and the empty target does not count.
            if (open >= 0 && open < k - 1 && k + 1 < text.size() && text[k + 1] == QLatin1Char('(')) {
                // The position is kept while it still lies ahead, so the same stretch is not
                // searched again and the pass stays linear.
                if (nextClose < k + 2)
                    nextClose = text.indexOf(QLatin1Char(')'), k + 2);
                if (nextClose < 0)
                    break;
                if (nextClose > k + 2)
                    return true;
            }
            open = -1;
        }
    }
    return false;
}

bool MarkdownDocument::isTooLarge(QStringView text)
{
    // No UTF-16 unit needs more than three UTF-8 bytes, so a short enough text is accepted without
    // counting.
    if (text.size() * 3 <= maximumSourceBytes)
        return false;
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Counts UTF-8 bytes per UTF-16 unit: "é" is 2, "中" is 3, and each half of a surrogate
        // pair is 2, which adds up to the 4 bytes of the whole character. A text of exactly the
        // maximum passes.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        if (bytes > maximumSourceBytes)
            return true;
    }
    return false;
}

QString MarkdownDocument::tooLargeMessage()
{
    // Uses the same constant as the stored warning but passes it through Localization; the
    // constructor keeps the raw text.
    return Localization::text(tooLargeWarning);
}
