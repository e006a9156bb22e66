#include "history/HistoryCounts.h"

void HistoryCounts::recount(const QList<ClipItem> &items)
{
    m_counts = HistoryFilter::Counts();
    m_counted.clear();
    m_counted.reserve(items.size());
    for (const ClipItem &clip : items)
        count(clip);
}

void HistoryCounts::apply(const QList<ClipItem> &items, const ClipListChange &change)
{
    if (change.everything) {
        recount(items);
        return;
    }
    for (const QUuid &id : change.removed)
        forget(id);
    for (const QUuid &id : change.changed)
        forget(id);
    if (change.inserted.isEmpty() && change.changed.isEmpty())
        return;
    // A capture comes first in the history: most changes are found at once.
    qsizetype wanted = change.inserted.size() + change.changed.size();
    for (qsizetype i = 0; i < items.size() && wanted > 0; ++i) {
        const ClipItem &clip = items.at(i);
        if (change.inserted.contains(clip.id) || change.changed.contains(clip.id)) {
            count(clip);
            --wanted;
        }
    }
}

void HistoryCounts::count(const ClipItem &clip)
{
    // The type alone, from the clip's prepared form when it has one: counting thousands
    // of clips a pass brought works out no titles and keeps nothing of them but this.
    Counted counted{clip.captureType(), clip.favorite().value_or(false), clip.groupID()};
    // Counted already (a list that names it twice): as it is now.
    forget(clip.id);
    m_counted.insert(clip.id, counted);
    add(counted, +1);
}

void HistoryCounts::forget(const QUuid &id)
{
    const auto found = m_counted.constFind(id);
    if (found == m_counted.cend())
        return;
    add(*found, -1);
    m_counted.erase(found);
}

void HistoryCounts::add(const Counted &counted, int sign)
{
    m_counts.all += sign;
    m_counts.favorites += counted.favorite ? sign : 0;
    m_counts.types[size_t(CaptureType::Case(counted.type))] += sign;
    if (counted.group) {
        int &inGroup = m_counts.groups[*counted.group];
        inGroup += sign;
        if (inGroup == 0)
            m_counts.groups.remove(*counted.group);
    }
}
