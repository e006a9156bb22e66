#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipItem.h"
#include "clips/ClipListChange.h"
#include "history/HistoryFilter.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <optional>

// The numbers beside the history window's sidebar rows, kept up to date change by
// change: what each clip was counted as is remembered, so that a change of a few clips
// costs a look at those clips, and a sync pass that brings thousands one walk over the
// history, never a recount of every clip's kind. Main thread only.
class HistoryCounts {
public:
    const HistoryFilter::Counts &counts() const { return m_counts; }
    // Counts every clip of `items` anew.
    void recount(const QList<ClipItem> &items);
    // Follows a change of the clips: `items` is the history after it.
    void apply(const QList<ClipItem> &items, const ClipListChange &change);

private:
    struct Counted {
        CaptureType type = CaptureType::text;
        bool favorite = false;
        std::optional<QUuid> group;
    };
    void count(const ClipItem &clip);
    void forget(const QUuid &id);
    void add(const Counted &counted, int sign);

    HistoryFilter::Counts m_counts;
    QHash<QUuid, Counted> m_counted;
};
