#include "documents/DocumentParser.h"

#include "documents/MarkdownArena.h"
#include "documents/MarkdownDocument.h"
#include "documents/MarkdownLines.h"
#include "documents/WideTableRows.h"
#include "settings/Localization.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// The extensions library registers these node types at run time and exports them as
// variables; its public header does not declare them.
extern "C" {
extern cmark_node_type CMARK_NODE_TABLE;
extern cmark_node_type CMARK_NODE_TABLE_ROW;
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace {

struct Extensions {
    cmark_syntax_extension *table = nullptr;
    cmark_syntax_extension *strikethrough = nullptr;
    cmark_syntax_extension *tasklist = nullptr;
};

// Registration of the core extensions is not thread-safe; conversions run on pool threads.
const Extensions &extensions()
{
    static Extensions ext;
    static std::once_flag once;
    std::call_once(once, [] {
        cmark_gfm_core_extensions_ensure_registered();
        ext.table = cmark_find_syntax_extension("table");
        ext.strikethrough = cmark_find_syntax_extension("strikethrough");
        ext.tasklist = cmark_find_syntax_extension("tasklist");
    });
    return ext;
}

struct ParserDeleter {
    void operator()(cmark_parser *p) const { cmark_parser_free(p); }
};

qsizetype childCount(cmark_node *node)
{
    qsizetype n = 0;
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        ++n;
    return n;
}

QString fromUtf8(const char *s)
{
    return s ? QString::fromUtf8(s, qsizetype(std::strlen(s))) : QString();
}

// Only web and mail links survive; relative links, fragments and every other scheme
// (javascript:, file:, data:, ...) leave their text without a link.
std::optional<QString> safeLink(const char *destination)
{
    if (!destination)
        return std::nullopt;
    // Most links of a long text are relative (a fragment, a neighbouring file): a text
    // whose first characters cannot begin one of the three schemes is turned away
    // before the URL parser is asked.
    switch (destination[0]) {
    case 'h': case 'H': case 'm': case 'M':
        break;
    default:
        return std::nullopt;
    }
    const QString text = fromUtf8(destination);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return text;
    return std::nullopt;
}

// The plain text of an image's description, walked without recursion.
QString plainTextOf(cmark_node *root)
{
    QString out;
    cmark_node *cur = cmark_node_first_child(root);
    while (cur) {
        const cmark_node_type type = cmark_node_get_type(cur);
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE)
            out += fromUtf8(cmark_node_get_literal(cur));
        else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
            out += QLatin1Char(' ');
        if (cmark_node *child = cmark_node_first_child(cur)) {
            cur = child;
            continue;
        }
        while (cur) {
            if (cmark_node *next = cmark_node_next(cur)) {
                cur = next;
                break;
            }
            cur = cmark_node_parent(cur);
            if (cur == root)
                cur = nullptr;
        }
    }
    return out;
}

// The texts of runs, cut from shared blocks of UTF-16: each run's string holds a
// reference to its block instead of an allocation of its own. A long text has tens of
// thousands of runs, and allocating and later freeing each of them cost about as much
// as turning the tree into blocks did otherwise. A block goes with the last string that
// uses it; a string changed later detaches from it as any shared string does.
class RunTexts {
public:
    QString text(const char *utf8)
    {
        const qsizetype length = utf8 ? qsizetype(std::strlen(utf8)) : 0;
        // UTF-8 never takes fewer bytes than UTF-16 units; one more for the terminator
        // that every string's data carries.
        const qsizetype needed = m_decoder.requiredSpace(length) + 1;
        if (length == 0 || needed > blockSize / 4)
            return fromUtf8(utf8);
        if (m_room < needed) {
            m_block = QString(blockSize, Qt::Uninitialized);
            m_next = m_block.data_ptr().data(); // not data(): that would detach a shared block
            m_room = blockSize;
        }
        char16_t *const start = m_next;
        char16_t *const end = reinterpret_cast<char16_t *>(
            m_decoder.appendToBuffer(reinterpret_cast<QChar *>(start), QByteArrayView(utf8, length)));
        *end = u'\0';
        m_next = end + 1;
        m_room -= m_next - start;
        QString::DataPointer piece = m_block.data_ptr(); // shares the block
        piece.setBegin(start);
        piece.size = end - start;
        return QString(std::move(piece));
    }

private:
    static constexpr qsizetype blockSize = 16384;
    // The same conversion as QString::fromUtf8, which also drops a byte-order mark at
    // the start of each text.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
    QString m_block;
    char16_t *m_next = nullptr;
    qsizetype m_room = 0;
};

// The rows of wide tables as the parser saw them cut (see WideTableRows): the cells
// past the cut, by the line of their row, and the whole tables by their header's line.
struct WideRows {
    cmark_node *narrowTable = nullptr; // holds the cells past the cut; not part of the text
    QHash<int, const WideTableRows::Table *> tables;
    QHash<int, TableRow> rest;
};

class Walker {
public:
    explicit Walker(QStringList &warnings, const WideRows &wide = {}) : m_warnings(warnings), m_wide(wide) {}

    QList<DocumentBlock> blocks(cmark_node *node, int nesting)
    {
        QList<DocumentBlock> out;
        out.reserve(childCount(node));
        for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
            if (child != m_wide.narrowTable)
                block(child, nesting, out);
        }
        return out;
    }

    // The runs of each cell of a row.
    TableRow cells(cmark_node *row)
    {
        TableRow cells;
        cells.reserve(childCount(row));
        for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
            cells.append(inlines(cell));
        return cells;
    }

private:
    void warn(const char *text) { m_warnings.append(QString::fromUtf8(text)); }

    void block(cmark_node *node, int nesting, QList<DocumentBlock> &out)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        switch (type) {
        case CMARK_NODE_HEADING:
            out.append(DocumentBlock::heading(cmark_node_get_heading_level(node), inlines(node)));
            return;
        case CMARK_NODE_PARAGRAPH:
            out.append(DocumentBlock::paragraph(inlines(node)));
            return;
        case CMARK_NODE_CODE_BLOCK: {
            const QString info = fromUtf8(cmark_node_get_fence_info(node));
            out.append(DocumentBlock::code(fromUtf8(cmark_node_get_literal(node)),
                                           info.isEmpty() ? std::nullopt : std::optional<QString>(info)));
            return;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            if (nesting >= DocumentParser::maximumNesting)
                flatten(node, out);
            else
                out.append(DocumentBlock::quote(blocks(node, nesting + 1)));
            return;
        case CMARK_NODE_LIST:
            if (nesting >= DocumentParser::maximumNesting) {
                flatten(node, out);
            } else {
                std::optional<qint64> start;
                if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST)
                    start = cmark_node_get_list_start(node);
                out.append(DocumentBlock::list(start, entries(node, nesting + 1)));
            }
            return;
        case CMARK_NODE_THEMATIC_BREAK:
            out.append(DocumentBlock::rule());
            return;
        case CMARK_NODE_HTML_BLOCK:
            warn(MarkdownDocument::htmlWarning);
            out.append(DocumentBlock::code(fromUtf8(cmark_node_get_literal(node)), QStringLiteral("html")));
            return;
        default:
            break;
        }
        if (type == CMARK_NODE_TABLE) {
            out.append(table(node));
            return;
        }
        out.append(blocks(node, nesting));
    }

    DocumentBlock table(cmark_node *node)
    {
        // A wide table's rows were cut; each gets its further cells back and is padded
        // to the table's width, as the extension pads the rows of every table.
        const WideTableRows::Table *wide = m_wide.tables.value(cmark_node_get_start_line(node));
        QList<TableRow> rows;
        rows.reserve(childCount(node));
        for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
            if (cmark_node_get_type(row) != CMARK_NODE_TABLE_ROW)
                continue;
            TableRow cells = this->cells(row);
            if (wide) {
                cells += m_wide.rest.value(cmark_node_get_start_line(row));
                cells.resize(wide->columns);
            }
            rows.append(std::move(cells));
        }
        QByteArray align;
        if (wide) {
            align = wide->alignments;
        } else if (const uint8_t *a = cmark_gfm_extensions_get_table_alignments(node)) {
            align = QByteArray(reinterpret_cast<const char *>(a), cmark_gfm_extensions_get_table_columns(node));
        }
        QStringList alignments;
        alignments.reserve(align.size());
        for (const char a : std::as_const(align)) {
            switch (a) {
            case 'c': alignments.append(QStringLiteral("center")); break;
            case 'r': alignments.append(QStringLiteral("right")); break;
            default: alignments.append(QStringLiteral("left")); break;
            }
        }
        return DocumentBlock::table(std::move(rows), std::move(alignments));
    }

    QList<ListEntry> entries(cmark_node *list, int nesting)
    {
        QList<ListEntry> items;
        items.reserve(childCount(list));
        for (cmark_node *item = cmark_node_first_child(list); item; item = cmark_node_next(item)) {
            if (cmark_node_get_type(item) != CMARK_NODE_ITEM)
                continue;
            ListEntry entry;
            entry.blocks = blocks(item, nesting);
            entry.checked = checkbox(item);
            items.append(std::move(entry));
        }
        return items;
    }

    static std::optional<bool> checkbox(cmark_node *item)
    {
        const cmark_syntax_extension *tasklist = extensions().tasklist;
        if (tasklist && cmark_node_get_syntax_extension(item) == tasklist)
            return cmark_gfm_extensions_get_tasklist_item_checked(item);
        return std::nullopt;
    }

    // Below the nesting limit the leaf blocks of a container follow each other at the
    // container's level. The walk is iterative, so any depth is safe; list items keep
    // their markers in front of their first paragraph.
    void flatten(cmark_node *root, QList<DocumentBlock> &out)
    {
        warn(MarkdownDocument::nestingFlattenedWarning);
        struct ListState { std::optional<qint64> start; qint64 index = 0; };
        std::vector<ListState> lists;
        QString pendingMarker;
        auto enter = [&](cmark_node *node) -> bool { // true: walk into the children
            const cmark_node_type type = cmark_node_get_type(node);
            if (type == CMARK_NODE_LIST) {
                ListState state;
                if (cmark_node_get_list_type(node) == CMARK_ORDERED_LIST)
                    state.start = cmark_node_get_list_start(node);
                lists.push_back(state);
                return true;
            }
            if (type == CMARK_NODE_ITEM) {
                ListState &state = lists.empty() ? lists.emplace_back() : lists.back();
                const std::optional<bool> checked = checkbox(node);
                if (checked)
                    pendingMarker = QString(*checked ? QChar(0x2611) : QChar(0x2610));
                else if (state.start)
                    pendingMarker = QString::number(*state.start + state.index) + QLatin1Char('.');
                else
                    pendingMarker = QString(QChar(0x2022));
                ++state.index;
                return true;
            }
            if (type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_DOCUMENT)
                return true;
            QList<DocumentBlock> leaf;
            block(node, DocumentParser::maximumNesting, leaf);
            for (DocumentBlock &b : leaf) {
                if (!pendingMarker.isEmpty() && b.kind == DocumentBlock::Kind::paragraph)
                    b.runs.prepend(TextRun(pendingMarker + QLatin1Char(' ')));
                pendingMarker.clear();
                out.append(std::move(b));
            }
            return false;
        };
        auto exit = [&](cmark_node *node) {
            if (cmark_node_get_type(node) == CMARK_NODE_LIST && !lists.empty())
                lists.pop_back();
        };
        cmark_node *cur = root;
        while (cur) {
            if (enter(cur)) {
                if (cmark_node *child = cmark_node_first_child(cur)) {
                    cur = child;
                    continue;
                }
                exit(cur);
            }
            for (;;) {
                if (cur == root) {
                    cur = nullptr;
                    break;
                }
                if (cmark_node *next = cmark_node_next(cur)) {
                    cur = next;
                    break;
                }
                cur = cmark_node_parent(cur);
                exit(cur);
            }
        }
    }

    // The runs of an inline container, walked without recursion: emphasis can nest as
    // deep as the text has delimiters.
    QList<TextRun> inlines(cmark_node *root)
    {
        QList<TextRun> runs;
        runs.reserve(childCount(root)); // one run per child unless formatting nests
        // Kept between calls: a long text has tens of thousands of inline containers.
        std::vector<TextRun> &styles = m_styles;
        styles.assign(1, TextRun());
        auto emit = [&](QString text) {
            TextRun run = styles.back();
            run.text = std::move(text);
            return run;
        };
        // Handles entering a node; returns whether it pushed a style (and so has an exit).
        auto enter = [&](cmark_node *node) -> bool {
            const cmark_node_type type = cmark_node_get_type(node);
            switch (type) {
            case CMARK_NODE_TEXT:
                runs.append(emit(m_texts.text(cmark_node_get_literal(node))));
                return false;
            case CMARK_NODE_CODE: {
                TextRun run = emit(m_texts.text(cmark_node_get_literal(node)));
                run.code = true;
                runs.append(std::move(run));
                return false;
            }
            case CMARK_NODE_SOFTBREAK:
                runs.append(emit(QStringLiteral(" ")));
                return false;
            case CMARK_NODE_LINEBREAK:
                runs.append(emit(QStringLiteral("\n")));
                return false;
            case CMARK_NODE_HTML_INLINE:
                warn(MarkdownDocument::htmlWarning);
                runs.append(emit(fromUtf8(cmark_node_get_literal(node))));
                return false;
            case CMARK_NODE_IMAGE: {
                warn(MarkdownDocument::imageWarning);
                QString alt = plainTextOf(node);
                if (alt.isEmpty())
                    alt = Localization::text(QT_TRANSLATE_NOOP("Vastel", "图片"));
                TextRun run = emit(Localization::format(QT_TRANSLATE_NOOP("Vastel", "[图片：%@]"), alt));
                run.link = safeLink(cmark_node_get_url(node));
                runs.append(std::move(run));
                return false;
            }
            case CMARK_NODE_STRONG:
                styles.push_back(styles.back());
                styles.back().bold = true;
                return true;
            case CMARK_NODE_EMPH:
                styles.push_back(styles.back());
                styles.back().italic = true;
                return true;
            case CMARK_NODE_LINK:
                styles.push_back(styles.back());
                styles.back().link = safeLink(cmark_node_get_url(node));
                return true;
            default:
                styles.push_back(styles.back());
                if (type == CMARK_NODE_STRIKETHROUGH)
                    styles.back().strike = true;
                return true;
            }
        };
        cmark_node *cur = cmark_node_first_child(root);
        while (cur) {
            if (enter(cur)) {
                if (cmark_node *child = cmark_node_first_child(cur)) {
                    cur = child;
                    continue;
                }
                styles.pop_back();
            }
            while (cur) {
                if (cmark_node *next = cmark_node_next(cur)) {
                    cur = next;
                    break;
                }
                cur = cmark_node_parent(cur);
                if (cur == root) {
                    cur = nullptr;
                    break;
                }
                styles.pop_back();
            }
        }
        return runs;
    }

    QStringList &m_warnings;
    const WideRows &m_wide;
    std::vector<TextRun> m_styles;
    RunTexts m_texts;
};

} // namespace

