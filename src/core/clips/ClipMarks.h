#pragma once

#include "clips/ClipItem.h"

#include <QDateTime>

#include <optional>

// A clip's two marks, pin and favourite, each with the time the user last decided it.
// Copies of one clip on several computers agree on each mark separately: the later
// decision wins, whichever computer made it, so that taking a mark away travels as
// surely as setting it. A mark without a time (written before the times were kept, or
// never changed since) counts as older than any decided one; between two equally old
// decisions the set mark wins, as a mark present always did.
//
// The rule is a join: applied in any order, any number of times, every computer ends
// with the same marks.
class ClipMarks {
public:
    bool pinned = false;
    std::optional<QDateTime> pinnedChangedAt;
    std::optional<bool> favorite;
    std::optional<QDateTime> favoriteChangedAt;

    static ClipMarks of(const ClipItem &clip);
    // Whether any mark carries the time of a decision.
    bool decided() const { return pinnedChangedAt || favoriteChangedAt; }

    // Takes over each mark of `other` that wins over `clip`'s own; true when `clip`
    // changed.
    static bool takeLater(ClipItem &clip, const ClipMarks &other);
    static bool takeLater(ClipItem &clip, const ClipItem &other) { return takeLater(clip, of(other)); }

    // The user's own decisions, timed now.
    static void setPinned(ClipItem &clip, bool on, const QDateTime &now);
    static void setFavorite(ClipItem &clip, bool on, const QDateTime &now);
};
