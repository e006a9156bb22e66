#pragma once

// How a table recognised in a picture of bench/tablesets compares with the picture's
// truth (truth.json: every grid position's text, the merged cells, the lines of text
// outside the table): the figures BM_CopiedTables adds up.

#include "tables/RecognizedTable.h"
#include "tables/TableResult.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <set>

namespace CopiedTableScore {

// One picture of bench/tablesets read back against its truth.
struct CopiedScore {
    int cells = 0;
    int exact = 0;
    int silentNumbers = 0; // cells holding a digit, read otherwise, not marked
    int silentMarks = 0;   // cells holding ✓ or ✗, read otherwise, not marked
    int marked = 0;
    int markedRight = 0; // cells read exactly and marked all the same: a mark that tells nothing
    bool grid = false;
    bool refused = false;  // an error or no table: the user is told, nothing changes silently
    int extraTables = 0;   // tables more than the picture's one (the best read is scored)
};

inline QString cellAddress(int row, int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    return letters + QString::number(row + 1);
}

inline CopiedScore scoreTable(const QJsonObject &truth, const RecognizedTable &table, QStringList *misreads);

// The picture's one table: where the recogniser found several (a window's boxes taken for
// tables too), the one read best is scored and its grid is not right, since the workbook
// holds the others as well.
inline CopiedScore scoreCopied(const QJsonObject &truth, const TableResult<QList<RecognizedTable>> &result, QStringList *misreads)
{
    if (result.ok() && result.value().size() > 1) {
        CopiedScore best;
        QStringList bestMisreads;
        for (qsizetype i = 0; i < result.value().size(); ++i) {
            QStringList wrong;
            const CopiedScore s = scoreTable(truth, result.value()[i], misreads ? &wrong : nullptr);
            if (i == 0 || s.exact > best.exact) {
                best = s;
                bestMisreads = wrong;
            }
        }
        best.grid = false;
        best.extraTables = int(result.value().size()) - 1;
        if (misreads)
            misreads->append(QStringLiteral("%1 tables, the best read: ").arg(result.value().size()) + bestMisreads.join(QStringLiteral("; ")));
        return best;
    }
    if (!result.ok() || result.value().isEmpty()) {
        CopiedScore s = scoreTable(truth, RecognizedTable{}, nullptr);
        if (misreads)
            misreads->append(result.ok() ? QStringLiteral("no table") : QStringLiteral("refused (error %1)").arg(int(result.error().kind)));
        return s;
    }
    return scoreTable(truth, result.value().first(), misreads);
}

inline CopiedScore scoreTable(const QJsonObject &truth, const RecognizedTable &table, QStringList *misreads)
{
    CopiedScore s;
    QList<QStringList> want;
    for (const QJsonValue &row : truth[QStringLiteral("rows")].toArray()) {
        QStringList texts;
        for (const QJsonValue &text : row.toArray())
            texts.append(text.toString());
        want.append(texts);
    }
    std::set<QString> wantMerges;
    for (const QJsonValue &merge : truth[QStringLiteral("merges")].toArray())
        wantMerges.insert(merge.toString());
    for (const QStringList &row : want)
        s.cells += int(std::count_if(row.begin(), row.end(), [](const QString &t) { return !t.isEmpty(); }));
    TableResult<RecognizedTable::Worksheet> sheet = table.worksheet();
    if (!sheet.ok()) {
        s.refused = true;
        if (misreads)
            misreads->append(QStringLiteral("refused (error %1)").arg(int(sheet.error().kind)));
        return s;
    }
    const std::optional<RecognizedTable::Worksheet> got = std::move(sheet).value();
    QList<QStringList> rows = got->rows;
    std::set<QString> merges(got->merges.begin(), got->merges.end());
    // Every commented cell, whether nothing was read there or what was read is in doubt.
    QList<RecognizedTable::Position> unread = got->unread + got->doubted;
    // Where the picture has lines of text outside the table (a window's title and sentences,
    // a caption, a terminal's prompt), the table may keep as many as lines above and below
    // its grid, and the grid alone is compared. More lines than that, or any in a picture
    // of a table alone, stand as the sheet shows them: rows the grid does not have.
    const int above = int(table.header.size());
    const int below = int(table.footer.size());
    if ((above > 0 || below > 0) && above <= truth[QStringLiteral("above")].toArray().size()
        && below <= truth[QStringLiteral("below")].toArray().size()) {
        rows = rows.mid(above, rows.size() - above - below);
        merges.clear();
        for (const RecognizedCell &cell : table.cells) {
            if (cell.rows.count() > 1 || cell.columns.count() > 1)
                merges.insert(cellAddress(cell.rows.lower, cell.columns.lower) + u':'
                              + cellAddress(cell.rows.upper, cell.columns.upper));
        }
        unread.clear();
        for (const RecognizedTable::Position &p : got->unread + got->doubted)
            unread.append({p.row - above, p.column});
    }
    s.grid = rows.size() == want.size() && !rows.isEmpty() && rows.first().size() == want.first().size() && merges == wantMerges;
    if (misreads && !s.grid) {
        misreads->append(QStringLiteral("grid %1x%2 for %3x%4, merges [%5] for [%6]")
                             .arg(rows.size()).arg(rows.isEmpty() ? 0 : rows.first().size())
                             .arg(want.size()).arg(want.first().size())
                             .arg(QStringList(merges.begin(), merges.end()).join(u' '),
                                  QStringList(wantMerges.begin(), wantMerges.end()).join(u' ')));
    }
    QSet<std::pair<int, int>> marks;
    for (const RecognizedTable::Position &p : unread)
        marks.insert({p.row, p.column});
    s.marked = int(marks.size());
    for (int r = 0; r < want.size(); ++r) {
        for (int c = 0; c < want[r].size(); ++c) {
            const QString &text = want[r][c];
            if (text.isEmpty())
                continue;
            const QString read = r < rows.size() && c < rows[r].size() ? rows[r][c] : QStringLiteral("(none)");
            if (read == text) {
                ++s.exact;
                if (marks.contains({r, c})) {
                    ++s.markedRight;
                    if (misreads)
                        misreads->append(QStringLiteral("\"%1\" marked though right").arg(text));
                }
                continue;
            }
            const bool marked = marks.contains({r, c});
            if (!marked && (text == QStringLiteral("✓") || text == QStringLiteral("✗")))
                ++s.silentMarks;
            else if (!marked && std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); }))
                ++s.silentNumbers;
            if (misreads)
                misreads->append(QStringLiteral("\"%1\" -> \"%2\"%3").arg(text, read, marked ? QStringLiteral(" (marked)") : QString()));
        }
    }
    return s;
}

} // namespace CopiedTableScore
