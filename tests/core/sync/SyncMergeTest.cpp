#include "sync/SyncMerge.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-01T12:00:00Z"), Qt::ISODate);
constexpr qint64 day = 86'400;
constexpr qint64 lifetime = SyncMerge::tombstoneLifetimeSeconds;

// Clips are named: the same name gives the same id on every side.
QUuid idOf(const QString &name)
{
    return QUuid::createUuidV5(QUuid(), name);
}

ClipItem clip(const QString &name, qint64 ageSeconds, const QString &text = {})
{
    ClipItem c;
    c.id = idOf(name);
    c.kind = ClipItem::Kind::text;
    c.text = text.isEmpty() ? name : text;
    c.source = QStringLiteral("Editor");
    c.createdAt = now.addSecs(-ageSeconds);
    c.fingerprint = ClipItem::digest(c.text->toUtf8());
    return c;
}

ClipItem pinned(ClipItem c)
{
    c.pinned = true;
    return c;
}

ClipItem favourite(ClipItem c, std::optional<bool> value = true)
{
    c.favorite = value;
    return c;
}

// A pin set (or taken away) by the user at `at`.
ClipItem pinDecided(ClipItem c, bool on, const QDateTime &at)
{
    c.pinned = on;
    c.pinnedChangedAt = at;
    return c;
}

ClipItem favouriteDecided(ClipItem c, bool on, const QDateTime &at)
{
    c.favorite = on;
    c.favoriteChangedAt = at;
    return c;
}

ClipItem withID(ClipItem c, const QString &name)
{
    c.id = idOf(name);
    return c;
}

ClipItem files(const QString &name, const QStringList &paths, qint64 ageSeconds)
{
    ClipItem c;
    c.id = idOf(name);
    c.kind = ClipItem::Kind::files;
    c.filePaths = paths;
    c.createdAt = now.addSecs(-ageSeconds);
    c.fingerprint = ClipItem::digest(paths.join(QLatin1Char('\n')).toUtf8());
    return c;
}

Tombstones tombstones(std::initializer_list<std::pair<const char *, QDateTime>> entries)
{
    Tombstones map;
    for (const auto &[name, at] : entries)
        map.insert(idOf(QString::fromUtf8(name)), at);
    return map;
}

SyncPayload payload(const QList<ClipItem> &items, const Tombstones &deletions = {})
{
    SyncPayload p;
    p.items = items;
    for (auto it = deletions.cbegin(); it != deletions.cend(); ++it)
        p.deletions.append(Deletion{it.key(), it.value()});
    p.savedAt = now.addSecs(-60);
    return p;
}

// "text", "text*" for pinned, "text+" for a favourite.
QStringList described(const QList<ClipItem> &clips)
{
    QStringList out;
    for (const ClipItem &c : clips) {
        QString label = c.kind == ClipItem::Kind::files ? c.filePaths->join(QLatin1Char(',')) : c.text.value_or(QString());
        if (c.pinned)
            label += QLatin1Char('*');
        if (c.favorite.value_or(false))
            label += QLatin1Char('+');
        out.append(label);
    }
    return out;
}

struct MergeCase {
    const char *name;
    QList<ClipItem> local;
    Tombstones localTombstones;
    std::optional<SyncPayload> remote;
    QStringList expected;
    Tombstones expectedTombstones;
    int refused = 0;
    std::function<void(const SyncMerge::Result &)> check = {};
};

void PrintTo(const MergeCase &c, std::ostream *out)
{
    *out << c.name;
}

class MergeRules : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeRules, MergedListAndTombstones)
{
    const MergeCase &c = GetParam();
    const SyncMerge::Result result = SyncMerge::merge(c.local, c.localTombstones, c.remote, now);
    EXPECT_EQ(described(result.merged), c.expected);
    EXPECT_EQ(result.tombstones, c.expectedTombstones);
    EXPECT_EQ(result.refused, c.refused);
    if (c.check)
        c.check(result);
}

const QDateTime hourAgo = now.addSecs(-3600);
const QDateTime twoHoursAgo = now.addSecs(-7200);

