/*
 * Decides which clips a sidebar filter lets through. accepts() judges one clip, filteredRows()
 * applies it to row numbers, and filtered() runs that over all rows and turns the numbers back
 * into clips, so the order is kept throughout.
 */
#include "history/HistoryFilter.h"

#include "history/ClipFacts.h"
#include "support/UuidText.h"

#include <numeric>

QString HistoryFilter::groupTag(const QUuid &groupID)
{
    return groupPrefix + UuidText::toString(groupID);
}

bool HistoryFilter::accepts(const QString &filter, const ClipItem &clip, ClipFacts &facts)
{
    if (filter == favorites)
        return clip.favorite().value_or(false);
    if (filter == recent)
        return true;
    // Compared as text, so both sides must be written by UuidText, as groupTag() does; a clip
    // without a group never matches.
    if (filter.startsWith(groupPrefix))
        return clip.groupID() && UuidText::toString(*clip.groupID()) == filter.mid(groupPrefix.size());
    if (const std::optional<CaptureType> type = CaptureType::fromRawValue(filter))
        return facts.type(clip) == *type;
    return true;
}

QList<int> HistoryFilter::filteredRows(const QList<ClipItem> &base, const QList<int> &rows, const QString &filter,
                                       ClipFacts &facts)
{
    // Nothing to test here, so no clip is looked at and no facts are worked out.
    if (filter == recent)
        return rows;
    QList<int> kept;
    for (int row : rows) {
        // Each number in `rows` must be a valid position in `base`; none is checked.
        if (accepts(filter, base[row], facts))
            kept.append(row);
    }
    return kept;
}

QList<ClipItem> HistoryFilter::filtered(const QList<ClipItem> &visible, const QString &filter, ClipFacts &facts)
{
    QList<int> all(visible.size());
    std::iota(all.begin(), all.end(), 0);
    QList<ClipItem> kept;
    for (int row : filteredRows(visible, all, filter, facts))
        kept.append(visible[row]);
    return kept;
}
