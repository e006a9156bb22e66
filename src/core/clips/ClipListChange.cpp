/*
 * Folds single steps, or a whole later change, into three id sets that stay disjoint, so each step
 * first checks where the id already stands. The same sets can also be worked out from two full
 * lists.
 */
#include "clips/ClipListChange.h"

#include <QHash>

void ClipListChange::noteInserted(const QUuid &id)
{
    // An id in `removed` was in the list before this change began, so its return nets out as
    // changed, not inserted.
    if (removed.remove(id))
        changed.insert(id);
    else if (!changed.contains(id))
        inserted.insert(id);
}

void ClipListChange::noteRemoved(const QUuid &id)
{
    if (inserted.remove(id))
        return;
    // Keeps the sets disjoint: a clip changed and then removed is reported only as removed.
    changed.remove(id);
    removed.insert(id);
}

void ClipListChange::noteChanged(const QUuid &id)
{
    if (!inserted.contains(id) && !removed.contains(id))
        changed.insert(id);
}

void ClipListChange::follow(const ClipListChange &later)
{
    everything = everything || later.everything;
    // Within `later` each clip is in the one set that says what happened to it there.
    for (const QUuid &id : later.removed)
        noteRemoved(id);
    for (const QUuid &id : later.inserted)
        noteInserted(id);
    for (const QUuid &id : later.changed)
        noteChanged(id);
}

ClipListChange ClipListChange::between(const QList<ClipItem> &before, const QList<ClipItem> &after)
{
    ClipListChange change;
    QHash<QUuid, qsizetype> earlier;
    earlier.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        earlier.insert(before.at(i).id, i);
    for (const ClipItem &clip : after) {
        const auto found = earlier.constFind(clip.id);
        if (found == earlier.cend()) {
            change.inserted.insert(clip.id);
            continue;
        }
        // Positions are not compared: an equal clip at another index is not reported.
        if (!(before.at(*found) == clip))
            change.changed.insert(clip.id);
        // What is left in `earlier` after the loop is what `after` lacks: from A, B to B, C, only
        // A remains and is removed.
        earlier.erase(found);
    }
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        change.removed.insert(it.key());
    return change;
}
