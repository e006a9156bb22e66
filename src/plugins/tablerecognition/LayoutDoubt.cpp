#include "LayoutDoubt.h"

#include "ColumnCheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <map>

namespace {

QStringList wordsOf(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

bool isFigure(const QString &word)
{
    // A figure is digits and the signs between them, after a sign or a currency's mark at
    // most; a name with a digit in it ("MP4", "14.png") is a word.
    static const QRegularExpression figure(QStringLiteral("^[-+−±¥$€£#(（]*\\d[\\d.,:/%\\-)）]*$"));
    return figure.match(word).hasMatch();
}

bool startsWithFigure(const QString &text)
{
    const QStringList words = wordsOf(text);
    return !words.isEmpty() && isFigure(words.front());
}

// A figure with a name after it ("1719 Phone Bill", "1637 Bookstore"): more than a unit
// follows it. A unit is one word, of five letters at most ("4.2 KB", "163 bytes",
// "256 kbps", "km/h") or one Chinese character ("3 个").
bool figureBeforeName(const QString &text)
{
    const QStringList words = wordsOf(text);
    if (words.size() < 2 || !isFigure(words.front()))
        return false;
    const QStringList after = words.mid(1);
    if (std::any_of(after.begin(), after.end(), isFigure))
        return false;
    static const QRegularExpression unit(QStringLiteral("^([A-Za-zµΩ°][A-Za-z/²³]{0,4}|\\p{Han})[.,]?$"));
    return after.size() > 1 || !unit.match(after.front()).hasMatch();
}

// Of each column, its body cells (one column wide, with text) starting with a figure and
// all of them.
std::map<int, std::pair<int, int>> leadingFigures(const std::vector<LayoutDoubt::Cell> &cells)
{
    std::map<int, std::pair<int, int>> out;
    for (const LayoutDoubt::Cell &cell : cells) {
        if (cell.rows.lower > 0 && cell.columns.count() == 1 && !cell.text.isEmpty()) {
            auto &[leading, all] = out[cell.columns.lower];
            leading += startsWithFigure(cell.text) ? 1 : 0;
            ++all;
        }
    }
    return out;
}

// Whether a column starts every cell with a figure but one at most, four at least (a
// column of figures, where one row may stand out of it; in fewer rows a column of words
// and figures mixed may do so by chance).
bool isFigureColumn(const std::map<int, std::pair<int, int>> &withFigures, int column)
{
    const auto it = withFigures.find(column);
    return it != withFigures.end() && it->second.first >= 4 && it->second.first + 1 >= it->second.second;
}

} // namespace

int LayoutDoubt::figures(const QString &text)
{
    const QStringList words = wordsOf(text);
    return int(std::count_if(words.begin(), words.end(), isFigure));
}

int LayoutDoubt::values(const QString &text)
{
    // A date followed by its time is one value ("2026-01-19 21:48", "11-28 09:30"), so are
    // two figures a sign alone joins ("47.0 ± 0.2", "8 - 12"), and the words after a figure
    // are its unit ("4.2 KB", "256 kbps").
    static const QRegularExpression date(QStringLiteral("\\d[-/.]\\d+[-/]|\\d[-/]\\d"));
    static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d\\d(:\\d\\d)?$"));
    static const QRegularExpression sign(QStringLiteral("^[^\\p{L}\\p{N}]+$"));
    int count = 0;
    QString last; // the figure before, where nothing stands between
    bool joined = false; // a sign alone after a figure
    for (const QString &word : wordsOf(text)) {
        if (!isFigure(word)) {
            joined = !last.isEmpty() && sign.match(word).hasMatch();
            last.clear();
            continue;
        }
        if (!joined && (last.isEmpty() || !date.match(last).hasMatch() || !time.match(word).hasMatch()))
            ++count;
        joined = false;
        last = word;
    }
    return count;
}

std::vector<bool> LayoutDoubt::doubted(const std::vector<Cell> &cells)
{
    std::vector<bool> doubt(cells.size(), false);
    // How many figures each column's body cells hold, and how often; which columns start
    // every cell with a figure but one at most, four at least (a column of figures, where
    // one row may stand out of it; in fewer rows a column of words and figures mixed may
    // do so by chance).
    std::map<int, std::map<int, int>> figuresIn;
    std::map<int, int> namedFigures; // of each column: cells of a figure with a name after it
    const std::map<int, std::pair<int, int>> withFigures = leadingFigures(cells); // cells starting with one, cells with text
    int columns = 0;
    for (const Cell &cell : cells) {
        columns = std::max(columns, cell.columns.upper + 1);
        if (cell.rows.lower > 0 && cell.columns.count() == 1 && !cell.text.isEmpty()) {
            ++figuresIn[cell.columns.lower][figures(cell.text)];
            namedFigures[cell.columns.lower] += figureBeforeName(cell.text) ? 1 : 0;
        }
    }
    const auto figureColumn = [&](int column) { return isFigureColumn(withFigures, column); };
    const auto doubtRowFrom = [&](int row, int column) {
        for (size_t j = 0; j < cells.size(); ++j) {
            if (cells[j].rows.lower <= row && cells[j].rows.upper >= row && cells[j].columns.lower >= column && !cells[j].text.isEmpty())
                doubt[j] = true;
        }
    };
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell &cell = cells[i];
        if (cell.rows.lower == 0 || cell.text.isEmpty())
            continue;
        // A body row's words across a column's edge: a name or an amount run on into its
        // neighbour (two columns set close), or a row read as one phrase across the table.
        if (cell.columns.count() > 1) {
            doubt[i] = true;
            continue;
        }
        // Two lines of text in one row: the rows of a table laid out by its text are its
        // lines, and two ran together.
        if (cell.rows.count() == 1 && cell.text.contains(u'\n')) {
            doubt[i] = true;
            continue;
        }
        // Two values apart in one cell ("163 bytes 2026-01-19 21:48", "11.5% 07/20/2026"):
        // two columns' text read as one, so the cells after it in its row each hold their
        // right neighbour's, the same in every row where the two columns stand close.
        if (values(cell.text) >= 2) {
            doubtRowFrom(cell.rows.lower, cell.columns.lower);
            continue;
        }
        // A figure with a name after it where most of the column's cells hold one (three
        // at least): a column of numbers set close before a column of names, read as one
        // ("1719 Phone Bill" for a cheque's number and its payee), so the cells after it
        // each hold their right neighbour's. A name with a number in it stands alone in
        // its column ("Station Road 41"), and a unit after every figure is one value.
        if (figureBeforeName(cell.text) && namedFigures[cell.columns.lower] >= 3
            && namedFigures[cell.columns.lower] * 2 > withFigures.at(cell.columns.lower).second) {
            doubtRowFrom(cell.rows.lower, cell.columns.lower);
            continue;
        }
        // More figures than the column holds in most of its cells (three or more), where it
        // holds figures: a neighbour's figure, or a figure of the row below. A column of
        // words with a figure here and there (a remark, a name) says nothing of them.
        const std::map<int, int> &counts = figuresIn[cell.columns.lower];
        int cellsIn = 0;
        int usual = 0;
        int usualCount = 0;
        for (const auto &[n, count] : counts) {
            cellsIn += count;
            if (count > usualCount) {
                usual = n;
                usualCount = count;
            }
        }
        if (cellsIn >= 3 && usualCount * 2 > cellsIn && usual >= 1 && figures(cell.text) > usual)
            doubt[i] = true;
    }

