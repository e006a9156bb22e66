#include "documents/HTMLRenderer.h"

#include "documents/BlockFlattener.h"
#include "documents/ColumnWidths.h"
#include "documents/HTMLSanitizer.h"
#include "documents/MarkdownDocument.h"
#include "documents/XmlEscape.h"
#include "styles/ColorHex.h"
#include "styles/DocumentStyle.h"
#include "text/LineBreaks.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The title's template rule ("h1:first-child", "header + h1") outweighs a bare "h1", so
// the dark block names it too; otherwise a dark title colour stays on a dark page.
const QLatin1String darkRules(
    "@media(prefers-color-scheme:dark){body{color:#e7edf0}h1,h2,h3,h4,h5,h6,h1:first-child,header + h1{color:#d4e7e8}pre,code,th{background:#263237}"
    "pre,th,td{border-color:#48585e}blockquote{color:#bdccd0}a{color:#82cbd4}}");

const QLatin1String baseRules(
    "pt;line-height:1.6;color:#20262e;margin:0;overflow-wrap:break-word}\n"
    "p{margin:0 0 10pt}h1,h2,h3,h4,h5,h6{line-height:1.3;margin:18pt 0 8pt;color:#24394b}\n"
    "h1{font-size:24pt}h2{font-size:19pt}h3{font-size:15pt}h4,h5,h6{font-size:12pt}\n"
    "ul,ol{padding-left:26pt;margin:0 0 10pt}li>p{margin-bottom:4pt}"
    // A task item's box stands before its first paragraph, a block of its own: the
    // paragraph runs on from the box, on its line.
    "li[style=\"list-style-type:none\"]>p:first-child{display:inline}"
    // Lists and quotes nested past eight levels stand in no further: 32 levels of lists
    // left the text a column of no width, and a PDF of it 1,724 pages without a word.
    "li li li li li li li li ul,li li li li li li li li ol{padding-left:0}"
    "blockquote blockquote blockquote blockquote blockquote blockquote blockquote blockquote blockquote"
    "{padding-left:0;border-left:0;margin-left:0}\n"
    "blockquote{border-left:3pt solid #95aaa9;padding-left:12pt;margin:10pt 0;color:#536266}\n"
    "pre{white-space:pre-wrap;background:#f2f4f5;padding:12pt;border:1px solid #e0e5e8;border-radius:6pt}\n"
    "code{font-family:Menlo,Consolas,monospace;font-size:10pt;background:#f2f4f5}pre code{background:transparent}\n"
    "table{border-collapse:collapse;width:100%;margin:12pt 0}thead{display:table-header-group}"
    "tr{break-inside:avoid}th,td{border:1px solid "
    "#cad3d8;padding:7pt 9pt;vertical-align:top}th{background:#eef3f3;font-weight:bold}\n"
    "a{color:#247b8a;text-decoration:underline}hr{border:0;border-top:1px solid #cad3d8;margin:18pt 0}");

QLatin1String alignment(TemplateAlignment value)
{
    switch (value) {
    case TemplateAlignment::center: return QLatin1String("center");
    case TemplateAlignment::right: return QLatin1String("right");
    case TemplateAlignment::justified: return QLatin1String("justify");
    case TemplateAlignment::left: break;
    }
    return QLatin1String("left");
}

// Column alignments of the model; anything else a hand-built document holds is "left".
QLatin1String cellAlignment(const QStringList &alignments, qsizetype column)
{
    if (column < alignments.size()) {
        const QString &a = alignments[column];
        if (a == QLatin1String("center"))
            return QLatin1String("center");
        if (a == QLatin1String("right"))
            return QLatin1String("right");
    }
    return QLatin1String("left");
}

// Characters of a word past which its cell may break it anywhere. The table lays its
// columns out by their texts and breaks a cell's text only between words, so that an
// amount, a date or a name is never cut; a word this long (a link, a hash) is wider
// than a column can be beside others and would push the table off the page.
constexpr qsizetype longWord = 24;
// A cell text of up to this many characters ("负责人") is not broken between them.
constexpr qsizetype shortText = 4;
// The least size a wide table's text is printed at, in points.
constexpr double minimumTableText = 7;
// The least share of the body's size at which a table keeps portrait pages; a table
// that needs to be smaller turns the pages landscape.
constexpr double portraitScale = 0.85;
// A4 and the centimetre, in points, and the least room left for text across.
constexpr double pageWidth = 595;
constexpr double pageHeight = 842;
constexpr double pointsPerCentimetre = 72.0 / 2.54;
constexpr double minimumTextWidth = 72;
// What the estimate of a text's width may miss by (hinting, a fallback font's digits):
// a printed table wider than its page is cut at the page's edge.
constexpr double estimateSlack = 1.08;

