/*
 * Turns a Markdown document, or ready-made sheets of cell text, into the bytes of an .xlsx
 * package. A document is split into one prose sheet and one sheet per table. `archive` then writes
 * the XML parts and hands them to StoredZIP. The parts refer to each other only by number: sheet N
 * has the same 1-based number in its file name, its relationship id and the names of its comment
 * parts, so the functions that write them must agree. Cell positions are 0-based in the code and
 * become 1-based only when written. Text, merge ranges and comments are fitted to Excel's limits
 * on the way.
 */
#include "office/XLSXWriter.h"

#include "documents/BlockFlattener.h"
#include "documents/MarkdownDocument.h"
#include "documents/TableExtractor.h"
#include "documents/XmlEscape.h"
#include "office/StoredZIP.h"
#include "office/XmlBuffer.h"
#include "settings/Localization.h"
#include "styles/ColorHex.h"
#include "styles/TableStyle.h"
#include "support/TextCut.h"

#include <QHash>

#include <vector>

namespace {

const QLatin1StringView declaration {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"};
const QLatin1StringView mainNamespace {"http://schemas.openxmlformats.org/spreadsheetml/2006/main"};
// Serves two purposes: it is the namespace bound to the `r:` prefix, and the stem to which
// "/worksheet", "/styles", "/comments" and the like are added to make relationship types.
const QLatin1StringView relationshipsNamespace {"http://schemas.openxmlformats.org/officeDocument/2006/relationships"};
const QLatin1StringView packageRelationshipsNamespace {"http://schemas.openxmlformats.org/package/2006/relationships"};

// Cell formats of the style sheet (see styleSheet()).
enum CellFormat { proseFormat = 0, borderedProseFormat = 1, tableBodyFormat = 3, tableHeaderFormat = 4 };

// Joins the runs without a separator, so any spacing has to be in the runs themselves; their
// formatting is dropped.
QString runsText(const QList<TextRun> &runs)
{
    QString text;
    for (const TextRun &run : runs)
        text += run.text;
    return text;
}

// CR and LF each count as a break here, so a caller that counts lines has to treat the pair as
// one, as `forEachLine` does.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// ---- package parts

// The comments of a sheet that can be written: inside Excel's grid, one per cell, in
// the order given.
QList<XLSXWriter::Comment> writableComments(const XLSXWriter::Sheet &sheet)
{
    QList<XLSXWriter::Comment> out;
    for (const XLSXWriter::Comment &comment : sheet.comments) {
        // Positions are 0-based, so a row equal to `maxRows` is already outside the grid.
        if (comment.row < 0 || comment.row >= XLSXWriter::maxRows || comment.column < 0
            || comment.column >= XLSXWriter::maxColumns)
            continue;
        // The first comment on a cell wins and later ones are dropped. Each comment is compared
        // with all those kept before it, so the cost grows with the square of their number.
        const bool taken = std::any_of(out.begin(), out.end(), [&](const XLSXWriter::Comment &other) {
            return other.row == comment.row && other.column == comment.column;
        });
        if (!taken)
            out.append(comment);
    }
    return out;
}

// `count` is the number of sheets, written as sheet1 to sheet`count`. `commented` holds the
// 1-based numbers of the sheets that have comments, not positions in a list.
QString contentTypes(qsizetype count, const QList<qsizetype> &commented)
{
    QString xml = declaration
        + QLatin1StringView("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>");
    // Drawings get no Override of their own: this default for the extension is what gives them
    // their type, so it has to be there as soon as one sheet has comments.
    if (!commented.isEmpty())
        xml += QLatin1StringView("<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>");
    xml += QLatin1StringView(
                            "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                            "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    for (qsizetype n = 1; n <= count; ++n) {
        xml += QLatin1StringView("<Override PartName=\"/xl/worksheets/sheet") + QString::number(n)
            + QLatin1StringView(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    }
    for (const qsizetype n : commented) {
        xml += QLatin1StringView("<Override PartName=\"/xl/comments") + QString::number(n)
            + QLatin1StringView(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>");
    }
    return xml + QLatin1StringView("</Types>");
}

// The relationships of sheet N that has comments: its comments part and the drawing of
// their boxes.
QString commentedSheetRelationships(qsizetype n)
{
    // The ids are fixed because each commented sheet has its own relationships part. `sheetXML`
    // refers to the drawing as rId2, so the two must change together. Targets are relative to
    // xl/worksheets: "../comments3.xml" is xl/comments3.xml.
    const QString number = QString::number(n);
    return declaration + QLatin1StringView("<Relationships xmlns=\"") + packageRelationshipsNamespace
        + QLatin1StringView("\"><Relationship Id=\"rId1\" Type=\"") + relationshipsNamespace
        + QLatin1StringView("/comments\" Target=\"../comments") + number
        + QLatin1StringView(".xml\"/><Relationship Id=\"rId2\" Type=\"") + relationshipsNamespace
        + QLatin1StringView("/vmlDrawing\" Target=\"../drawings/vmlDrawing") + number
        + QLatin1StringView(".vml\"/></Relationships>");
}

// Takes the list already filtered by `writableComments`. The same list must go to `commentBoxes`,
// so that each comment here has its box there.
QString commentsPart(const QList<XLSXWriter::Comment> &comments)
{
    QString xml = declaration + QLatin1StringView("<comments xmlns=\"") + mainNamespace
        + QLatin1StringView("\"><authors><author>Vastel</author></authors><commentList>");
    for (const XLSXWriter::Comment &comment : comments) {
        // The reference is in A1 style, so row 0, column 0 becomes "A1". `authorId` 0 points to
        // the single author listed above. The text is cut before it is escaped, so the cut can't
        // fall inside an entity.
        xml += QLatin1StringView("<comment ref=\"") + XLSXWriter::columnName(comment.column)
            + QString::number(comment.row + 1) + QLatin1StringView("\" authorId=\"0\"><text><t xml:space=\"preserve\">")
            + xmlEscape(TextCut::prefix(comment.text, XLSXWriter::maxCellLength, XLSXWriter::maxCellLength))
            + QLatin1StringView("</t></text></comment>");
    }
    return xml + QLatin1StringView("</commentList></comments>");
}

// The boxes of a sheet's comments in the drawing language Excel keeps them in: hidden
// until the pointer rests on the cell, anchored beside it.
QString commentBoxes(qsizetype sheetNumber, const QList<XLSXWriter::Comment> &comments)
{
    QString xml = QStringLiteral(
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"")
        + QString::number(sheetNumber)
        + QLatin1StringView("\"/></o:shapelayout><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
                            "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/>"
                            "<v:path gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>");
    for (qsizetype i = 0; i < comments.size(); ++i) {
        const XLSXWriter::Comment &comment = comments[i];
        // Unlike the `ref` in the comments part, the drawing's Row and Column stay 0-based. These
        // two values tie a box to its cell.
        const QString row = QString::number(comment.row);
        const QString column = QString::number(comment.column);
        // Two columns right of the cell, from a row above it to three below.
        const QString anchor = QString::number(comment.column + 1) + QLatin1StringView(", 15, ")
            + QString::number(qMax<qsizetype>(0, comment.row - 1)) + QLatin1StringView(", 2, ")
            + QString::number(comment.column + 3) + QLatin1StringView(", 15, ") + QString::number(comment.row + 3)
            + QLatin1StringView(", 16");
        // Shape ids start from the block of 1024 that belongs to the sheet number named in the
        // idmap above: the first box of sheet 2 has the id 2049.
        xml += QLatin1StringView("<v:shape id=\"_x0000_s") + QString::number(sheetNumber * 1024 + i + 1)
            + QLatin1StringView("\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;"
                                "width:108pt;height:59.25pt;z-index:")
            + QString::number(i + 1)
            + QLatin1StringView(";visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\"><v:fill color2=\"#ffffe1\"/>"
                                "<v:shadow on=\"t\" color=\"black\" obscured=\"t\"/><v:path o:connecttype=\"none\"/>"
                                "<v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div></v:textbox>"
                                "<x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>")
            + anchor + QLatin1StringView("</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>") + row
            + QLatin1StringView("</x:Row><x:Column>") + column + QLatin1StringView("</x:Column></x:ClientData></v:shape>");
    }
    return xml + QLatin1StringView("</xml>");
}

// The entry point of the package: a reader finds the workbook through this relationship. The
// target is relative to the package root, not to _rels.
QString rootRelationships()
{
    return declaration + QLatin1StringView("<Relationships xmlns=\"") + packageRelationshipsNamespace
        + QLatin1StringView("\"><Relationship Id=\"rId1\" Type=\"") + relationshipsNamespace
        + QLatin1StringView("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
}

// Names must come in the order of the sheets, since a name's position decides which worksheet part
// it opens.
QString workbookPart(const QStringList &names)
{
    QString xml = declaration + QLatin1StringView("<workbook xmlns=\"") + mainNamespace
        + QLatin1StringView("\" xmlns:r=\"") + relationshipsNamespace + QLatin1StringView("\"><sheets>");
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Used both as the sheet id and as the number in rId, which `workbookRelationships`
        // resolves to worksheets/sheetN.xml.
        const QString n = QString::number(i + 1);
        // Excel counts a name's length in UTF-16 units; keep whole characters.
        const QString name = TextCut::prefix(names[i], XLSXWriter::maxSheetNameLength, XLSXWriter::maxSheetNameLength);
        xml += QLatin1StringView("<sheet name=\"") + xmlEscape(name) + QLatin1StringView("\" sheetId=\"") + n
            + QLatin1StringView("\" r:id=\"rId") + n + QLatin1StringView("\"/>");
    }
    return xml + QLatin1StringView("</sheets></workbook>");
}

QString workbookRelationships(qsizetype count)
{
    QString xml = declaration + QLatin1StringView("<Relationships xmlns=\"") + packageRelationshipsNamespace
        + QLatin1StringView("\">");
    for (qsizetype n = 1; n <= count; ++n) {
        const QString number = QString::number(n);
        xml += QLatin1StringView("<Relationship Id=\"rId") + number + QLatin1StringView("\" Type=\"")
            + relationshipsNamespace + QLatin1StringView("/worksheet\" Target=\"worksheets/sheet") + number
            + QLatin1StringView(".xml\"/>");
    }
    // The style sheet takes the first id after the sheets, so that rId1 to rId`count` stay theirs:
    // with three sheets it is rId4.
    xml += QLatin1StringView("<Relationship Id=\"rId") + QString::number(count + 1) + QLatin1StringView("\" Type=\"")
        + relationshipsNamespace + QLatin1StringView("/styles\" Target=\"styles.xml\"/>");
    return xml + QLatin1StringView("</Relationships>");
}

// Cells refer to the entries of `cellXfs` by position, and `CellFormat` names those positions. An
// entry added or removed in the middle shifts the ones after it, so the enum and the `count`
// attributes must follow. Entry 0 is plain, 1 has the borders only, 3 is the table body and 4 the
// table header, the last two centred and wrapped.
QString styleSheet(const TableStyle &table)
{
    // These are positions in the lists below, not flags: border 1 is the lined one, font 1 the
    // bold one and fill 2 the shaded one. Fills 0 and 1 are reserved by spreadsheet programs for
    // "none" and "gray125", which is why shading can't use 1.
    const QString b = table.borders ? QStringLiteral("1") : QStringLiteral("0");
    const QString f = table.headerBold ? QStringLiteral("1") : QStringLiteral("0");
    const QString s = table.headerShading ? QStringLiteral("2") : QStringLiteral("0");
    // The order matters: the schema wants left, right, top, bottom and then diagonal inside a
    // border.
    const QString sideNames[] = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top"), QStringLiteral("bottom")};
    QString lined;
    if (table.borders) {
        const char *styles[] = {"thin", "medium", "thick"};
        // Keeps the index inside `styles` whatever number the field holds: a weight of 7 is drawn
        // as "thick", a negative one as "thin".
        const int weight = qBound(0, int(table.weight), 2);
        // The field can be assigned directly; an unchecked colour would break the part.
        const QString rgb = QStringLiteral("FF") + ColorHex::normalize(table.colorHex, TableStyle::colorFallback);
        for (const QString &name : sideNames) {
            lined += QLatin1Char('<') + name + QLatin1StringView(" style=\"") + QLatin1StringView(styles[weight])
                + QLatin1StringView("\"><color rgb=\"") + rgb + QLatin1StringView("\"/></") + name + QLatin1Char('>');
        }
    } else {
        // Without borders the second border entry is still written, with empty sides, because the
        // `borders` count is fixed at 2.
        for (const QString &name : sideNames)
            lined += QLatin1Char('<') + name + QLatin1StringView("/>");
    }
    const QLatin1StringView alignment {"<alignment horizontal=\"center\" vertical=\"center\" wrapText=\"1\"/>"};
    return declaration + QLatin1StringView("<styleSheet xmlns=\"") + mainNamespace + QLatin1StringView("\">")
        + QLatin1StringView("<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Arial\"/></font>"
                            "<font><b/><sz val=\"11\"/><name val=\"Arial\"/></font></fonts>"
                            "<fills count=\"3\"><fill><patternFill patternType=\"none\"/></fill>"
                            "<fill><patternFill patternType=\"gray125\"/></fill>"
                            "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFEEF3F3\"/><bgColor indexed=\"64\"/></patternFill></fill></fills>"
                            "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border><border>")
        + lined + QLatin1StringView("<diagonal/></border></borders>"
                                    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                                    "<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                                    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"")
        + b + QLatin1StringView("\" xfId=\"0\" applyBorder=\"1\"/><xf numFmtId=\"0\" fontId=\"") + f
        + QLatin1StringView("\" fillId=\"") + s + QLatin1StringView("\" borderId=\"") + b
        + QLatin1StringView("\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"/>"
                            "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"")
        + b + QLatin1StringView("\" xfId=\"0\" applyBorder=\"1\" applyAlignment=\"1\">") + alignment
        + QLatin1StringView("</xf><xf numFmtId=\"0\" fontId=\"") + f + QLatin1StringView("\" fillId=\"") + s
        + QLatin1StringView("\" borderId=\"") + b
        + QLatin1StringView("\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\" applyAlignment=\"1\">")
        + alignment
        + QLatin1StringView("</xf></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                            "</cellStyles></styleSheet>");
}

// ---- merge ranges

struct CellRange {
    qsizetype top, left, bottom, right; // 0-based, inclusive

    bool overlaps(const CellRange &o) const
    {
        // Both ends are inclusive, so sharing one cell is enough: A1:B2 and B2:C3 overlap at B2,
        // while A1:B1 and A2:B2 only touch and do not.
        return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
    }
};

// Reads an A1-style reference into a 0-based (row, column) pair, or nothing if it is malformed or
// outside the grid. "AB12" gives column 1 * 26 + 2 = 28 and row 12, returned as (11, 27).
// Lower-case letters are accepted; "$" signs and spaces are not.
std::optional<std::pair<qsizetype, qsizetype>> parseCell(QStringView text)
{
    qsizetype i = 0;
    qsizetype column = 0;
    // Stopping after three letters, and after seven digits below, keeps the sums small enough
    // never to overflow. A fourth letter is then found where the first digit should be, which
    // fails the check after the digits.
    while (i < text.size() && i < 3 && text[i].isLetter() && text[i].unicode() < 0x80) {
        column = column * 26 + (text[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == 0)
        return std::nullopt;
    const qsizetype digitsStart = i;
    qsizetype row = 0;
    while (i < text.size() && i - digitsStart < 7 && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
        row = row * 10 + (text[i].unicode() - '0');
        ++i;
    }
    // The order of the tests matters: the first one returns for text with no digits, such as "A",
    // before `text[digitsStart]` could be read past the end. Trailing characters and a row with a
    // leading zero, "A0" included, are refused.
    if (i == digitsStart || i != text.size() || text[digitsStart] == QLatin1Char('0'))
        return std::nullopt;
    // Row and column are still 1-based here, so a value equal to the maximum is the last valid
    // one.
    if (column > XLSXWriter::maxColumns || row > XLSXWriter::maxRows)
        return std::nullopt;
    return std::make_pair(row - 1, column - 1);
}

// The ranges that are safe to write, in the order given: well formed, inside the grid,
// more than one cell, overlapping no range before them.
QList<CellRange> checkedRanges(const QStringList &ranges)
{
    QList<CellRange> kept;
    for (const QString &text : ranges) {
        // Exactly two corners are needed, so "A1" and "A1:B2:C3" are both skipped.
        const QList<QStringView> corners = QStringView(text).split(QLatin1Char(':'));
        if (corners.size() != 2)
            continue;
        const auto a = parseCell(corners[0]);
        const auto b = parseCell(corners[1]);
        if (!a || !b)
            continue;
        // The corners may come in any order: "C3:A1" and "A3:C1" both become the range from A1 to
        // C3.
        const CellRange range {qMin(a->first, b->first), qMin(a->second, b->second), qMax(a->first, b->first),
            qMax(a->second, b->second)};
        if (range.top == range.bottom && range.left == range.right)
            continue; // a single cell: nothing to merge
        // Excel reports a file with overlapping merges as damaged, so the earlier range stays and
        // the later one is dropped. Only kept ranges count: a dropped one blocks nothing after it.
        bool overlapping = false;
        for (const CellRange &other : kept)
            overlapping = overlapping || range.overlaps(other);
        if (!overlapping)
            kept.append(range);
    }
    return kept;
}

// ---- worksheets

// Keeps every cell within Excel's limits: the prose sheet continues a long text on
// the rows below; a table cell, which has no room below it, is cut on a character
// boundary. Rows and columns past the grid are not written.
bool fitsExcel(const QList<QStringList> &rows)
{
    // The check lets `sheetXML` use the sheet's own rows without copying them when nothing has to
    // be cut or split, even for large sheets.
    if (rows.size() > XLSXWriter::maxRows)
        return false;
    for (const QStringList &row : rows) {
        if (row.size() > XLSXWriter::maxColumns)
            return false;
        for (const QString &cell : row) {
            if (cell.size() > XLSXWriter::maxCellLength)
                return false;
        }
    }
    return true;
}

// Rows within the limits are passed on unchanged. In a bordered sheet an oversized row is cut in
// place; in a prose sheet it is split over several rows. Either way the result stops at `maxRows`.
QList<QStringList> fittedRows(const XLSXWriter::Sheet &sheet)
{
    QList<QStringList> rows;
    rows.reserve(qMin(sheet.rows.size(), XLSXWriter::maxRows));
    for (const QStringList &row : sheet.rows) {
        if (rows.size() >= XLSXWriter::maxRows)
            break;
        bool fits = row.size() <= XLSXWriter::maxColumns;
        for (const QString &cell : row)
            fits = fits && cell.size() <= XLSXWriter::maxCellLength;
        if (fits) {
            rows.append(row);
            continue;
        }
        // Columns past the grid go first, so their text is neither split nor able to add
        // continuation rows.
        const QStringList cells = row.mid(0, XLSXWriter::maxColumns);
        // One row stays one row here, so merge ranges and the counts of caption and header rows,
        // which go by row number, still point to the same cells.
        if (sheet.bordered) {
            QStringList cut;
            cut.reserve(cells.size());
            for (const QString &cell : cells)
                cut.append(TextCut::prefix(cell, XLSXWriter::maxCellLength, XLSXWriter::maxCellLength));
            rows.append(cut);
            continue;
        }
        // Each long cell spreads down its own column; the other cells stay on the first row.
        QList<QStringList> pieces;
        // The number of rows this one becomes, set by its longest cell. It starts at 1 so that a
        // row without cells still takes its place.
        qsizetype height = 1;
        for (const QString &cell : cells) {
            pieces.append(TextCut::pieces(cell, XLSXWriter::maxCellLength));
            height = qMax(height, pieces.last().size());
        }
        for (qsizetype line = 0; line < height && rows.size() < XLSXWriter::maxRows; ++line) {
            QStringList out;
            for (qsizetype c = 0; c < pieces.size(); ++c)
                out.append(line < pieces[c].size() ? pieces[c][line] : QString());
            // Trailing cells that only pad a continuation row are left out.
            while (line > 0 && !out.isEmpty() && out.last().isEmpty())
                out.removeLast();
            rows.append(out);
        }
    }
    return rows;
}

// The ends of each line of a cell's text, a CR LF counted as one break.
template <typename Line>
void forEachLine(const QString &cell, Line line)
{
    qsizetype start = 0;
    // The loop runs one step past the last character so that the final line, which has no break
    // after it, is passed on too. An empty cell therefore gives one empty line, and "a\n" gives
    // "a" and an empty line.
    for (qsizetype i = 0; i <= cell.size(); ++i) {
        if (i == cell.size() || isLineBreak(cell[i])) {
            line(QStringView(cell).mid(start, i - start));
            // Steps over the LF of a CR LF pair. In "a\r\nb" the break at 1 moves `i` to 2 and
            // `start` to 3, so the next line is "b" and no empty line comes between.
            if (i + 1 < cell.size() && cell[i] == u'\r' && cell[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
}

// The width of each column (in digits, as <cols> gives it): its widest line in the rows
// from `first` to before `end` plus room, within bounds. The other rows (a table's caption
// and notes, which run on over the empty cells beside them) only make the columns exist.
QList<qsizetype> columnWidths(const QList<QStringList> &rows, qsizetype first, qsizetype end, bool bordered)
{
    // Counted over all rows, so a caption or note wider than the table still gets its columns.
    // Columns that no measured row reaches keep the minimum width.
    qsizetype count = 0;
    for (const QStringList &row : rows)
        count = qMax(count, row.size());
    // When the table has no rows of its own, the widths are taken from the whole sheet instead.
    if (first >= end) {
        first = 0;
        end = rows.size();
    }
    QList<qsizetype> widest(count, 0);
    for (qsizetype r = first; r < end; ++r) {
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c)
            forEachLine(row[c], [&](QStringView line) { widest[c] = qMax(widest[c], XLSXWriter::displayWidth(line)); });
    }
    // A widest line of 3 gives 3 + 4 = 7, raised to 8; one of 200 is held at 60 in a table and at
    // 100 in prose.
    const qsizetype maximum = bordered ? 60 : 100;
    for (qsizetype &width : widest)
        width = qBound<qsizetype>(8, width + 4, maximum);
    return widest;
}

QString columns(const QList<qsizetype> &widths)
{
    // The schema doesn't allow an empty `<cols>` element, so it is left out when no row has a
    // cell.
    if (widths.isEmpty())
        return QString();
    QString xml = QStringLiteral("<cols>");
    for (qsizetype c = 0; c < widths.size(); ++c) {
        const QString n = QString::number(c + 1);
        xml += QLatin1StringView("<col min=\"") + n + QLatin1StringView("\" max=\"") + n
            + QLatin1StringView("\" width=\"") + QString::number(widths[c]) + QLatin1StringView(".0\" customWidth=\"1\"/>");
    }
    return xml + QLatin1StringView("</cols>");
}

// How tall a table's row is made, in points: its lines of Arial 11 (a Chinese fallback
// font's lines are the tallest) and the room above and below them. Spreadsheets do not
// all size rows to their text when they open a file: LibreOffice drew a cell's second
// line over the next row, and gave a row of Chinese the height of a Latin line, its
// characters standing on the rule below.
constexpr double pointsPerLine = 15.0;
constexpr double rowPadding = 3.0;
constexpr double highestRow = 409.0; // Excel's limit

// The lines a cell's text takes in `width` columns: each of its lines, wrapped where it
// is wider than the cell leaves room for inside its margins.
qsizetype wrappedLines(const QString &text, qsizetype width)
{
    // Two digits' width is kept for the margins. `columnWidths` adds four, so a line wraps only
    // where its column was held at the maximum. The lower bound of 1 keeps the division below
    // valid when the width is 0.
    const qsizetype room = qMax<qsizetype>(1, width - 2);
    qsizetype lines = 0;
    forEachLine(text, [&](QStringView line) { lines += qMax<qsizetype>(1, (XLSXWriter::displayWidth(line) + room - 1) / room); });
    return lines;
}

// The lines each row from `first` to before `end` must show, by its cells' texts in their
// columns' widths; a merged cell takes the width of its columns, and the rows it spans
// share its lines (the last of them grows for what they lack).
QList<qsizetype> rowLines(const QList<QStringList> &rows, const QList<qsizetype> &widths, const QList<CellRange> &merged,
                          qsizetype first, qsizetype end)
{
    // The result has an entry for each row of the sheet, so it can be indexed by row number; rows
    // outside `first` to `end` keep one line.
    QList<qsizetype> lines(rows.size(), 1);
    QHash<qint64, qsizetype> spans; // a merged range by its first cell
    // The key numbers the cells row by row. As `left` is below `maxColumns`, two different cells
    // can't share a key, and the 64-bit product has room for the whole grid.
    for (qsizetype i = 0; i < merged.size(); ++i)
        spans.insert(qint64(merged[i].top) * XLSXWriter::maxColumns + merged[i].left, i);
    QList<std::pair<CellRange, qsizetype>> tall;
    for (qsizetype r = first; r < end; ++r) {
        const QStringList &row = rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (row[c].isEmpty())
                continue;
            const qsizetype span = spans.value(qint64(r) * XLSXWriter::maxColumns + c, -1);
            const CellRange range = span >= 0 ? merged[span] : CellRange{r, c, r, c};
            qsizetype width = 0;
            // A merge may reach past the columns that have cells, and so past the end of `widths`;
            // those columns add nothing.
            for (qsizetype k = range.left; k <= range.right && k < widths.size(); ++k)
                width += widths[k];
            const qsizetype needed = wrappedLines(row[c], width);
            // A cell that spans rows has to wait: how much its rows already offer is known only
            // once all single-row cells have been measured.
            if (range.bottom == range.top)
                lines[r] = qMax(lines[r], needed);
            else
                tall.append({range, needed});
        }
    }
    for (const auto &[range, needed] : tall) {
        // A range that runs below the table is cut at its last row, so the caption's and notes'
        // rows never grow. The range starts inside the table, so `last` is never above its top.
        const qsizetype last = qMin(range.bottom, end - 1);
        qsizetype have = 0;
        for (qsizetype r = range.top; r <= last; ++r)
            have += lines[r];
        // Text that needs 5 lines over two rows of 1 line each lacks 3, so the last row grows to
        // 4. Ranges handled later count this growth, and so don't add the same lines again.
        if (have < needed)
            lines[last] += needed - have;
    }
    return lines;
}

// Writes one worksheet into `xml`. `commented` must be true exactly when `archive` also adds the
// sheet's relationships part, since the drawing reference at the end is looked up there.
void sheetXML(XmlBuffer &xml, const XLSXWriter::Sheet &sheet, const TableStyle &table, const QStringList &merges,
              bool commented)
{
    QList<QStringList> fitted;
    // `rows` points to the caller's list, or to `fitted` if something had to be cut or split. All
    // row numbers below refer to this list, not to `sheet.rows`.
    const QList<QStringList> *rows = &sheet.rows;
    if (!fitsExcel(sheet.rows)) {
        fitted = fittedRows(sheet);
        rows = &fitted;
    }
    // A prose sheet gets borders only if the table style has borders at all and also asks for them
    // around prose.
    const int bodyFormat = sheet.bordered ? tableBodyFormat
        : (table.proseBorders && table.borders ? borderedProseFormat : proseFormat);
    // A table sheet: its caption lines, header rows, body and notes, in this order.
    const qsizetype tableTop = sheet.bordered ? qBound<qsizetype>(0, sheet.linesAbove, rows->size()) : 0;
    // With 10 rows, 1 line above, 2 header rows and 3 lines below, the table runs from row 1 to
    // before row 7 and its header ends before row 3. The bounds keep top, header end and table end
    // in this order even when the counts exceed the rows or are negative.
    const qsizetype tableEnd = sheet.bordered ? qBound(tableTop, rows->size() - qMax<qsizetype>(0, sheet.linesBelow), rows->size())
                                              : rows->size();
    const qsizetype headerEnd = sheet.bordered ? qBound(tableTop, tableTop + qMax<qsizetype>(0, sheet.headerRows), tableEnd)
                                               : qMin<qsizetype>(1, rows->size());
    // Captions and notes lie outside the table and so get the plain format, without borders or
    // wrapping.
    const auto formatOf = [&](qsizetype r) {
        if (r < tableTop || r >= tableEnd)
            return int(proseFormat);
        return sheet.bordered && r < headerEnd ? int(tableHeaderFormat) : bodyFormat;
    };

    qsizetype widest = 0;
    qsizetype textSize = 0;
    for (const QStringList &row : *rows) {
        widest = qMax(widest, row.size());
        for (const QString &cell : row)
            textSize += cell.size();
    }
    // The column letters are worked out once here rather than for each cell.
    QList<QByteArray> letters;
    letters.reserve(widest);
    for (qsizetype c = 0; c < widest; ++c)
        letters.append(XLSXWriter::columnName(c).toLatin1());
    const QList<qsizetype> widths = columnWidths(*rows, tableTop, tableEnd, sheet.bordered);
    const QList<CellRange> ranges = checkedRanges(merges);
    // Only a table's cells wrap; prose runs on in its one cell at the sheet's own height.
    const QList<qsizetype> lines = sheet.bordered ? rowLines(*rows, widths, ranges, tableTop, tableEnd)
                                                  : QList<qsizetype>();

    // An estimate to avoid repeated growing: two bytes per character of text, plus the markup of
    // each row and cell, as if every row were as wide as the widest.
    xml.reserve(size_t(textSize) * 2 + size_t(rows->size()) * 24 + size_t(widest * rows->size()) * 72 + 512);
    xml.append(std::string_view(declaration.data(), size_t(declaration.size())))
        .append("<worksheet xmlns=\"")
        .append(std::string_view(mainNamespace.data(), size_t(mainNamespace.size())));
    // The prefix is needed only by the `legacyDrawing` element below. Each piece begins with the
    // quote that closes the attribute before it, and the append after this block closes the last
    // one.
    if (commented) {
        xml.append("\" xmlns:r=\"")
            .append(std::string_view(relationshipsNamespace.data(), size_t(relationshipsNamespace.size())));
    }
    xml.append("\">");
    xml.appendUtf8(columns(widths));
    xml.append("<sheetData>");
    for (qsizetype r = 0; r < rows->size(); ++r) {
        const int format = formatOf(r);
        xml.append("<row r=\"").appendNumber(r + 1);
        // `lines` is empty for prose, so it may be read only here. Three lines give 3 * 15 + 3 =
        // 48 points; from 28 lines (423 points) on, the height is held at 409.
        if (sheet.bordered) {
            const double points = qMin(highestRow, double(lines[r]) * pointsPerLine + rowPadding);
            xml.append("\" ht=\"").appendUtf8(QString::number(points, 'f', 2)).append("\" customHeight=\"1");
        }
        xml.append("\">");
        const QStringList &row = (*rows)[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
            // The text is stored in the cell itself, so no shared strings part is needed. The
            // inline string type also keeps "007" or "=A1" as typed text rather than a number or
            // formula, and `xml:space` keeps spaces at its ends.
            xml.append("<c r=\"").append(letters[c]).appendNumber(r + 1).append("\" s=\"").appendNumber(format)
                .append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                .appendEscaped(row[c])
                .append("</t></is></c>");
        }
        xml.append("</row>");
    }
    xml.append("</sheetData>");
    // The schema fixes the order: cols, sheetData, mergeCells, legacyDrawing. The element must not
    // be empty either, so it is left out when no range passed the check.
    if (!ranges.isEmpty()) {
        xml.append("<mergeCells count=\"").appendNumber(ranges.size()).append("\">");
        for (const CellRange &range : ranges) {
            xml.append("<mergeCell ref=\"").append(XLSXWriter::columnName(range.left).toLatin1())
                .appendNumber(range.top + 1).append(":")
                .append(XLSXWriter::columnName(range.right).toLatin1())
                .appendNumber(range.bottom + 1).append("\"/>");
        }
        xml.append("</mergeCells>");
    }
    if (commented)
        xml.append("<legacyDrawing r:id=\"rId2\"/>");
    xml.append("</worksheet>");
}

// ---- document sheets

struct SheetBuilder {
    // Filled in document order by `collectTables`. A table's number is its position here plus one,
    // so the order also decides the sheet names.
    QList<XLSXWriter::Sheet> tables;

    void addTable(const DocumentBlock &block)
    {
        XLSXWriter::Sheet sheet;
        // Read before the sheet is appended, so the first table gets number 1.
        sheet.name = XLSXWriter::tableSheetName(tables.size() + 1);
        sheet.bordered = true;
        sheet.rows.reserve(block.rows.size());
        for (const TableRow &row : block.rows) {
            QStringList cells;
            cells.reserve(row.size());
            for (const TableCell &cell : row)
                cells.append(runsText(cell));
            sheet.rows.append(cells);
        }
        tables.append(sheet);
    }

    // Finds tables at the top level and inside quotes and list items. The recursion stops at
    // `maxDepth`, and whatever lies deeper is taken as a flat list from `BlockFlattener::leaves`,
    // which bounds the stack on deeply nested input.
    void collectTables(const QList<DocumentBlock> &blocks, int depth)
    {
        if (depth > BlockFlattener::maxDepth) {
            for (const DocumentBlock *leaf : BlockFlattener::leaves(blocks)) {
                if (leaf->kind == DocumentBlock::Kind::table)
                    addTable(*leaf);
            }
            return;
        }
        for (const DocumentBlock &block : blocks) {
            switch (block.kind) {
            case DocumentBlock::Kind::table:
                addTable(block);
                break;
            case DocumentBlock::Kind::quote:
                collectTables(block.blocks, depth + 1);
                break;
            case DocumentBlock::Kind::list:
                for (const ListEntry &item : block.items)
                    collectTables(item.blocks, depth + 1);
                break;
            default:
                break;
            }
        }
    }
};

// A paragraph or heading becomes one row, and code one row per line. Other kinds add nothing: a
// table inside a quote or list item is left out of the prose here, having its own sheet from
// `SheetBuilder`. Each row added has exactly one cell, which the list markers in `addProseRows`
// rely on.
void addLeafRows(const DocumentBlock &block, QList<QStringList> &rows)
{
    switch (block.kind) {
    case DocumentBlock::Kind::paragraph:
    case DocumentBlock::Kind::heading:
        rows.append(QStringList {runsText(block.runs)});
        break;
    case DocumentBlock::Kind::code: {
        const QList<QStringView> lines = block.trimmedCode().split(QLatin1Char('\n'));
        for (const QStringView line : lines)
            rows.append(QStringList {line.toString()});
        break;
    }
    default:
        break;
    }
}

void addProseRows(const QList<DocumentBlock> &blocks, QList<QStringList> &rows, int depth)
{
    // Past this depth the blocks come as a flat list, so their text is kept but their list markers
    // are not.
    if (depth > BlockFlattener::maxDepth) {
        for (const DocumentBlock *leaf : BlockFlattener::leaves(blocks))
            addLeafRows(*leaf, rows);
        return;
    }
    for (const DocumentBlock &block : blocks) {
        switch (block.kind) {
        case DocumentBlock::Kind::quote:
            addProseRows(block.blocks, rows, depth + 1);
            break;
        case DocumentBlock::Kind::list:
            for (qsizetype i = 0; i < block.items.size(); ++i) {
                const ListEntry &item = block.items[i];
                QString marker;
                // A check box takes the place of the number or bullet. The item still counts: in a
                // list starting at 3, the third item is "5." whatever the two before it show.
                if (item.checked)
                    marker = *item.checked ? QStringLiteral("☑") : QStringLiteral("☐");
                else if (block.start)
                    marker = QString::number(*block.start + i) + QLatin1Char('.');
                else
                    marker = QStringLiteral("•");
                // Remembers where the item's rows begin, as the marker can be added only once they
                // exist. Only the first row gets it. An item that adds no row, such as one holding
                // just a table, gets none, and an item that opens with a nested list shows both
                // markers, as in "1. • text".
                const qsizetype first = rows.size();
                addProseRows(item.blocks, rows, depth + 1);
                if (rows.size() > first)
                    rows[first][0].prepend(marker + QLatin1Char(' '));
            }
            break;
        default:
            addLeafRows(block, rows);
        }
    }
}

} // namespace

// Takes a 0-based index. The letters have no zero digit, hence the `n - 1` in each step: index 27
// gives n = 28, digit 1 is "B", then n = 1, digit 0 is "A", so "AB". This is the reverse of the
// letter loop in `parseCell`.
QString XLSXWriter::columnName(qsizetype index)
{
    QString name;
    qsizetype n = index + 1;
    while (n > 0) {
        const qsizetype digit = (n - 1) % 26;
        name.prepend(QChar(char16_t('A' + digit)));
        n = (n - 1) / 26;
    }
    return name;
}

// Estimates a width in digits: characters from U+2E80 on, Chinese ones among them, count as two
// and those below as one, so "表格A" is 5 wide. Both column widths and row heights are based on it.
qsizetype XLSXWriter::displayWidth(QStringView line)
{
    qsizetype width = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A surrogate pair is one character and is counted once, so the second half is skipped. A
        // lone half falls to the other branch and counts as two.
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            width += 2; // every code point beyond the basic plane is above U+2E80
            ++i;
        } else {
            width += c.unicode() < 0x2E80 ? 1 : 2;
        }
    }
    return width;
}

// Applies the same check as `sheetXML`, so a caller sees exactly which ranges will be merged. They
// come back in normal form: "c3:a1" becomes "A1:C3".
QStringList XLSXWriter::checkedMergeRanges(const QStringList &ranges)
{
    QStringList out;
    for (const CellRange &range : checkedRanges(ranges)) {
        out.append(columnName(range.left) + QString::number(range.top + 1) + QLatin1Char(':')
            + columnName(range.right) + QString::number(range.bottom + 1));
    }
    return out;
}

QByteArray XLSXWriter::archive(const QList<Sheet> &sheets, const TableStyle &table, const QList<QStringList> &mergeRanges)
{
    // A workbook needs at least one sheet, so an empty list becomes a single blank prose sheet.
    // The call goes one level deep, as the new list is not empty.
    if (sheets.isEmpty())
        return archive({Sheet {.name = proseSheetName(), .rows = {QStringList {QString()}}}}, table);
    QStringList names;
    QList<QList<Comment>> comments;
    QList<qsizetype> commented;
    for (const Sheet &sheet : sheets) {
        names.append(sheet.name);
        // One entry per sheet, even an empty one, so that `comments` can be indexed like `sheets`.
        // It also makes the size after appending the sheet's 1-based number: comments on the first
        // and third sheets give {1, 3}.
        comments.append(writableComments(sheet));
        if (!comments.last().isEmpty())
            commented.append(comments.size());
    }
    QList<StoredZIP::Entry> entries {
        {QStringLiteral("[Content_Types].xml"), contentTypes(sheets.size(), commented).toUtf8()},
        {QStringLiteral("_rels/.rels"), rootRelationships().toUtf8()},
        {QStringLiteral("xl/workbook.xml"), workbookPart(names).toUtf8()},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships(sheets.size()).toUtf8()},
        {QStringLiteral("xl/styles.xml"), styleSheet(table).toUtf8()},
    };
    // Worksheets can be tens of megabytes: each stays in its buffer while it is packed.
    std::vector<XmlBuffer> worksheets(size_t(sheets.size()));
    // The entries take views of the buffers, so `worksheets` has its full size from the start and
    // must neither be resized nor go out of scope before the package is built.
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const bool hasComments = !comments[i].isEmpty();
        // `mergeRanges` goes by sheet position and may be shorter than `sheets`; sheets past its
        // end have no merges.
        sheetXML(worksheets[size_t(i)], sheets[i], table, i < mergeRanges.size() ? mergeRanges[i] : QStringList(),
                 hasComments);
        const QString n = QString::number(i + 1);
        entries.append({QStringLiteral("xl/worksheets/sheet") + n + QLatin1StringView(".xml"), worksheets[size_t(i)].view()});
        // The three parts stand or fall together and carry the sheet's number, not a running
        // count: if only sheet 3 has comments, its part is comments3.xml. `contentTypes` got the
        // same numbers through `commented`.
        if (hasComments) {
            entries.append({QStringLiteral("xl/worksheets/_rels/sheet") + n + QLatin1StringView(".xml.rels"),
                            commentedSheetRelationships(i + 1).toUtf8()});
            entries.append({QStringLiteral("xl/comments") + n + QLatin1StringView(".xml"), commentsPart(comments[i]).toUtf8()});
            entries.append({QStringLiteral("xl/drawings/vmlDrawing") + n + QLatin1StringView(".vml"),
                            commentBoxes(i + 1, comments[i]).toUtf8()});
        }
    }
    return StoredZIP::archive(entries);
}

QString XLSXWriter::proseSheetName()
{
    return Localization::text(QT_TRANSLATE_NOOP("Vastel", "正文"));
}

QString XLSXWriter::tableSheetName(qsizetype number)
{
    return Localization::substitute(Localization::text(QT_TRANSLATE_NOOP("Vastel", "表格%@")), {QString::number(number)});
}

QList<XLSXWriter::Sheet> XLSXWriter::sheets(const MarkdownDocument &document)
{
    SheetBuilder builder;
    builder.collectTables(document.blocks(), 0);
    QList<QStringList> prose;
    QList<DocumentBlock> proseBlocks;
    // Tables at the top level are taken out of the prose. Those nested in quotes or lists stay in
    // these blocks and are passed over later by `addLeafRows`.
    for (const DocumentBlock &block : document.blocks()) {
        if (block.kind != DocumentBlock::Kind::table)
            proseBlocks.append(block);
    }
    addProseRows(proseBlocks, prose, 0);

    QList<Sheet> out;
    // The prose sheet comes first if there is any prose. A document of tables alone gets no blank
    // sheet in front of them, while one with neither still gets a single blank sheet.
    if (!prose.isEmpty())
        out.append(Sheet {.name = proseSheetName(), .rows = prose});
    else if (builder.tables.isEmpty())
        out.append(Sheet {.name = proseSheetName(), .rows = {QStringList {QString()}}});
    out.append(builder.tables);
    return out;
}

QByteArray XLSXWriter::xlsx(const MarkdownDocument &document, const TableStyle &table)
{
    return archive(sheets(document), table);
}

// Tries three sources in turn: a document with a table of its own, then a table that
// `TableExtractor` finds in the text or HTML, then the document as prose.
QByteArray XLSXWriter::workbook(const QString &text, const std::optional<QByteArray> &html, const TableStyle &table)
{
    const MarkdownDocument document(text);
    // Only top-level blocks are looked at, so a table inside a quote or list item doesn't stop the
    // extractor from being tried first.
    for (const DocumentBlock &block : document.blocks()) {
        if (block.kind == DocumentBlock::Kind::table)
            return xlsx(document, table);
    }
    const auto rows = TableExtractor::rows(text, html);
    // The extracted table becomes the only sheet, and text around it is not added. The values are
    // given by position, so they depend on the order of the fields in `Sheet`.
    if (rows && !rows->isEmpty())
        return archive({Sheet {tableSheetName(1), *rows, true, {}}}, table);
    return xlsx(document, table);
}
