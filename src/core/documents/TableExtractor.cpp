#include "documents/TableExtractor.h"

#include "documents/MarkdownDocument.h"
#include "documents/XmlEscape.h"
#include "styles/ColorHex.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTable, "app.vastel.clipboard.table")

// The HTML is scanned by hand instead of with lazy regular expressions: every search
// below moves forward only, so crafted markup (thousands of unclosed "<tr" or "<table")
// costs linear time instead of the quadratic retries of a backtracking engine.
namespace {

constexpr int maximumColspan = 1000;  // what browsers accept
constexpr int maximumRowspan = 65534; // what browsers accept

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == QChar(0x200C) || c == QChar(0x200D);
}

bool startsWithAt(QStringView text, qsizetype at, QStringView word)
{
    return at + word.size() <= text.size()
        && text.sliced(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// The next "<name" (one of `names`) at or after `from` that is followed by a
// non-word character or the end; -1 when there is none. `matched` gets the name's length.
qsizetype nextOpenTag(QStringView text, qsizetype from, std::initializer_list<QStringView> names,
    qsizetype *matched)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        for (QStringView name : names) {
            const qsizetype end = at + 1 + name.size();
            if (startsWithAt(text, at + 1, name) && (end == text.size() || !isWordCharacter(text[end]))) {
                *matched = name.size();
                return at;
            }
        }
    }
    return -1;
}

// The next "</name>" (one of `names`) at or after `from`; -1 when there is none.
// `length` gets the length of the whole closing tag.
qsizetype nextCloseTag(QStringView text, qsizetype from, std::initializer_list<QStringView> names,
    qsizetype *length)
{
    for (qsizetype at = text.indexOf(u"</", from); at >= 0; at = text.indexOf(u"</", at + 1)) {
        for (QStringView name : names) {
            const qsizetype end = at + 2 + name.size();
            if (startsWithAt(text, at + 2, name) && end < text.size() && text[end] == u'>') {
                *length = name.size() + 3;
                return at;
            }
        }
    }
    return -1;
}

// One element found by "<name\b[^>]*>(.*?)</name>": its opening tag's attributes
// and its inner markup.
struct Element {
    QStringView attributes;
    QStringView inner;
    qsizetype end = 0; // just past the closing tag
};

std::optional<Element> nextElement(QStringView text, qsizetype from, std::initializer_list<QStringView> names)
{
    qsizetype nameLength = 0;
    const qsizetype open = nextOpenTag(text, from, names, &nameLength);
    if (open < 0)
        return std::nullopt;
    // Without a ">" or a closing tag after this opening tag, none after it has one either.
    const qsizetype openEnd = text.indexOf(u'>', open + 1 + nameLength);
    if (openEnd < 0)
        return std::nullopt;
    qsizetype closeLength = 0;
    const qsizetype close = nextCloseTag(text, openEnd + 1, names, &closeLength);
    if (close < 0)
        return std::nullopt;
    Element element;
    element.attributes = text.sliced(open + 1 + nameLength, openEnd - open - 1 - nameLength);
    element.inner = text.sliced(openEnd + 1, close - openEnd - 1);
    element.end = close + closeLength;
    return element;
}

// The value of a numeric attribute such as colspan="3" (browser rules: leading
// digits count, anything unusable gives 1), capped at `maximum`.
int spanAttribute(QStringView attributes, QStringView name, int maximum)
{
    for (qsizetype at = attributes.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = attributes.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        if (at > 0 && !attributes[at - 1].isSpace() && attributes[at - 1] != u'/')
            continue;
        qsizetype i = at + name.size();
        while (i < attributes.size() && attributes[i].isSpace())
            ++i;
        if (i >= attributes.size() || attributes[i] != u'=')
            continue;
        ++i;
        while (i < attributes.size() && attributes[i].isSpace())
            ++i;
        if (i < attributes.size() && (attributes[i] == u'"' || attributes[i] == u'\''))
            ++i;
        qint64 value = 0;
        bool any = false;
        while (i < attributes.size() && attributes[i] >= u'0' && attributes[i] <= u'9') {
            value = std::min<qint64>(value * 10 + (attributes[i].unicode() - u'0'), maximum);
            any = true;
            ++i;
        }
        return any && value > 0 ? int(value) : 1;
    }
    return 1;
}

// "<br>", "<BR/>", "<br />": the line-break tag at `at`, or 0.
qsizetype lineBreakTagLength(QStringView text, qsizetype at)
{
    if (!startsWithAt(text, at, u"<br"))
        return 0;
    qsizetype i = at + 3;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i < text.size() && text[i] == u'/')
        ++i;
    return i < text.size() && text[i] == u'>' ? i + 1 - at : 0;
}