// How many ems a text takes across, reckoned generously for the fonts a browser falls
// back to here (DejaVu Sans, whose digits are 0.64 em; Noto CJK for Chinese).
double ems(QStringView text)
{
    double width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.isLowSurrogate())
            continue;
        if (c.isHighSurrogate() || u >= 0x1100)
            width += 1.0;
        else if (u == u',' || u == u'.' || u == u' ' || u == u':' || u == u';')
            width += 0.34;
        else if (c.isUpper())
            width += 0.75;
        else
            width += 0.66;
    }
    return width;
}

// What a cell's text needs across, in ems: its widest word (a short text, a number,
// a date or an id being one word) and its whole text on one line, and whether a word of
// it is long enough to be broken anywhere.
struct CellWords {
    double widest = 0;
    double natural = 0;
    bool long_ = false;
    // A short text, kept on one line: a browser breaks "序号" between its characters
    // when a long note beside it asks for the room.
    bool short_ = false;
};

QString cellText(const QList<TextRun> &cell)
{
    QString text;
    for (const TextRun &run : cell)
        text += run.text;
    return text;
}

CellWords cellWords(const QList<TextRun> &cell)
{
    const QString text = cellText(cell);
    CellWords words;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n')))
        words.natural = std::max(words.natural, ems(line.trimmed()));
    if (text.trimmed().size() <= shortText) {
        words.widest = ems(text.trimmed());
        words.short_ = !text.trimmed().isEmpty();
        return words;
    }
    qsizetype from = 0;
    for (const qsizetype to : LineBreaks::positionsKeepingNumbers(text)) {
        qsizetype end = to;
        while (end > from && text.at(end - 1).isSpace())
            --end;
        words.long_ = words.long_ || end - from > longWord;
        if (end - from <= longWord)
            words.widest = std::max(words.widest, ems(QStringView(text).mid(from, end - from)));
        from = to;
    }
    return words;
}

QLatin1String weight(bool bold)
{
    return bold ? QLatin1String("700") : QLatin1String("400");
}

class Builder {
public:
    explicit Builder(QString &out) : out(out) {}

    // Inside a CSS string: entities keep the quote and tag characters out, and the
    // two characters that could still end the string early (a backslash escaping the
    // closing quote, a line break) are made harmless.
    void cssString(const QString &text)
    {
        const qsizetype from = out.size();
        appendXmlEscaped(out, text);
        for (qsizetype i = from; i < out.size(); ++i) {
            const QChar c = out[i];
            if (c == QLatin1Char('\\')) {
                out.insert(i, QLatin1Char('\\'));
                ++i;
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                out[i] = QLatin1Char(' ');
            }
        }
    }

    void textRule(const QLatin1String &selector, const TemplateTextStyle &s, const QString &bodyWestern)
    {
        out += selector;
        out += QLatin1String("{font-family:'");
        cssString(s.westernFont.isEmpty() ? bodyWestern : s.westernFont);
        out += QLatin1String("','");
        cssString(s.chineseFont);
        out += QLatin1String("',sans-serif;font-size:");
        out += QString::number(s.size);
        out += QLatin1String("pt;color:");
        out += HTMLRenderer::color(s.colorHex, QStringLiteral("#24394B"));
        out += QLatin1String(";font-weight:");
        out += weight(s.bold);
        out += QLatin1String(";text-align:");
        out += alignment(s.alignment);
        out += QLatin1String(";margin:");
        out += HTMLRenderer::number(s.beforeSpacing);
        out += QLatin1String("pt 0 ");
        out += HTMLRenderer::number(s.afterSpacing);
        out += QLatin1String("pt}");
    }

