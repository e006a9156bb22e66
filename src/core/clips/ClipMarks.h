#pragma once

#include "clips/ClipItem.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// What the user decides about a clip apart from its content: pin, favourite and group,
// each with the time the user last decided it. Copies of one clip on several computers
// agree on each on its own: the later decision wins, whichever computer made it, so that
// taking a mark away (or a clip out of its group) travels as surely as setting it. A
// decision without a time (written before the times were kept, or never changed since)
// counts as older than any timed one; between two equally old decisions the set mark
// wins, as a mark present always did, and of two groups the smaller id.
//
// The rule is a join: applied in any order, any number of times, every computer ends
// with the same marks, written the same way (canonical()).
class ClipMarks {
public:
    bool pinned = false;
    std::optional<QDateTime> pinnedChangedAt;
    std::optional<bool> favorite;
    std::optional<QDateTime> favoriteChangedAt;
    std::optional<QUuid> groupID;
    std::optional<QDateTime> groupChangedAt;

    static ClipMarks of(const ClipItem &clip);
    // Whether any of them carries the time of a decision.
    bool decided() const { return pinnedChangedAt || favoriteChangedAt || groupChangedAt; }
    // The latest decision's time (invalid when none is timed).
    QDateTime latest() const;
    bool operator==(const ClipMarks &other) const = default;

    // Takes over each decision of `other` that wins over `clip`'s own, then writes the
    // result canonically; true when `clip` changed.
    static bool takeLater(ClipItem &clip, const ClipMarks &other);
    static bool takeLater(ClipItem &clip, const ClipItem &other) { return takeLater(clip, of(other)); }
    // Sets the clip's marks to these; a mark the clip already holds is left as it is, so
    // that the clip's copies keep sharing what they share.
    void applyTo(ClipItem &clip) const;
    // The same join between two sets of marks.
    static ClipMarks joined(const ClipMarks &marks, const ClipMarks &other);
    // One way of writing each state, so that equal decisions are equal clips: a
    // favourite taken away at a known time is stored as false, an untimed one as absent.
    static bool canonical(ClipItem &clip);

    // The user's own decisions. Each is timed after the decision it replaces, whatever
    // this computer's clock says (a hybrid logical clock: the later of `now` and the
    // replaced decision's time plus a millisecond), so that it wins on every computer
    // even when the replaced one came from a clock running ahead.
    static void setPinned(ClipItem &clip, bool on, const QDateTime &now);
    static void setFavorite(ClipItem &clip, bool on, const QDateTime &now);
    static void setGroup(ClipItem &clip, const std::optional<QUuid> &group, const QDateTime &now);
    // The time of a decision that replaces one made at `replaced`.
    static QDateTime after(const std::optional<QDateTime> &replaced, const QDateTime &now);

    // How far ahead of this computer's clock another computer's dates are taken as they
    // are. Real clocks differ by hours (a dual-boot machine keeps its hardware clock in
    // local time, up to 14 h off); a date beyond that is no clock's but a damaged or
    // foreign file's, and is not followed.
    static constexpr qint64 clockAllowanceSeconds = 86'400;
    // The latest date this computer follows now.
    static QDateTime horizon(const QDateTime &now) { return now.addSecs(clockAllowanceSeconds); }
};