QString replaceLineBreakTags(QStringView markup)
{
    QString out;
    out.reserve(markup.size());
    qsizetype from = 0;
    for (qsizetype at = markup.indexOf(u'<'); at >= 0; at = markup.indexOf(u'<', at + 1)) {
        if (const qsizetype length = lineBreakTagLength(markup, at)) {
            out.append(markup.sliced(from, at - from)).append(u' ');
            from = at + length;
            at = from - 1;
        }
    }
    out.append(markup.sliced(from));
    return out;
}

// Removes every "<...>" that holds at least one character.
QString removeTags(QStringView markup)
{
    QString out;
    out.reserve(markup.size());
    qsizetype from = 0;
    qsizetype at = markup.indexOf(u'<');
    while (at >= 0) {
        const qsizetype close = markup.indexOf(u'>', at + 1);
        if (close < 0)
            break; // no tag can end any more
        if (close == at + 1) { // "<>" is text
            at = markup.indexOf(u'<', at + 1);
            continue;
        }
        out.append(markup.sliced(from, at - from));
        from = close + 1;
        at = markup.indexOf(u'<', from);
    }
    out.append(markup.sliced(from));
    return out;
}

// Decodes the common named references and every numeric one, each exactly once, so
// that "&amp;lt;" stays "&lt;". A non-breaking space entity becomes a plain space.
QString decodeCharacterReferences(QStringView text)
{
    static const struct { QStringView name; char16_t value; } named[] = {
        {u"nbsp", u' '}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}, {u"amp", u'&'},
    };
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        // References are short: looking only a few characters ahead keeps a text of
        // many "&" and one far ";" linear.
        const qsizetype window = std::min<qsizetype>(12, text.size() - at - 1);
        const qsizetype offset = text.sliced(at + 1, window).indexOf(u';');
        if (offset < 0)
            continue;
        const qsizetype semicolon = at + 1 + offset;
        const QStringView body = text.sliced(at + 1, semicolon - at - 1);
        std::optional<char32_t> decoded;
        if (body.startsWith(u'#')) {
            const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            bool ok = false;
            const uint code = body.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && body.size() > (hex ? 2 : 1)) {
                const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
                decoded = valid ? char32_t(code) : char32_t(0xFFFD);
            }
        } else {
            for (const auto &entity : named) {
                if (body == entity.name)
                    decoded = entity.value;
            }
        }
        if (!decoded)
            continue;
        out.append(text.sliced(from, at - from));
        const char32_t code = *decoded;
        out.append(QStringView(QChar::fromUcs4(code)));
        from = semicolon + 1;
        at = semicolon;
    }
    out.append(text.sliced(from));
    return out;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString withoutTabsAndBreaks(QString text)
{
    for (QChar &c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// Lays out the literal cells of each row on a grid, as a spreadsheet pastes them:
// a cell spanning columns leaves empty cells to its right, one spanning rows leaves
// empty cells below it. Every empty cell added is paid from one budget per table;
// once it is spent, spans count as single cells, so the work and the memory stay
// proportional to the markup whatever spans it asks for.
class SpanLayout {
public:
    void addRow(const QList<std::tuple<QString, int, int>> &cells, TableExtractor::Table &table)
    {
        QStringList row;
        qsizetype column = 0;
        const auto fillCoveredColumns = [&]() {
            while (column < m_remaining.size() && m_remaining[column] > 0 && spend(1)) {
                --m_remaining[column];
                row.append(QString());
                ++column;
            }
        };
        for (const auto &[text, colspan, rowspan] : cells) {
            fillCoveredColumns();
            row.append(text);
            const bool spans = !m_exhausted && spend(colspan - 1);
            const int columns = spans ? colspan : 1;
            const int rows = spans ? rowspan : 1;
            for (int i = 0; i < columns; ++i) {
                if (i > 0)
                    row.append(QString());
                if (m_remaining.size() <= column)
                    m_remaining.resize(column + 1, 0);
                m_remaining[column] = rows - 1;
                if (rows > 1)
                    m_highestCovered = std::max(m_highestCovered, column);
                ++column;
            }
        }
        // Columns still covered from above to the right of the last cell.
        while (m_highestCovered >= 0 && m_remaining[m_highestCovered] == 0)
            --m_highestCovered;
        for (; column <= m_highestCovered && spend(1); ++column) {
            if (m_remaining[column] > 0)
                --m_remaining[column];
            row.append(QString());
        }
        table.append(row);
    }

private:
    bool spend(qsizetype cells)
    {
        if (cells <= m_budget) {
            m_budget -= cells;
            return true;
        }
        if (!m_exhausted) {
            qCWarning(lcTable) << "table spans exceed the cell limit; further spans are ignored";
            m_exhausted = true;
            m_remaining.fill(0);
            m_highestCovered = -1;
        }
        return false;
    }

    QList<int> m_remaining; // rows each column is still covered by a span from above
    qsizetype m_highestCovered = -1;
    qsizetype m_budget = TableExtractor::maximumSpanPadding;
    bool m_exhausted = false;
};

} // namespace

QString TableExtractor::cellText(QStringView markup)
{
    QString text = decodeCharacterReferences(removeTags(replaceLineBreakTags(markup)));
    return withoutTabsAndBreaks(text.trimmed());
}

std::optional<TableExtractor::Table> TableExtractor::htmlRows(QStringView html)
{
    const std::optional<Element> table = nextElement(html, 0, {u"table"});
    if (!table)
        return std::nullopt;
    // The table's markup runs to the first "</table>", so a nested table cuts it short.
    const QStringView markup = table->inner;

    Table result;
    SpanLayout layout;
    qsizetype from = 0;
    while (const std::optional<Element> row = nextElement(markup, from, {u"tr"})) {
        from = row->end;
        QList<std::tuple<QString, int, int>> cells;
        qsizetype cellFrom = 0;
        while (const std::optional<Element> cell = nextElement(row->inner, cellFrom, {u"th", u"td"})) {
            cellFrom = cell->end;
            cells.append({cellText(cell->inner), spanAttribute(cell->attributes, u"colspan", maximumColspan),
                spanAttribute(cell->attributes, u"rowspan", maximumRowspan)});
        }
        if (!cells.isEmpty())
            layout.addRow(cells, result);
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<TableExtractor::Table> TableExtractor::tabRows(const QString &text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text[i])) {
            const QStringView line = QStringView(text).sliced(start, i - start);
            if (!line.trimmed().isEmpty())
                lines.append(line);
            start = i + 1;
        }
    }
    if (lines.size() < 2)
        return std::nullopt;
    Table table;
    for (QStringView line : lines) {
        if (!line.contains(u'\t'))
            return std::nullopt;
        QStringList row;
        for (QStringView cell : line.split(u'\t'))
            row.append(cell.toString());
        table.append(row);
    }
    return table;
}