    void styleSheet(const DocumentStyle &style, bool preview)
    {
        const ExportTemplateStyle &t = style.templateStyle;
        const QString bodyWestern = t.body.westernFont.isEmpty() ? style.font : t.body.westernFont;

        out += QLatin1String("body{font-family:'");
        cssString(style.font);
        out += QLatin1String("','PingFang SC',sans-serif;font-size:");
        out += QString::number(style.fontSize);
        out += baseRules;

        out += QLatin1String("body{font-family:'");
        cssString(bodyWestern);
        out += QLatin1String("','");
        cssString(t.body.chineseFont);
        out += QLatin1String("',sans-serif;font-size:");
        out += QString::number(t.body.size);
        out += QLatin1String("pt;color:");
        out += HTMLRenderer::color(t.body.colorHex, QStringLiteral("#20262e"));
        out += QLatin1String(";margin:");
        if (preview) {
            // A preview pane is no sheet of paper: the template's page margins (6.4 cm
            // across) left a 573-pixel pane a 270-pixel column. The preview view keeps a
            // small padding of its own.
            out += QLatin1String("0");
        } else {
            // A browser window is no sheet either: the sides keep the template's margins
            // only while they leave the window most of its width (3.18 cm of a 1280-pixel
            // window each side left a wide table to scroll). A print has margins of its
            // own, the page's (PDFExporter).
            const double sides[] = {t.margins.top, t.margins.right, t.margins.bottom, t.margins.left};
            for (int side = 0; side < 4; ++side) {
                if (side % 2)
                    out += QLatin1String("min(");
                out += HTMLRenderer::number(sides[side]);
                out += side % 2 ? QLatin1String("cm,4vw) ") : QLatin1String("cm ");
            }
            out.chop(1);
        }
        out += QLatin1String(";background:");
        background(t.background);
        out += QLatin1String("}p{line-height:");
        out += HTMLRenderer::number(t.body.lineSpacing);
        out += QLatin1String(";text-align:");
        out += alignment(t.body.alignment);
        out += QLatin1String(";font-weight:");
        out += weight(t.body.bold);
        out += QLatin1String(";text-indent:");
        out += HTMLRenderer::number(t.body.firstLineIndent);
        out += QLatin1String("em;margin-top:");
        out += HTMLRenderer::number(t.body.beforeSpacing);
        out += QLatin1String("pt;margin-bottom:");
        out += HTMLRenderer::number(t.body.afterSpacing);
        out += QLatin1String("pt}th,td{padding:");
        out += HTMLRenderer::number(t.table.cellPadding);
        out += QLatin1String("pt;text-align:");
        out += alignment(t.table.textAlignment);
        out += QLatin1String(";border:");
        if (t.table.kind == TemplateTableStyle::Kind::minimal) {
            out += QLatin1String("0");
        } else {
            out += QLatin1String("1px solid ");
            // The table style's colour is checked here too, like every template colour.
            out += HTMLRenderer::color(style.table.colorHex, QLatin1String("#") + TableStyle::colorFallback);
        }
        out += QLatin1String("}");

        textRule(QLatin1String("h1:first-child,header + h1"), t.title, bodyWestern);
        for (qsizetype i = 0; i < t.headings.size(); ++i) {
            const QByteArray selector = "h" + QByteArray::number(i + 1);
            textRule(QLatin1String(selector), t.headings[i], bodyWestern);
        }
    }

    void background(const PageBackground &b)
    {
        switch (b.kind) {
        case PageBackground::Kind::none:
            out += QLatin1String("transparent");
            return;
        case PageBackground::Kind::solid:
            out += HTMLRenderer::color(b.colorHex, QStringLiteral("#FFFFFF"));
            return;
        case PageBackground::Kind::image:
            if (!b.imageData) {
                out += QLatin1String("transparent");
                return;
            }
            out += QLatin1String("#FFFFFF url(data:image/png;base64,");
            out += QLatin1String(b.imageData->toBase64());
            out += QLatin1String(") center/cover fixed");
            return;
        }
    }

    void runs(const QList<TextRun> &runs, bool inCell = false)
    {
        for (const TextRun &run : runs) {
            if (run.link) {
                out += QLatin1String("<a href=\"");
                appendXmlEscaped(out, *run.link);
                out += QLatin1String("\">");
            }
            if (run.strike)
                out += QLatin1String("<span style=\"text-decoration:line-through\">");
            if (run.italic)
                out += QLatin1String("<em>");
            if (run.bold)
                out += QLatin1String("<strong>");
            if (run.code)
                out += QLatin1String("<code>");
            text(run.text, inCell);
            if (run.code)
                out += QLatin1String("</code>");
            if (run.bold)
                out += QLatin1String("</strong>");
            if (run.italic)
                out += QLatin1String("</em>");
            if (run.strike)
                out += QLatin1String("</span>");
            if (run.link)
                out += QLatin1String("</a>");
        }
    }

