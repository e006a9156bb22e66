#include "documents/WideTableRows.h"

#include "documents/MarkdownLines.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

bool isSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

struct Cell {
    qsizetype begin = 0; // the cell's text, offsets into the line
    qsizetype end = 0;
    qsizetype next = 0; // just past the pipe that closes the cell and the spaces after it
};

// The cells of a row as the table extension splits it (`p` at the line's first
// character after its container marks): an opening pipe is skipped, a pipe ends a cell
// unless a backslash stands right before it, and a closing pipe opens no further cell.
// Nothing when the line is no row.
std::vector<Cell> rowCells(const char *line, const char *p, const char *end)
{
    std::vector<Cell> cells;
    if (p < end && *p == '|') {
        ++p;
        while (p < end && isSpaceChar(*p))
            ++p;
    }
    while (p < end) {
        const char *start = p;
        while (p < end && *p != '|') {
            if (*p == '\0')
                return {};
            p += *p == '\\' && p + 1 < end && p[1] == '|' ? 2 : 1;
        }
        const char *cellEnd = p;
        const bool closed = p < end;
        if (closed) {
            ++p;
            while (p < end && isSpaceChar(*p))
                ++p;
        }
        if (cellEnd > start || closed)
            cells.push_back({start - line, cellEnd - line, p - line});
    }
    return cells;
}

char alignment(const char *line, const Cell &cell)
{
    qsizetype begin = cell.begin;
    qsizetype end = cell.end;
    while (begin < end && isSpaceChar(line[begin]))
        ++begin;
    while (end > begin && isSpaceChar(line[end - 1]))
        --end;
    if (begin == end)
        return 0;
    const bool left = line[begin] == ':';
    const bool right = line[end - 1] == ':';
    return left && right ? 'c' : right ? 'r' : left ? 'l' : 0;
}

// The narrow table of the cells past the cut: a header of maximumParsedColumns cells,
// its delimiter row, each cut row's further cells in rows of at most that many, then a
// blank line that ends it. Returns its number of rows below the delimiter row.
qsizetype appendNarrowTable(QByteArray &text, const char *source,
                            const std::vector<std::vector<std::pair<qsizetype, qsizetype>>> &rest)
{
    const size_t width = size_t(WideTableRows::maximumParsedColumns);
    text.append('|');
    for (size_t c = 0; c < width; ++c)
        text.append("x|");
    text.append("\n|");
    for (size_t c = 0; c < width; ++c)
        text.append("-|");
    text.append('\n');
    qsizetype rows = 0;
    for (const auto &cells : rest) {
        for (size_t c = 0; c < cells.size(); ++c) {
            text.append(c % width == 0 ? "| " : " | ");
            text.append(source + cells[c].first, cells[c].second - cells[c].first);
            // The space keeps a backslash at the end of a cell from escaping the pipe.
            if (c % width == width - 1 || c + 1 == cells.size()) {
                text.append(" |\n");
                ++rows;
            }
        }
    }
    text.append('\n');
    return rows;
}

} // namespace

WideTableRows::WideTableRows(const QByteArray &utf8)
{
    constexpr qsizetype kept = maximumParsedColumns;
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();

    struct Cut {
        qsizetype from; // offsets into utf8: [from, to) is left out
        qsizetype to;
    };
    std::vector<Cut> cuts;
    // The cells past the cut of each cut row, as spans of utf8, in order.
    std::vector<std::vector<std::pair<qsizetype, qsizetype>>> rest;

    const char *previous = nullptr; // the previous line, when it was not blank
    const char *previousEnd = nullptr;
    qsizetype tableColumns = 0; // columns of the open table, 0 outside tables
    bool wide = false;          // the open table is wider than `kept`
    int number = 0;
    // Leaves out what follows the first `kept` cells; the cells up to `columns` are
    // kept aside for the narrow table.
    auto cutRow = [&](const char *line, const std::vector<Cell> &cells, qsizetype columns) {
        const qsizetype lineStart = line - begin;
        cuts.push_back({lineStart + cells[size_t(kept) - 1].next, lineStart + cells.back().next});
        std::vector<std::pair<qsizetype, qsizetype>> past;
        for (size_t c = size_t(kept); c < cells.size() && qsizetype(c) < columns; ++c)
            past.emplace_back(lineStart + cells[c].begin, lineStart + cells[c].end);
        return past;
    };

    for (const char *line = begin; line < end;) {
        const char *lineEnd = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd)
            lineEnd = end;
        ++number;
        const bool blank = MarkdownLines::isBlank(line, lineEnd);
        if (blank) {
            tableColumns = 0;
        } else if (tableColumns > 0) {
            // A row of any table is split whole before the extension drops the cells
            // past the table's width, so long rows are cut in narrow tables too.
            const std::vector<Cell> cells = rowCells(line, MarkdownLines::skipContainerMarks(line, lineEnd), lineEnd);
            if (qsizetype(cells.size()) > kept) {
                std::vector<std::pair<qsizetype, qsizetype>> past = cutRow(line, cells, tableColumns);
                m_cutLines.append(number);
                if (wide) {
                    m_rest.append({number, qsizetype(past.size())});
                    rest.push_back(std::move(past));
                }
            }
        } else if (previous) {
            const char *marks = MarkdownLines::skipContainerMarks(line, lineEnd);
            if (MarkdownLines::delimiterColumns(marks, lineEnd) > 0) {
                const std::vector<Cell> delimiter = rowCells(line, marks, lineEnd);
                const std::vector<Cell> header
                    = rowCells(previous, MarkdownLines::skipContainerMarks(previous, previousEnd), previousEnd);
                tableColumns = qMax<qsizetype>(1, qsizetype(delimiter.size()));
                // The extension makes a table only of a header as wide as its delimiter row.
                wide = tableColumns > kept && header.size() == delimiter.size();
                if (wide) {
                    Table table;
                    table.headerLine = number - 1;
                    table.columns = tableColumns;
                    table.alignments.reserve(tableColumns);
                    for (const Cell &cell : delimiter)
                        table.alignments.append(alignment(line, cell));
                    m_tables.append(table);
                    rest.push_back(cutRow(previous, header, tableColumns));
                    m_rest.append({number - 1, qsizetype(rest.back().size())});
                    cutRow(line, delimiter, tableColumns); // its cells are only alignments
                    m_cutLines.append(number - 1);
                    m_cutLines.append(number);
                }
            }
        }
        previous = blank ? nullptr : line;
        previousEnd = lineEnd;
        line = lineEnd + 1;
    }
    if (cuts.empty())
        return;

    QByteArray text;
    text.reserve(utf8.size() + qsizetype(rest.size()) * 8 + kept * 4 + 8);
    if (!rest.empty())
        m_restRows = appendNarrowTable(text, begin, rest);
    // The narrow table, its header and delimiter rows and the blank line after it.
    const int offset = rest.empty() ? 0 : 3 + int(m_restRows);
    qsizetype from = 0;
    for (const Cut &cut : cuts) {
        text.append(begin + from, cut.from - from);
        from = cut.to;
    }
    text.append(begin + from, utf8.size() - from);
    m_parsedText = std::move(text);

    for (Table &table : m_tables)
        table.headerLine += offset;
    for (int &line : m_cutLines)
        line += offset;
    for (RestRow &row : m_rest)
        row.line += offset;
}