namespace {

// A parsed document and the arena its nodes live in; the tree goes with the arena.
struct ParsedMarkdown {
    std::unique_ptr<MarkdownArena> arena = std::make_unique<MarkdownArena>();
    cmark_node *document = nullptr;
};

ParsedMarkdown parseCommonMark(const QByteArray &utf8)
{
    const Extensions &ext = extensions();
    ParsedMarkdown parsed;
    const MarkdownArena::Current current(*parsed.arena);
    std::unique_ptr<cmark_parser, ParserDeleter> parser(
        cmark_parser_new_with_mem(CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS, MarkdownArena::allocator()));
    for (cmark_syntax_extension *e : {ext.table, ext.strikethrough, ext.tasklist}) {
        if (e)
            cmark_parser_attach_syntax_extension(parser.get(), e);
    }
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    // Finishing parses the inlines, and for that the library adds the extensions'
    // special characters ("~", "|") to a table shared by the whole process and takes
    // them out again afterwards. Two documents finishing at once would see each
    // other's changes (strikethrough going missing at random), so one at a time.
    static std::mutex finishing;
    const std::lock_guard<std::mutex> lock(finishing);
    parsed.document = cmark_parser_finish(parser.get());
    parser.reset(); // while the arena is current: the parser's own buffers are in it
    return parsed;
}

// Every line of the document that belongs to a table (header, delimiter and body
// rows), with whether it is a table's header. Walked without recursion through the
// containers only.
void collectTableLines(cmark_node *root, QHash<int, bool> &lines)
{
    cmark_node *cur = root;
    while (cur) {
        const cmark_node_type type = cmark_node_get_type(cur);
        if (type == CMARK_NODE_TABLE) {
            const int header = cmark_node_get_start_line(cur);
            lines.insert(header + 1, false);
            for (cmark_node *row = cmark_node_first_child(cur); row; row = cmark_node_next(row))
                lines.insert(cmark_node_get_start_line(row), cmark_node_get_start_line(row) == header);
        }
        const bool container = type == CMARK_NODE_DOCUMENT || type == CMARK_NODE_BLOCK_QUOTE
            || type == CMARK_NODE_LIST || type == CMARK_NODE_ITEM;
        if (cmark_node *child = container ? cmark_node_first_child(cur) : nullptr) {
            cur = child;
            continue;
        }
        while (cur != root && !cmark_node_next(cur))
            cur = cmark_node_parent(cur);
        cur = cur == root ? nullptr : cmark_node_next(cur);
    }
}

// Checks that every cut line is a row of a table as the cut assumed (a wide table's
// header where a wide header was cut), then takes the cells past the cut from the
// narrow table in front. False when the parser saw the text otherwise.
bool joinWideRows(cmark_node *document, const WideTableRows &wide, QStringList &warnings, WideRows &out)
{
    QHash<int, bool> tableLines;
    collectTableLines(document, tableLines);
    QSet<int> wideHeaders;
    for (const WideTableRows::Table &table : wide.tables())
        wideHeaders.insert(table.headerLine);
    for (const int line : wide.cutLines()) {
        const auto found = tableLines.constFind(line);
        if (found == tableLines.cend() || *found != wideHeaders.contains(line))
            return false;
    }
    for (const WideTableRows::Table &table : wide.tables())
        out.tables.insert(table.headerLine, &table);
    if (wide.restTableRows() == 0)
        return true;

    cmark_node *narrow = cmark_node_first_child(document);
    if (!narrow || cmark_node_get_type(narrow) != CMARK_NODE_TABLE || cmark_node_get_start_line(narrow) != 1
        || childCount(narrow) != wide.restTableRows())
        return false;
    Walker walker(warnings);
    cmark_node *row = cmark_node_first_child(narrow); // its header, made up
    for (const WideTableRows::RestRow &rest : wide.restRows()) {
        TableRow cells;
        cells.reserve(rest.cells);
        while (cells.size() < rest.cells && (row = cmark_node_next(row))) {
            TableRow part = walker.cells(row);
            part.resize(qMin(part.size(), rest.cells - cells.size()));
            cells += part;
        }
        out.rest.insert(rest.line, std::move(cells));
    }
    out.narrowTable = narrow;
    return true;
}

} // namespace

