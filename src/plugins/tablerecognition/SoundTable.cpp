/*
 * Lets cells claim grid positions in list order, so an earlier cell keeps its place and a later
 * one shrinks around it. Each cell's top left corner is moved to a free position first, then its
 * far edges are pulled in. The map of claimed positions stores indexes into the new list, which
 * hold because that list only grows.
 */
#include "SoundTable.h"

#include <QSet>

#include <algorithm>

void SoundTable::make(RecognizedTable &table)
{
    using Position = RecognizedTable::Position;
    QHash<qint64, qsizetype> owner; // grid position -> the cell holding it
    // The unsigned cast keeps a negative column from overwriting the row's upper half.
    const auto key = [](int row, int column) { return (qint64(row) << 32) | quint32(column); };
    const auto free = [&](const RecognizedCell &cell) {
        for (int r = cell.rows.lower; r <= cell.rows.upper; ++r) {
            for (int c = cell.columns.lower; c <= cell.columns.upper; ++c) {
                if (owner.contains(key(r, c)))
                    return false;
            }
        }
        return true;
    };
    QList<RecognizedCell> kept;
    for (RecognizedCell cell : std::as_const(table.cells)) {
        if (cell.rows.lower > cell.rows.upper || cell.columns.lower > cell.columns.upper) {
            kept.append(cell); // refused whole as before: no position to save it in
            continue;
        }
        const Position first{cell.rows.lower, cell.columns.lower};
        // Its first free position, from the left, then from the top.
        while (owner.contains(key(cell.rows.lower, cell.columns.lower)) && cell.columns.lower < cell.columns.upper)
            ++cell.columns.lower;
        // Still taken here means the columns ran out, so only the span's last column is searched
        // downwards.
        while (owner.contains(key(cell.rows.lower, cell.columns.lower)) && cell.rows.lower < cell.rows.upper)
            ++cell.rows.lower;
        if (owner.contains(key(cell.rows.lower, cell.columns.lower))) {
            const qsizetype holder = owner.value(key(cell.rows.lower, cell.columns.lower));
            if (!cell.text.isEmpty()) {
                QString &text = kept[holder].text;
                text = text.isEmpty() ? cell.text : text + u' ' + cell.text;
            }
            const Position at{kept[holder].rows.lower, kept[holder].columns.lower};
            table.unread.removeOne(first);
            if (!table.unread.contains(at))
                table.unread.append(at);
            continue;
        }
        // A mark for checking moves with the cell.
        if (const qsizetype marked = table.unread.indexOf(first); marked >= 0)
            table.unread[marked] = {cell.rows.lower, cell.columns.lower};
        // The widest, then tallest, free span from there.
        while (!free(cell) && cell.columns.upper > cell.columns.lower)
            --cell.columns.upper;
        // Rows give way only once one column is left; the corner is free, so this ends at a single
        // position at worst.
        while (!free(cell) && cell.rows.upper > cell.rows.lower)
            --cell.rows.upper;
        // Must run before the append: the list's size is then this cell's own index.
        for (int r = cell.rows.lower; r <= cell.rows.upper; ++r) {
            for (int c = cell.columns.lower; c <= cell.columns.upper; ++c)
                owner.insert(key(r, c), kept.size());
        }
        kept.append(cell);
    }
    table.cells = kept;
}