INSTANTIATE_TEST_SUITE_P(
    SyncMerge, MergeRules,
    ::testing::Values(
        MergeCase{"NoSharedFileGivesTheLocalListNewestFirst",
                  {clip("old", 600), clip("new", 60)}, {}, std::nullopt, {"new", "old"}, {}},
        MergeCase{"SharedClipThisComputerLacksIsAddedInDateOrder",
                  {clip("here", 600)}, {}, payload({clip("there", 60), clip("older", 6000)}),
                  {"there", "here", "older"}, {}},
        MergeCase{"PinnedElsewhereOnlyPinsTheLocalClipAndLeavesItsContent",
                  {clip("a", 600)}, {}, payload({pinned(clip("a", 5, "edited elsewhere"))}), {"a*"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].createdAt, now.addSecs(-600)); }},
        MergeCase{"AnUnpinnedSharedCopyNeverUnpins",
                  {pinned(clip("a", 600))}, {}, payload({clip("a", 600)}), {"a*"}, {}},
        MergeCase{"PinnedHereStarredThereKeepsBoth",
                  {pinDecided(clip("a", 600), true, hourAgo)}, {},
                  payload({favouriteDecided(clip("a", 600), true, twoHoursAgo)}), {"a*+"}, {}},
        MergeCase{"AnUnpinElsewhereLaterThanThePinHereUnpins",
                  {pinDecided(clip("a", 600), true, twoHoursAgo)}, {},
                  payload({pinDecided(clip("a", 600), false, hourAgo)}), {"a"}, {}},
        MergeCase{"AnUnpinHereIsNotUndoneByTheOlderPinElsewhere",
                  {pinDecided(clip("a", 600), false, hourAgo)}, {},
                  payload({pinDecided(clip("a", 600), true, twoHoursAgo)}), {"a"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].pinnedChangedAt, hourAgo); }},
        MergeCase{"AnUnstarHereIsNotUndoneByAnUndatedStarElsewhere",
                  {favouriteDecided(clip("a", 600), false, hourAgo)}, {},
                  payload({favourite(clip("a", 600))}), {"a"}, {}},
        MergeCase{"AMarksTimeFromAClockAheadIsKeptAsItIs",
                  {pinDecided(clip("a", 600), false, now)}, {},
                  payload({pinDecided(clip("a", 600), true, now.addSecs(day))}), {"a*"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].pinnedChangedAt, now.addSecs(day)); }},
        MergeCase{"AFavouriteTravelsAndAnAbsentFlagChangesNothing",
                  {favourite(clip("fav", 60)), clip("plain", 120)}, {},
                  payload({favourite(clip("fav", 60), std::nullopt), favourite(clip("plain", 120))}),
                  {"fav+", "plain+"}, {}},
        MergeCase{"SameContentUnderAnotherIdIsNotAdded",
                  {clip("a", 600)}, {}, payload({withID(clip("a", 60), QStringLiteral("other"))}), {"a"}, {}},
        MergeCase{"SameFingerprintOfAnotherKindIsAdded",
                  {clip("text", 600, QStringLiteral("/home/u/x"))}, {},
                  payload({files(QStringLiteral("files"), {QStringLiteral("/home/u/x")}, 60)}),
                  {"/home/u/x", "/home/u/x"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].kind, ClipItem::Kind::files); }},
        MergeCase{"TwoSharedClipsWithOneContentAndTwoIdsAreBothAdded",
                  {}, {}, payload({clip("b1", 60, QStringLiteral("b")), clip("b2", 120, QStringLiteral("b"))}),
                  {"b", "b"}, {}},
        MergeCase{"OfTwoSharedClipsWithOneIdTheNewerIsAddedAndTheOtherRaisesItsMarks",
                  {}, {}, payload({pinned(clip("x", 600, QStringLiteral("older"))), clip("x", 60, QStringLiteral("newer"))}),
                  {"newer*"}, {}},
        MergeCase{"LocalClipsStayAheadOfSharedOnesOfTheSameDate",
                  {clip("local", 60)}, {}, payload({clip("shared", 60)}), {"local", "shared"}, {}},
        MergeCase{"TheLaterTombstoneDateWinsLocalLater",
                  {}, tombstones({{"gone", hourAgo}}), payload({}, tombstones({{"gone", twoHoursAgo}})), {},
                  tombstones({{"gone", hourAgo}})},
        MergeCase{"TheLaterTombstoneDateWinsSharedLater",
                  {}, tombstones({{"gone", twoHoursAgo}}), payload({}, tombstones({{"gone", hourAgo}})), {},
                  tombstones({{"gone", hourAgo}})},
        MergeCase{"ADeletedSharedClipIsNotAdded",
                  {}, tombstones({{"gone", hourAgo}}), payload({clip("gone", 2 * 3600)}), {},
                  tombstones({{"gone", hourAgo}})},
        MergeCase{"AClipDeletedElsewhereLeavesThisComputer",
                  {clip("gone", 2 * 3600), clip("kept", 60)}, {}, payload({}, tombstones({{"gone", hourAgo}})),
                  {"kept"}, tombstones({{"gone", hourAgo}})},
        MergeCase{"AClipCopiedAgainAfterItsDeletionStays",
                  {clip("again", 60)}, {}, payload({}, tombstones({{"again", hourAgo}})), {"again"},
                  tombstones({{"again", hourAgo}})},
        MergeCase{"ATombstoneOfExactlyThirtyDaysIsDeadAndItsClipReturns",
                  {}, {}, payload({clip("back", lifetime + day)}, tombstones({{"back", now.addSecs(-lifetime)}})),
                  {"back"}, {}},
        MergeCase{"ATombstoneOneMillisecondYoungerIsLive",
                  {}, {}, payload({clip("out", lifetime + day)}, tombstones({{"out", now.addSecs(-lifetime).addMSecs(1)}})),
                  {}, tombstones({{"out", now.addSecs(-lifetime).addMSecs(1)}})},
        MergeCase{"DatesAheadOfThisClockCountAsNow",
                  {}, {}, payload({clip("future", -day)}, tombstones({{"far", now.addSecs(40 * day)}})),
                  {"future"}, tombstones({{"far", now}}),
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].createdAt, now); }},
        MergeCase{"AClipWhoseFingerprintIsNotItsContentIsRefused",
                  {}, {}, payload({[] { ClipItem c = clip("forged", 60, QStringLiteral("evil"));
                                       c.fingerprint = ClipItem::digest("good");
                                       return c; }()}),
                  {}, {}, 1},
        MergeCase{"FilePathsMustBeAbsolute",
                  {}, {}, payload({files(QStringLiteral("relative"), {QStringLiteral("../etc/passwd")}, 60),
                                   files(QStringLiteral("absolute"), {QStringLiteral("/srv/report.pdf")}, 120)}),
                  {"/srv/report.pdf"}, {}, 1}),
    [](const ::testing::TestParamInfo<MergeCase> &info) { return std::string(info.param.name); });