QList<DocumentBlock> DocumentParser::parse(const QString &normalizedText)
{
    return parse(normalizedText.toUtf8());
}

QList<DocumentBlock> DocumentParser::parse(QByteArray utf8)
{
    if (limitTableCells(utf8, maximumTableCells))
        m_warnings.append(QString::fromUtf8(MarkdownDocument::tableTruncatedWarning));
    if (limitLineNesting(utf8, maximumMarkersPerLine))
        m_warnings.append(QString::fromUtf8(MarkdownDocument::nestingFlattenedWarning));
    if (limitImageOpeners(utf8, maximumImageLinkWork))
        m_warnings.append(QString::fromUtf8(MarkdownDocument::imageMarkersKeptWarning));

    // Wide tables are parsed cut and joined again here; should the parser have seen
    // the lines otherwise than they were judged, the text is parsed as it stands.
    const WideTableRows wide(utf8);
    ParsedMarkdown parsed = parseCommonMark(wide.isEmpty() ? utf8 : wide.parsedText());
    WideRows wideRows;
    m_cutLines = wide.cutLines().size();
    bool joined = true;
    if (!wide.isEmpty() && parsed.document) {
        const MarkdownArena::Current reading(*parsed.arena);
        joined = joinWideRows(parsed.document, wide, m_warnings, wideRows);
    }
    if (!joined) {
        wideRows = WideRows();
        m_cutLines = 0;
        parsed = parseCommonMark(utf8);
    }
    if (!parsed.document)
        return {};
    const MarkdownArena::Current reading(*parsed.arena);
    Walker walker(m_warnings, wideRows);
    return walker.blocks(parsed.document, 0);
}