    void block(const DocumentBlock &b)
    {
        switch (b.kind) {
        case DocumentBlock::Kind::paragraph:
            out += QLatin1String("<p>");
            runs(b.runs);
            out += QLatin1String("</p>");
            return;
        case DocumentBlock::Kind::heading: {
            const QString n = QString::number(std::clamp(b.level, 1, 6));
            out += QLatin1String("<h");
            out += n;
            out += QLatin1Char('>');
            runs(b.runs);
            out += QLatin1String("</h");
            out += n;
            out += QLatin1Char('>');
            return;
        }
        case DocumentBlock::Kind::quote:
            out += QLatin1String("<blockquote>");
            for (const DocumentBlock &inner : b.blocks)
                block(inner);
            out += QLatin1String("</blockquote>");
            return;
        case DocumentBlock::Kind::list:
            if (b.start) {
                out += QLatin1String("<ol start=\"");
                out += QString::number(*b.start);
                out += QLatin1String("\">");
            } else {
                out += QLatin1String("<ul>");
            }
            for (const ListEntry &entry : b.items) {
                if (entry.checked) {
                    out += QLatin1String("<li style=\"list-style-type:none\">");
                    out += QChar(*entry.checked ? 0x2611 : 0x2610);
                    out += QLatin1Char(' ');
                } else {
                    out += QLatin1String("<li>");
                }
                for (const DocumentBlock &inner : entry.blocks)
                    block(inner);
                out += QLatin1String("</li>");
            }
            out += b.start ? QLatin1String("</ol>") : QLatin1String("</ul>");
            return;
        case DocumentBlock::Kind::code:
            out += QLatin1String("<pre><code>");
            appendXmlEscaped(out, b.text);
            out += QLatin1String("</code></pre>");
            return;
        case DocumentBlock::Kind::table:
            table(b);
            return;
        case DocumentBlock::Kind::rule:
            out += QLatin1String("<hr>");
            return;
        }
    }

    // Print: the page's room for text across, the body's size and a cell's padding, in
    // points. In a browser window a table is as large as the body's text and scrolls
    // sideways when it is wider than the window.
    bool print = false;
    double room = pageWidth;
    double textSize = 12;
    double cellPadding = 8;
    // Tables printed as bands of columns, for want of room.
    int splitTables = 0;

    // The cells' measures of a table, in ems, and its columns' needs at the body's size.
    struct Measured {
        QList<QList<CellWords>> words;
        QList<ColumnWidths::Need> needs;
    };

    Measured measure(const DocumentBlock &b) const
    {
        Measured m;
        m.words.resize(b.rows.size());
        for (qsizetype r = 0; r < b.rows.size(); ++r) {
            for (qsizetype c = 0; c < b.rows[r].size(); ++c) {
                CellWords cell = cellWords(b.rows[r][c]);
                if (m.needs.size() <= c)
                    m.needs.resize(c + 1);
                const double bold = r == 0 ? 1.1 : 1.0;
                ColumnWidths::Need &need = m.needs[c];
                need.word = std::max(need.word, cell.widest * bold * textSize * estimateSlack);
                need.natural = std::max(need.natural, cell.natural * bold * textSize * estimateSlack);
                m.words[r].append(cell);
            }
        }
        return m;
    }

    // A column's padding on both sides and its rule.
    double inset() const { return 2 * cellPadding + 1; }

    // The scale a table is printed at in `width`, nothing when it must be cut into bands.
    std::optional<double> printScale(const DocumentBlock &b, double width) const
    {
        const double floor = std::min(1.0, minimumTableText / textSize);
        return ColumnWidths::fittingScale(measure(b).needs, width, inset(), floor);
    }

