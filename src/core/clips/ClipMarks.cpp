/*
 * Merges the pin, favourite and group of two copies of a clip and times new decisions about them.
 * A merge reads the marks out of the clip, settles each through join(), writes them back when one
 * changed and ends with canonical(). The setters change one mark in place and take its time from
 * after(), the time a later merge compares. Nothing is kept between calls: the state is in the
 * clip passed in.
 */
#include "clips/ClipMarks.h"

namespace {

// Whether `value` decided at `at` wins over `here` decided at `hereAt`. `preferred`
// tells which of two different values wins between equally old decisions.
template <typename T, typename Prefer>
bool wins(const T &value, const std::optional<QDateTime> &at, const T &here, const std::optional<QDateTime> &hereAt,
          Prefer preferred)
{
    if (value == here)
        return false;
    // Exactly one side is timed here, so `value` wins just when it is the timed one.
    if (at.has_value() != hereAt.has_value())
        return at.has_value();
    if (at && *at != *hereAt)
        return *at > *hereAt;
    // Reached only by two different values that are both untimed or share one time. The choice
    // must not depend on which side is `here`, or two computers would each keep their own value.
    return preferred(value, here);
}

// The same value keeps the later time, so that an older decision arriving afterwards
// cannot win against it.
bool keepLaterTime(std::optional<QDateTime> &time, const std::optional<QDateTime> &other)
{
    if (!other || (time && *time >= *other))
        return false;
    time = other;
    return true;
}

template <typename T, typename Prefer>
bool join(T &value, std::optional<QDateTime> &time, const T &other, const std::optional<QDateTime> &otherTime,
          Prefer preferred)
{
    bool changed = false;
    if (wins(other, otherTime, value, time, preferred)) {
        value = other;
        time = otherTime;
        return true;
    }
    if (value == other)
        changed = keepLaterTime(time, otherTime);
    return changed;
}

} // namespace

ClipMarks ClipMarks::of(const ClipItem &clip)
{
    return ClipMarks{clip.pinned,  clip.pinnedChangedAt(), clip.favorite(),
                     clip.favoriteChangedAt(), clip.groupID(), clip.groupChangedAt()};
}

QDateTime ClipMarks::latest() const
{
    QDateTime last;
    for (const std::optional<QDateTime> &at : {pinnedChangedAt, favoriteChangedAt, groupChangedAt}) {
        if (at && (!last.isValid() || *at > last))
            last = *at;
    }
    return last;
}

bool ClipMarks::takeLater(ClipItem &clip, const ClipMarks &other)
{
    ClipMarks marks = of(clip);
    const auto setWins = [](bool value, bool) { return value; };
    bool changed = join(marks.pinned, marks.pinnedChangedAt, other.pinned, other.pinnedChangedAt, setWins);
    // An absent favourite is joined as false, so the two do not count as different values; between
    // them only a later time is taken over.
    bool favourite = marks.favorite.value_or(false);
    if (join(favourite, marks.favoriteChangedAt, other.favorite.value_or(false), other.favoriteChangedAt, setWins)) {
        marks.favorite = favourite;
        changed = true;
    }
    const auto groupWins = [](const std::optional<QUuid> &value, const std::optional<QUuid> &here) {
        return value && (!here || *value < *here);
    };
    // join() stands before the `||` so that it runs even when an earlier mark has changed.
    changed = join(marks.groupID, marks.groupChangedAt, other.groupID, other.groupChangedAt, groupWins) || changed;
    if (changed)
        marks.applyTo(clip);
    // Called first so that it also rewrites a clip that kept all its own marks.
    return canonical(clip) || changed;
}

void ClipMarks::applyTo(ClipItem &clip) const
{
    clip.pinned = pinned;
    clip.setPinnedChangedAt(pinnedChangedAt);
    clip.setFavorite(favorite);
    clip.setFavoriteChangedAt(favoriteChangedAt);
    clip.setGroupID(groupID);
    clip.setGroupChangedAt(groupChangedAt);
}

ClipMarks ClipMarks::joined(const ClipMarks &marks, const ClipMarks &other)
{
    // A default clip carries the marks through takeLater(), so both joins share one set of rules
    // and the result is canonical.
    ClipItem clip;
    marks.applyTo(clip);
    takeLater(clip, other);
    return of(clip);
}

bool ClipMarks::canonical(ClipItem &clip)
{
    const bool favourite = clip.favorite().value_or(false);
    const std::optional<bool> written
        = favourite || clip.favoriteChangedAt() ? std::optional<bool>(favourite) : std::nullopt;
    if (clip.favorite() == written)
        return false;
    clip.setFavorite(written);
    return true;
}

// With `now` at 300 ms, a decision replaced at 500 ms gives 501 ms, and one replaced at 200 ms
// gives 300 ms.
QDateTime ClipMarks::after(const std::optional<QDateTime> &replaced, const QDateTime &now)
{
    if (replaced && replaced->addMSecs(1) > now)
        return replaced->addMSecs(1);
    return now;
}

void ClipMarks::setPinned(ClipItem &clip, bool on, const QDateTime &now)
{
    // The time moves on even when the mark already has this value, so repeating a decision renews
    // it.
    clip.setPinnedChangedAt(after(clip.pinnedChangedAt(), now));
    clip.pinned = on;
}

void ClipMarks::setFavorite(ClipItem &clip, bool on, const QDateTime &now)
{
    clip.setFavoriteChangedAt(after(clip.favoriteChangedAt(), now));
    clip.setFavorite(on);
}

void ClipMarks::setGroup(ClipItem &clip, const std::optional<QUuid> &group, const QDateTime &now)
{
    clip.setGroupChangedAt(after(clip.groupChangedAt(), now));
    clip.setGroupID(group);
}