namespace {

// Copies `utf8` with `insert` placed before each of the given offsets (ascending).
void insertBefore(QByteArray &utf8, const std::vector<qsizetype> &offsets, const char *insert)
{
    const qsizetype insertLength = qsizetype(std::strlen(insert));
    QByteArray out;
    out.reserve(utf8.size() + qsizetype(offsets.size()) * insertLength);
    qsizetype from = 0;
    for (qsizetype at : offsets) {
        out.append(utf8.constData() + from, at - from);
        out.append(insert, insertLength);
        from = at;
    }
    out.append(utf8.constData() + from, utf8.size() - from);
    utf8 = std::move(out);
}

} // namespace

bool DocumentParser::limitLineNesting(QByteArray &utf8, int maximumMarkers)
{
    std::vector<qsizetype> escapes;
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    for (const char *line = begin; line < end;) {
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        int markers = 0;
        const char *p = line;
        for (;;) {
            while (p < lineEnd && (*p == ' ' || *p == '\t'))
                ++p;
            if (p >= lineEnd)
                break;
            const char *marker = nullptr; // the character a backslash would escape
            const char *after = nullptr;
            if (*p == '>') {
                marker = p;
                after = p + 1;
            } else if ((*p == '-' || *p == '+' || *p == '*') && (p + 1 == lineEnd || p[1] == ' ' || p[1] == '\t')) {
                marker = p;
                after = p + 1;
            } else {
                const char *q = p;
                while (q < lineEnd && q - p < 9 && *q >= '0' && *q <= '9')
                    ++q;
                if (q > p && q < lineEnd && (*q == '.' || *q == ')') && (q + 1 == lineEnd || q[1] == ' ' || q[1] == '\t')) {
                    marker = q;
                    after = q + 1;
                }
            }
            if (!marker)
                break;
            if (++markers > maximumMarkers) {
                escapes.push_back(marker - begin);
                break;
            }
            p = after;
        }
        line = lineEnd + 1;
    }
    if (escapes.empty())
        return false;
    insertBefore(utf8, escapes, "\\");
    return true;
}

