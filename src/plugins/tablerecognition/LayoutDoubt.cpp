#include "LayoutDoubt.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <map>

int LayoutDoubt::figures(const QString &text)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A figure is digits and the signs between them, after a sign or a currency's mark at
    // most; a name with a digit in it ("MP4", "14.png") is a word.
    static const QRegularExpression figure(QStringLiteral("^[-+−±¥$€£#(（]*\\d[\\d.,:/%\\-)）]*$"));
    return int(std::count_if(words.begin(), words.end(), [](const QString &word) { return figure.match(word).hasMatch(); }));
}

std::vector<bool> LayoutDoubt::doubted(const std::vector<Cell> &cells)
{
    std::vector<bool> doubt(cells.size(), false);
    // How many figures each column's body cells hold, and how often.
    std::map<int, std::map<int, int>> figuresIn;
    for (const Cell &cell : cells) {
        if (cell.rows.lower > 0 && cell.columns.count() == 1 && !cell.text.isEmpty())
            ++figuresIn[cell.columns.lower][figures(cell.text)];
    }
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
    return doubt;
}
