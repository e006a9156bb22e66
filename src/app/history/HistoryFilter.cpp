#include "history/HistoryFilter.h"

#include "history/ClipFacts.h"
#include "support/UuidText.h"

QString HistoryFilter::groupTag(const QUuid &groupID)
{
    return groupPrefix + UuidText::toString(groupID);
}

bool HistoryFilter::accepts(const QString &filter, const ClipItem &clip, ClipFacts &facts)
{
    if (filter == favorites)
        return clip.favorite.value_or(false);
    if (filter == recent)
        return true;
    if (filter.startsWith(groupPrefix))
        return clip.groupID && UuidText::toString(*clip.groupID) == filter.mid(groupPrefix.size());
    if (const std::optional<CaptureType> type = CaptureType::fromRawValue(filter))
        return facts.type(clip) == *type;
    return true;
}

QList<ClipItem> HistoryFilter::filtered(const QList<ClipItem> &visible, const QString &filter, ClipFacts &facts)
{
    if (filter == recent)
        return visible;
    QList<ClipItem> kept;
    for (const ClipItem &clip : visible) {
        if (accepts(filter, clip, facts))
            kept.append(clip);
    }
    return kept;
}

HistoryFilter::Counts HistoryFilter::counts(const QList<ClipItem> &items, ClipFacts &facts)
{
    Counts counts;
    counts.all = int(items.size());
    for (const ClipItem &clip : items) {
        counts.favorites += clip.favorite.value_or(false);
        ++counts.types[size_t(CaptureType::Case(facts.type(clip)))];
        if (clip.groupID)
            ++counts.groups[*clip.groupID];
    }
    return counts;
}