bool DocumentParser::limitImageOpeners(QByteArray &utf8, qint64 maximumWork)
{
    std::vector<qsizetype> escapes;
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    // No stretch holds more openers or closers than the whole text: when the whole
    // text stays within the work, every stretch does. Exclamation marks are rare, so
    // the openers are counted first and the closers only where there are any.
    qint64 allOpeners = 0;
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '!', size_t(end - p)))); ++p)
        allOpeners += p + 1 < end && p[1] == '[';
    if (allOpeners == 0 || allOpeners * qint64(std::count(begin, end, ']')) <= maximumWork)
        return false;
    // Stretches between blank lines bound every paragraph, heading and table cell.
    const char *stretch = begin;
    qint64 openers = 0;
    qint64 closers = 0;
    auto finishStretch = [&](const char *stretchEnd) {
        if (openers * closers > maximumWork) {
            for (const char *p = stretch; p + 1 < stretchEnd; ++p) {
                if (p[0] == '!' && p[1] == '[')
                    escapes.push_back(p + 1 - begin);
            }
        }
        openers = closers = 0;
    };
    for (const char *line = begin; line < end;) {
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        if (MarkdownLines::isBlank(line, lineEnd)) {
            finishStretch(line);
            stretch = lineEnd;
        } else if (lineEnd > line) {
            // Without a branch per byte, so that the compiler counts in vector code.
            const qsizetype length = lineEnd - line;
            qint64 lineClosers = 0;
            qint64 lineOpeners = 0;
            for (qsizetype i = 0; i + 1 < length; ++i) {
                lineClosers += line[i] == ']';
                lineOpeners += (line[i] == '!') & (line[i + 1] == '[');
            }
            closers += lineClosers + (line[length - 1] == ']');
            openers += lineOpeners;
        }
        line = lineEnd + 1;
    }
    finishStretch(end);
    if (escapes.empty())
        return false;
    insertBefore(utf8, escapes, "\\");
    return true;
}