    int figureColumns = 0;
    for (int c = 0; c < columns; ++c)
        figureColumns += figureColumn(c) ? 1 : 0;
    const std::vector<bool> headings = headingsInBody(cells, false);
    for (size_t j = 0; j < cells.size(); ++j)
        doubt[j] = doubt[j] || headings[j];

    // Figures in the first row as its columns hold them below ("187" over "20", "2.1%" over
    // "1.6%"): a row of the body where the headings should stand, which were read as a line
    // above the table or lost, so each row stands a row higher than it is. Every cell is
    // in doubt.
    std::map<int, std::map<QString, int>> shapesIn;
    for (const Cell &cell : cells) {
        if (cell.rows.lower > 0 && cell.columns.count() == 1 && figures(cell.text) > 0)
            ++shapesIn[cell.columns.lower][ColumnCheck::scriptShape(cell.text)];
    }
    int asBelow = 0;
    for (const Cell &cell : cells) {
        if (cell.rows.lower != 0 || cell.columns.count() != 1 || !figureColumn(cell.columns.lower) || !startsWithFigure(cell.text))
            continue;
        const std::map<QString, int> &shapes = shapesIn[cell.columns.lower];
        const auto usual = std::max_element(shapes.begin(), shapes.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        if (usual != shapes.end() && usual->first == ColumnCheck::scriptShape(cell.text) && usual->second * 2 >= withFigures.at(cell.columns.lower).second)
            ++asBelow;
    }
    if (asBelow >= 2 && asBelow * 3 >= figureColumns * 2) {
        for (size_t j = 0; j < cells.size(); ++j)
            doubt[j] = !cells[j].text.isEmpty();
    }
    return doubt;
}

std::vector<bool> LayoutDoubt::headingsInBody(const std::vector<Cell> &cells, bool ruled)
{
    std::vector<bool> doubt(cells.size(), false);
    const std::map<int, std::pair<int, int>> withFigures = leadingFigures(cells);
    const auto figureColumn = [&](int column) { return isFigureColumn(withFigures, column); };
    int columns = 0;
    for (const Cell &cell : cells)
        columns = std::max(columns, cell.columns.upper + 1);
    // A body row of words where its columns hold figures: the headings read as a row under
    // a line of the window taken for them (a title, a path), or a row laid out otherwise
    // than the rest. Under headings standing in the body every row is one off: where no
    // row with figures in them stands above it, every body cell is in doubt, else the row.
    // A group's headings over the columns it spans (a second header row under a heading
    // over some of the columns) are no body row.
    std::map<int, std::pair<int, int>> rowFit; // of each body row: cells of words, cells with figures, in figure columns
    for (const Cell &cell : cells) {
        if (cell.rows.lower == 0 || cell.rows.count() != 1 || cell.text.isEmpty() || (ruled && cell.columns.count() == columns))
            continue;
        int spanned = 0;
        for (int c = cell.columns.lower; c <= cell.columns.upper; ++c)
            spanned += figureColumn(c) ? 1 : 0;
        if (spanned == 0)
            continue;
        auto &[words, withFigure] = rowFit[cell.rows.lower];
        if (!startsWithFigure(cell.text))
            words += spanned;
        else
            ++withFigure;
    }
    const bool groupedHeader = std::any_of(cells.begin(), cells.end(), [&](const Cell &cell) {
        return cell.rows.lower == 0 && cell.columns.count() > 1 && cell.columns.count() < columns;
    });
    int figureColumns = 0;
    for (int c = 0; c < columns; ++c)
        figureColumns += figureColumn(c) ? 1 : 0;
    // A ruled table's title in one cell across it stands above its headings: the rows of
    // such titles and the headings' under them are its header.
    int titles = 0;
    while (ruled) {
        const auto across = std::find_if(cells.begin(), cells.end(), [&](const Cell &cell) {
            return cell.rows.lower == titles && cell.columns.count() == columns;
        });
        if (across == cells.end())
            break;
        titles = across->rows.upper + 1;
    }
    bool figuresAbove = false;
    for (const auto &[row, fit] : rowFit) {
        const auto &[words, withFigure] = fit;
        if (row <= titles)
            continue;
        // Words in most of the columns of figures: a word or two where a figure was not
        // read (a selected row's, a faint one's) leaves the rows where they are.
        const bool ofWords = words >= 2 && words * 3 >= figureColumns * 2 && words > withFigure * 2;
        if (ofWords && !(row == 1 && groupedHeader)) {
            for (size_t j = 0; j < cells.size(); ++j) {
                if (cells[j].rows.lower > 0 && !cells[j].text.isEmpty() && (!figuresAbove || cells[j].rows.lower == row))
                    doubt[j] = true;
            }
            if (!figuresAbove)
                break;
        }
        figuresAbove = figuresAbove || withFigure > 0;
    }
    return doubt;
}
