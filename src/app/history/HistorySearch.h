#pragma once

#include "clips/ClipItem.h"

#include <QList>
#include <QString>

class ClipboardStore;

// The store's visible clips (its search applied, pinned first, newest first) for the
// history window, as the user types. An answer is the store's clips as they are (shared,
// not copied) with the positions among them of the clips the search finds, in display
// order, so no clip is copied per keystroke. A query that extends the last one is looked
// for only among the clips the last one found, and deleting characters returns to
// answers already known. Each answer is exactly the store's visibleItems(), by the same
// rule (ClipSearch) and in the same order. What is known is forgotten whenever the clips
// change (forget()); nothing of the store's is held between answers, so the store
// changes its clips in place. Main thread only.
class HistorySearch {
public:
    struct Found {
        QList<ClipItem> base; // the store's clips, in its own order
        QList<int> rows;      // positions in `base`, in display order
    };
    Found visible(const ClipboardStore &store);
    // The same for a list of clips and a search text of the store's (any thread): what
    // is known then holds for the store while it holds that list.
    Found visible(const QList<ClipItem> &items, const QString &search);
    void forget();

private:
    struct Step {
        QString query; // prepared: trimmed and composed
        QList<int> rows;
    };
    QList<Step> m_steps;
};