bool DocumentParser::limitTableCells(QByteArray &utf8, qsizetype budget)
{
    // A table's rows are padded to the header's width, so a wide header over many short
    // lines would make width × lines cells. Counting happens on the raw lines with a
    // generous idea of what a table is; where the budget runs out a blank line ends the
    // table (or keeps it from starting), and the remaining lines stay paragraph text.
    std::vector<qsizetype> breaks; // offsets of lines that get a blank line before them
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    qsizetype remaining = budget;
    qsizetype columns = 0; // width of the open table, 0 when none is open
    bool previousBlank = true;
    for (const char *line = begin; line < end;) {
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        const bool blank = MarkdownLines::isBlank(line, lineEnd);
        if (blank) {
            columns = 0;
        } else if (columns > 0) {
            if (remaining >= columns) {
                remaining -= columns;
            } else {
                breaks.push_back(line - begin);
                columns = 0;
            }
        } else if (!previousBlank) {
            const qsizetype width = MarkdownLines::delimiterColumns(MarkdownLines::skipContainerMarks(line, lineEnd), lineEnd);
            if (width > 0) {
                if (remaining >= width) {
                    remaining -= width; // the header row
                    columns = width;
                } else {
                    breaks.push_back(line - begin);
                }
            }
        }
        // A line cut off from its table may itself be the header of a new one, so only
        // a blank line keeps the next line from opening a table.
        previousBlank = blank;
        line = lineEnd + 1;
    }
    if (breaks.empty())
        return false;
    insertBefore(utf8, breaks, "\n");
    return true;
}