TEST(SyncMerge, TombstoneHelpersAgreeWithTheMerge)
{
    const Tombstones local = tombstones({{"a", hourAgo}, {"b", twoHoursAgo}});
    const Tombstones other = tombstones({{"a", twoHoursAgo}, {"b", hourAgo}, {"c", now.addSecs(-lifetime)}});
    const Tombstones united = SyncMerge::unite(local, other);
    EXPECT_EQ(united, tombstones({{"a", hourAgo}, {"b", hourAgo}, {"c", now.addSecs(-lifetime)}}));
    EXPECT_EQ(SyncMerge::live(united, now), tombstones({{"a", hourAgo}, {"b", hourAgo}}));

    // A file listing an id twice keeps the later date; written back sorted by id.
    const QList<Deletion> twice{{idOf(QStringLiteral("a")), twoHoursAgo}, {idOf(QStringLiteral("a")), hourAgo}};
    EXPECT_EQ(SyncMerge::fromDeletions(twice), tombstones({{"a", hourAgo}}));
    const QList<Deletion> listed = SyncMerge::toDeletions(united);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].id.toRfc4122() < listed[1].id.toRfc4122() && listed[1].id.toRfc4122() < listed[2].id.toRfc4122());

    // Deleted when the tombstone is at or after the clip's own date.
    ClipItem c = clip("a", 3600);
    EXPECT_TRUE(SyncMerge::isDeleted(c, tombstones({{"a", hourAgo}})));
    EXPECT_FALSE(SyncMerge::isDeleted(c, tombstones({{"a", twoHoursAgo}})));
    EXPECT_FALSE(SyncMerge::isDeleted(c, {}));
}

TEST(SyncMerge, LargeHistoriesMergeWithoutLosingEitherSide)
{
    QList<ClipItem> local;
    QList<ClipItem> remote;
    for (int i = 0; i < 2000; ++i) {
        local.append(clip(QStringLiteral("l%1").arg(i), i * 2));
        remote.append(clip(QStringLiteral("r%1").arg(i), i * 2 + 1));
    }
    // A thousand clips both sides have.
    remote.append(local.mid(0, 1000));
    const SyncMerge::Result result = SyncMerge::merge(local, {}, payload(remote), now);
    ASSERT_EQ(result.merged.size(), 4000);
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < result.merged.size(); ++i) {
        ids.insert(result.merged[i].id);
        if (i > 0) {
            ASSERT_GE(result.merged[i - 1].createdAt, result.merged[i].createdAt);
        }
    }
    EXPECT_EQ(ids.size(), 4000);
}

} // namespace