    void table(const DocumentBlock &b)
    {
        const Measured m = measure(b);
        if (!print) {
            // Wider than the window, it scrolls rather than breaking its words.
            out += QLatin1String("<div style=\"overflow-x:auto\">");
            tableBand(b, m, {}, 1, {});
            out += QLatin1String("</div>");
            return;
        }
        // Columns as wide as their widest words would pass the page (ten columns of
        // amounts): the table's text and padding are set smaller, down to a legible
        // floor, and a table still too wide is printed as bands of its columns, each
        // beginning with the first, rather than break a number or run off the page.
        const double floor = std::min(1.0, minimumTableText / textSize);
        if (const std::optional<double> scale = ColumnWidths::drawingScale(m.needs, room, inset(), floor)) {
            tableBand(b, m, {}, *scale, ColumnWidths::share(m.needs, room / *scale, inset()));
            return;
        }
        QList<ColumnWidths::Need> small = m.needs;
        for (ColumnWidths::Need &need : small) {
            need.word *= floor;
            need.natural *= floor;
        }
        const QList<QList<int>> bands = ColumnWidths::bands(small, room, inset() * floor);
        splitTables += bands.size() > 1 ? 1 : 0;
        for (const QList<int> &band : bands) {
            QList<ColumnWidths::Need> needs;
            for (const int c : band)
                needs.append(m.needs[c]);
            tableBand(b, m, band, floor, ColumnWidths::share(needs, room / floor, inset()));
        }
    }

    // The table, or the columns `band` of it (all when empty), at `scale` of the body's
    // size, its columns `widths` wide (in points at the body's size; the browser's own
    // lay-out when empty).
    void tableBand(const DocumentBlock &b, const Measured &m, const QList<int> &band, double scale,
                   const QList<double> &widths)
    {
        // The header row in a head of its own: a printed table repeats it on every page.
        if (scale < 1) {
            out += QLatin1String("<table style=\"font-size:");
            out += HTMLRenderer::number(std::floor(scale * 1000) / 10);
            out += QLatin1String("%\">");
        } else {
            out += QLatin1String("<table>");
        }
        if (!widths.isEmpty()) {
            double total = 0;
            for (const double w : widths)
                total += w;
            out += QLatin1String("<colgroup>");
            for (const double w : widths) {
                out += QLatin1String("<col style=\"width:");
                out += HTMLRenderer::number(std::floor(w / total * 1000) / 10);
                out += QLatin1String("%\">");
            }
            out += QLatin1String("</colgroup>");
        }
        const double padding = cellPadding * scale;
        for (qsizetype r = 0; r < b.rows.size(); ++r) {
            const QLatin1String tag = r == 0 ? QLatin1String("th") : QLatin1String("td");
            if (r == 0)
                out += QLatin1String("<thead>");
            else if (r == 1)
                out += QLatin1String("<tbody>");
            out += QLatin1String("<tr>");
            const TableRow &row = b.rows[r];
            const qsizetype count = band.isEmpty() ? row.size() : band.size();
            for (qsizetype i = 0; i < count; ++i) {
                const qsizetype c = band.isEmpty() ? i : band[i];
                if (c >= row.size())
                    break;
                out += QLatin1Char('<');
                out += tag;
                out += QLatin1String(" style=\"text-align:");
                out += cellAlignment(b.alignments, c);
                if (m.words[r][c].long_)
                    out += QLatin1String(";overflow-wrap:anywhere");
                else if (m.words[r][c].short_)
                    out += QLatin1String(";white-space:nowrap");
                if (scale < 1) {
                    out += QLatin1String(";padding:");
                    out += HTMLRenderer::number(std::floor(padding * 10) / 10);
                    out += QLatin1String("pt");
                }
                out += QLatin1String("\">");
                runs(row[c], true);
                out += QLatin1String("</");
                out += tag;
                out += QLatin1Char('>');
            }
            out += QLatin1String("</tr>");
            if (r == 0)
                out += QLatin1String("</thead>");
        }
        if (b.rows.size() > 1)
            out += QLatin1String("</tbody>");
        out += QLatin1String("</table>");
    }

