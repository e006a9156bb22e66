#include "documents/MarkdownDocument.h"

#include "documents/DocumentParser.h"
#include "documents/HTMLRenderer.h"
#include "documents/RTFRenderer.h"
#include "settings/Localization.h"

#include <QRegularExpression>

#include <algorithm>

const char *const MarkdownDocument::htmlWarning = "HTML 代码按原文保留，未执行或加载外部资源。";
const char *const MarkdownDocument::imageWarning = "Markdown 图片保留说明和链接，未下载图片。";
const char *const MarkdownDocument::tableTruncatedWarning = "表格过大，超出部分按原文保留。";
const char *const MarkdownDocument::nestingFlattenedWarning = "嵌套层级过深，更深的引用和列表已展平。";
const char *const MarkdownDocument::imageMarkersKeptWarning = "图片标记过多，部分图片按原文保留。";
const char *const MarkdownDocument::tooLargeWarning = "文本超过 2 MB，请分段转换";

MarkdownDocument::MarkdownDocument(const QString &text)
    : m_source(normalized(text))
{
    QStringList warnings;
    // The parser reads UTF-8, which tells the size as well: counting the bytes first is
    // only needed where the UTF-8 passes the limit (isTooLarge() counts an unpaired
    // surrogate as two bytes, UTF-8 writes three). More UTF-16 units than the limit are
    // more bytes than it at any rate.
    QByteArray utf8;
    bool tooLarge = m_source.size() > maximumSourceBytes;
    if (!tooLarge) {
        utf8 = m_source.toUtf8();
        tooLarge = utf8.size() > maximumSourceBytes && isTooLarge(m_source);
    }
    if (tooLarge) {
        // Too much to parse within a conversion's time; the text itself is kept whole.
        if (!m_source.isEmpty())
            m_blocks.append(DocumentBlock::paragraph({TextRun(m_source)}));
        warnings.append(QString::fromUtf8(tooLargeWarning));
    } else {
        DocumentParser parser;
        m_blocks = parser.parse(std::move(utf8));
        warnings = parser.warnings();
    }
    std::sort(warnings.begin(), warnings.end());
    warnings.erase(std::unique(warnings.begin(), warnings.end()), warnings.end());
    m_warnings = std::move(warnings);
}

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

void appendPlain(QString &out, const QList<TextRun> &runs)
{
    for (const TextRun &run : runs)
        out += run.text;
}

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
        qint64 i = 0;
        for (const ListEntry &entry : block.items) {
            if (i > 0)
                out += QLatin1Char('\n');
            if (entry.checked) {
                out += QChar(*entry.checked ? 0x2611 : 0x2610);
            } else if (!block.start) {
                out += QChar(0x2022);
            } else {
                out += QString::number(*block.start + i);
                out += QLatin1Char('.');
            }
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

QString MarkdownDocument::normalized(const QString &input)
{
    QString text = input;
    // Most texts have no carriage return; looking for one is far cheaper than replacing.
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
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
    const qsizetype firstBreak = t.indexOf(QLatin1Char('\n'));
    const qsizetype lastBreak = t.lastIndexOf(QLatin1Char('\n'));
    if (firstBreak < 0 || lastBreak == firstBreak)
        return text; // fewer than three lines
    const QString opening = t.left(firstBreak).toString().toLower();
    if (opening != QLatin1String("```markdown") && opening != QLatin1String("```md"))
        return text;
    if (t.mid(lastBreak + 1) != fence)
        return text;
    const QStringView middle = t.mid(firstBreak + 1, lastBreak - firstBreak - 1);
    if (middle == fence || middle.startsWith(QLatin1String("```\n")) || middle.endsWith(QLatin1String("\n```"))
        || middle.contains(QLatin1String("\n```\n")))
        return text;
    return middle.toString();
}

bool MarkdownDocument::looksLikeMarkdown(QStringView text)
{
    // (*ANY) and Unicode properties make "^", "." and "\s" see line ends and white space
    // as an ICU engine does (every Unicode line terminator, every Unicode space). The
    // JIT-compiled engine stays fast on long runs of "[" or blank lines, and its match
    // limit bounds the work on any text.
    static const QRegularExpression markdown(
        QStringLiteral(R"((*ANY)(?m)^(#{1,6}\s|\s*[-*+]\s|\s*\d+[.)]\s|>\s|```|~~~)|\*\*[^*]+\*\*|\[[^\]]+\]\([^)]+\)|^\|.+\|)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return markdown.match(text).hasMatch();
}

bool MarkdownDocument::isTooLarge(QStringView text)
{
    if (text.size() * 3 <= maximumSourceBytes)
        return false;
    // Counted in blocks without a test per character, which the compiler turns into
    // vector code; a text far over the limit stops after the block that passes it.
    constexpr qsizetype block = 4096;
    const char16_t *data = text.utf16();
    qsizetype bytes = 0;
    for (qsizetype from = 0; from < text.size(); from += block) {
        const qsizetype to = std::min(text.size(), from + block);
        int extra = 0; // at most two a character: fits
        for (qsizetype i = from; i < to; ++i) {
            const char16_t u = data[i];
            // One byte, a second from U+0080, a third from U+0800; a surrogate (half of
            // a four-byte pair) counts two.
            extra += int(u >= 0x80) + int(u >= 0x800) - int((u & 0xF800) == 0xD800);
        }
        bytes += (to - from) + extra;
        if (bytes > maximumSourceBytes)
            return true;
    }
    return false;
}

QString MarkdownDocument::tooLargeMessage()
{
    return Localization::text(tooLargeWarning);
}
