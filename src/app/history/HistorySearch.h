#pragma once

#include "clips/ClipItem.h"

#include <QList>
#include <QString>

class ClipboardStore;

// The store's visible clips (its search applied, pinned first, newest first) for the
// history window, as the user types. Every clip in display order is taken from the store
// once (`base`); an answer is the positions in it of the clips the search finds, so no
// clip is copied per keystroke. A query that extends the last one is looked for only
// among the clips the last one found, and deleting characters returns to answers already
// known. Each answer is exactly the store's visibleItems(), by the same rule (ClipSearch)
// and in the same order. What is known is forgotten whenever the clips change.
// Main thread only.
class HistorySearch {
public:
    struct Found {
        QList<ClipItem> base;
        QList<int> rows; // positions in `base`, ascending
    };
    Found visible(const ClipboardStore &store);
    void forget();

private:
    struct Step {
        QString query; // prepared: trimmed and composed
        QList<int> rows;
    };
    QList<ClipItem> m_base;
    bool m_hasBase = false;
    QList<Step> m_steps;
};