    // A run's text; in a table cell a date, a phone number or an id is held on one
    // line: a browser breaks it after its hyphens and slashes. An amount ("1,234.56")
    // it keeps whole by itself.
    void text(const QString &text, bool inCell)
    {
        const QList<LineBreaks::Range> tokens = inCell ? LineBreaks::numberTokens(text) : QList<LineBreaks::Range>();
        qsizetype from = 0;
        for (const LineBreaks::Range &token : tokens) {
            const QStringView word = QStringView(text).mid(token.from, token.length);
            // A sign in front and a per cent behind keep to their number.
            const QStringView inside = word.mid(word.front() == u'-' || word.front() == u'+' ? 1 : 0);
            if (std::all_of(inside.begin(), inside.end(),
                            [](QChar c) { return c.isLetterOrNumber() || c == u',' || c == u'.' || c == u'%'; }))
                continue;
            appendXmlEscaped(out, QStringView(text).mid(from, token.from - from), QLatin1String("<br>"));
            out += QLatin1String("<span style=\"white-space:nowrap\">");
            appendXmlEscaped(out, word);
            out += QLatin1String("</span>");
            from = token.from + token.length;
        }
        appendXmlEscaped(out, QStringView(text).mid(from), QLatin1String("<br>"));
    }

    QString &out;
};

} // namespace

QString HTMLRenderer::color(const QString &text, const QString &fallback)
{
    const QString digits = ColorHex::normalize(text, QString());
    return digits.isEmpty() ? fallback : QLatin1Char('#') + digits;
}

QString HTMLRenderer::number(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0"); // CSS has no form for it; a zero keeps the rule valid
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

namespace {
// The room between the template's left and right margins on a page this wide.
double textRoom(const DocumentStyle &style, double width)
{
    const ExportTemplateStyle &t = style.templateStyle;
    const double margins = (t.margins.left + t.margins.right) * pointsPerCentimetre;
    return std::isfinite(margins) ? std::max(minimumTextWidth, width - std::max(0.0, margins)) : width;
}

void setUp(Builder &b, const DocumentStyle &style)
{
    const ExportTemplateStyle &t = style.templateStyle;
    b.textSize = t.body.size > 0 ? double(t.body.size) : 12;
    b.cellPadding = std::isfinite(t.table.cellPadding) ? std::max(0.0, t.table.cellPadding) : 8;
}

QString page(const MarkdownDocument &document, const DocumentStyle &style, bool preview, Builder &b)
{
    QString &out = b.out;
    out.reserve(4096 + document.source().size() * 2);
    out += QLatin1String("<!doctype html><html><head><meta charset=\"utf-8\">");
    // Nothing of ours runs or loads; the policy holds should a renderer ever let through
    // what it should not.
    out += HTMLSanitizer::policyMeta();
    out += QLatin1String("<meta name=\"viewport\" content=\"width=device-width\"><style>");
    b.styleSheet(style, preview);
    if (preview)
        out += darkRules;
    out += QLatin1String("</style></head><body>");
    const TemplateHeaderFooter &hf = style.templateStyle.headerFooter;
    if (!hf.headerText.isEmpty()) {
        out += QLatin1String("<header>");
        appendXmlEscaped(out, hf.headerText);
        out += QLatin1String("</header>");
    }
    bool first = true;
    for (const DocumentBlock &block : document.blocks()) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        b.block(block);
    }
    if (!hf.footerText.isEmpty()) {
        out += QLatin1String("<footer>");
        appendXmlEscaped(out, hf.footerText);
        out += QLatin1String("</footer>");
    }
    out += QLatin1String("</body></html>");
    return out;
}
} // namespace

QString HTMLRenderer::render(const MarkdownDocument &document, const DocumentStyle &style, bool preview)
{
    QString out;
    Builder b(out);
    setUp(b, style);
    return page(document, style, preview, b);
}

HTMLRenderer::PrintedPage HTMLRenderer::renderForPrint(const MarkdownDocument &document, const DocumentStyle &style)
{
    PrintedPage printed;
    QString out;
    Builder b(out);
    setUp(b, style);
    b.print = true;
    const double portrait = textRoom(style, pageWidth);
    // One table that would be small on a portrait page turns every page landscape:
    // the print has one page size.
    for (const DocumentBlock *leaf : BlockFlattener::leaves(document.blocks())) {
        if (leaf->kind != DocumentBlock::Kind::table)
            continue;
        const std::optional<double> scale = b.printScale(*leaf, portrait);
        if (!scale || *scale < portraitScale) {
            printed.landscape = true;
            break;
        }
    }
    b.room = printed.landscape ? textRoom(style, pageHeight) : portrait;
    printed.html = page(document, style, false, b);
    printed.splitTables = b.splitTables;
    return printed;
}
