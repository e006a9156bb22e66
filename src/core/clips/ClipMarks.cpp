#include "clips/ClipMarks.h"

namespace {

// Whether the decision (on, at) wins over (here, hereAt).
bool wins(bool on, const std::optional<QDateTime> &at, bool here, const std::optional<QDateTime> &hereAt)
{
    if (on == here)
        return false;
    if (at.has_value() != hereAt.has_value())
        return at.has_value();
    if (at && *at != *hereAt)
        return *at > *hereAt;
    return on;
}

} // namespace

ClipMarks ClipMarks::of(const ClipItem &clip)
{
    return ClipMarks{clip.pinned, clip.pinnedChangedAt, clip.favorite, clip.favoriteChangedAt};
}

bool ClipMarks::takeLater(ClipItem &clip, const ClipMarks &other)
{
    bool changed = false;
    if (wins(other.pinned, other.pinnedChangedAt, clip.pinned, clip.pinnedChangedAt)) {
        clip.pinned = other.pinned;
        changed = true;
    }
    // Equal marks keep the later time, so that an older decision arriving afterwards
    // cannot win against it.
    if (clip.pinned == other.pinned && other.pinnedChangedAt
        && (!clip.pinnedChangedAt || *other.pinnedChangedAt > *clip.pinnedChangedAt)) {
        clip.pinnedChangedAt = other.pinnedChangedAt;
        changed = true;
    }
    const bool favourite = clip.favorite.value_or(false);
    const bool otherFavourite = other.favorite.value_or(false);
    if (wins(otherFavourite, other.favoriteChangedAt, favourite, clip.favoriteChangedAt)) {
        clip.favorite = other.favorite;
        changed = true;
    }
    if (clip.favorite.value_or(false) == otherFavourite && other.favoriteChangedAt
        && (!clip.favoriteChangedAt || *other.favoriteChangedAt > *clip.favoriteChangedAt)) {
        clip.favoriteChangedAt = other.favoriteChangedAt;
        changed = true;
    }
    return changed;
}

void ClipMarks::setPinned(ClipItem &clip, bool on, const QDateTime &now)
{
    clip.pinned = on;
    clip.pinnedChangedAt = now;
}

void ClipMarks::setFavorite(ClipItem &clip, bool on, const QDateTime &now)
{
    clip.favorite = on;
    clip.favoriteChangedAt = now;
}
