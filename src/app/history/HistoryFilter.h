#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipGroup.h"
#include "clips/ClipItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>

class ClipFacts;

// The history window's sidebar filter as text: "recent" (every clip), "favorites",
// "group:" followed by a group's upper-case UUID, or a capture type's raw value ("text",
// "link", ...). Any other text lists every clip, as "recent" does. The list shows the
// store's visible clips (its search, pinned first, newest first) narrowed by the filter,
// in their order. Pure apart from the facts cache; main thread only.
class HistoryFilter {
public:
    static inline const QString recent = QStringLiteral("recent");
    static inline const QString favorites = QStringLiteral("favorites");
    static inline const QString groupPrefix = QStringLiteral("group:");

    static QString groupTag(const QUuid &groupID);
    // Whether the filter lets the clip through.
    static bool accepts(const QString &filter, const ClipItem &clip, ClipFacts &facts);
    // The clips of `visible` that the filter lets through, in their order.
    static QList<ClipItem> filtered(const QList<ClipItem> &visible, const QString &filter, ClipFacts &facts);
    // The same for the clips at `rows` of `base`: the rows that pass.
    static QList<int> filteredRows(const QList<ClipItem> &base, const QList<int> &rows, const QString &filter,
                                   ClipFacts &facts);

    // The numbers beside the sidebar's rows: always of the whole history (HistoryCounts).
    struct Counts {
        int all = 0;
        int favorites = 0;
        std::array<int, 7> types{};
        QHash<QUuid, int> groups;
        bool operator==(const Counts &) const = default;
    };
};