QString TableExtractor::tsv(const Table &table)
{
    QStringList lines;
    lines.reserve(table.size());
    for (const QStringList &row : table) {
        QStringList cells;
        cells.reserve(row.size());
        for (const QString &cell : row)
            cells.append(withoutTabsAndBreaks(cell));
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n');
}

QString TableExtractor::html(const Table &table, const TableStyle &style)
{
    const QString cellStyle = (style.borders
            ? QStringLiteral("border:%1px solid #%2;")
                  .arg(TableStyle::widthPixels(style.weight))
                  .arg(ColorHex::normalize(style.colorHex, TableStyle::colorFallback))
            : QStringLiteral("border:0;"))
        + QStringLiteral("padding:4px 8px;text-align:left;vertical-align:top");
    QString headerStyle = cellStyle;
    if (style.headerShading)
        headerStyle += QStringLiteral(";background:#") + QStringLiteral("EEF3F3").toLower();
    if (style.headerBold)
        headerStyle += QStringLiteral(";font-weight:bold");

    QString out = QStringLiteral(
        "<table style=\"border-collapse:collapse;font-family:Arial,sans-serif;font-size:12pt\">");
    for (qsizetype r = 0; r < table.size(); ++r) {
        const QString tag = r == 0 ? QStringLiteral("th") : QStringLiteral("td");
        const QString &styleText = r == 0 ? headerStyle : cellStyle;
        out += QStringLiteral("<tr>");
        for (const QString &cell : table[r]) {
            out += u'<' + tag + QStringLiteral(" style=\"") + styleText + QStringLiteral("\">");
            appendXmlEscaped(out, cell);
            out += QStringLiteral("</") + tag + u'>';
        }
        out += QStringLiteral("</tr>");
    }
    return out + QStringLiteral("</table>");
}

std::optional<TableExtractor::Table> TableExtractor::markdownRows(const QString &text)
{
    const MarkdownDocument document(text);
    for (const DocumentBlock &block : document.blocks()) {
        if (block.kind != DocumentBlock::Kind::table)
            continue;
        Table table;
        for (const TableRow &row : block.rows) {
            QStringList cells;
            for (const TableCell &cell : row) {
                QString plain;
                for (const TextRun &run : cell)
                    plain += run.text;
                cells.append(plain);
            }
            table.append(cells);
        }
        return table;
    }
    return std::nullopt;
}

std::optional<TableExtractor::Table> TableExtractor::rows(const std::optional<QString> &text,
    const std::optional<QByteArray> &html)
{
    if (text) {
        if (auto table = markdownRows(*text))
            return table;
    }
    if (html) {
        if (auto table = htmlRows(QString::fromUtf8(*html)))
            return table;
    }
    if (text)
        return tabRows(*text);
    return std::nullopt;
}
