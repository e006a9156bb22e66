#pragma once

#include "clips/ClipItem.h"

#include <QList>
#include <QSet>
#include <QUuid>

// What one change of a list of clips did, by id, for whoever follows the list row by row
// instead of reading it all again: the clips that came, the clips that went, and the
// clips that stayed but differ (marks, date, and so perhaps their place). A clip is in at
// most one of the three. `everything` says that what changed is not known: read it all.
class ClipListChange {
public:
    bool everything = false;
    QSet<QUuid> inserted;
    QSet<QUuid> removed;
    QSet<QUuid> changed;

    // The steps of one change, in the order they happened: a clip that came and went
    // within it left no trace, one that went and came back changed.
    void noteInserted(const QUuid &id);
    void noteRemoved(const QUuid &id);
    void noteChanged(const QUuid &id);
    // Adds what a later change did: the two as one change (for a view that takes several
    // changes in at once).
    void follow(const ClipListChange &later);

    bool isEmpty() const { return !everything && inserted.isEmpty() && removed.isEmpty() && changed.isEmpty(); }
    // Whether the clip may have come, gone, moved or changed.
    bool touches(const QUuid &id) const
    {
        return everything || changed.contains(id) || inserted.contains(id) || removed.contains(id);
    }

    // The change that makes `after` of `before`: one look at each clip of both lists. A
    // clip whose id both hold is changed when it differs in anything.
    static ClipListChange between(const QList<ClipItem> &before, const QList<ClipItem> &after);
};
