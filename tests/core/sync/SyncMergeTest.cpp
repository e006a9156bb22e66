#include "sync/SyncComputer.h"
#include "sync/SyncMerge.h"
#include "sync/SyncedHistory.h"

#include <QJsonArray>

#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <ostream>

namespace {

const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-01T12:00:00Z"), Qt::ISODate);
constexpr qint64 day = 86'400;
constexpr qint64 hour = 3'600;
constexpr qint64 lifetime = Tombstones::lifetimeSeconds;
const QDateTime hourAgo = now.addSecs(-hour);
const QDateTime twoHoursAgo = now.addSecs(-2 * hour);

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
    c.setFavorite(value);
    return c;
}

// A pin set (or taken away) by the user at `at`.
ClipItem pinDecided(ClipItem c, bool on, const QDateTime &at)
{
    c.pinned = on;
    c.setPinnedChangedAt(at);
    return c;
}

ClipItem favouriteDecided(ClipItem c, bool on, const QDateTime &at)
{
    c.setFavorite(on);
    c.setFavoriteChangedAt(at);
    return c;
}

ClipItem groupDecided(ClipItem c, const std::optional<QString> &group, const QDateTime &at)
{
    c.setGroupID(group ? std::optional<QUuid>(idOf(*group)) : std::nullopt);
    c.setGroupChangedAt(at);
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
    c.setFilePaths(paths);
    c.createdAt = now.addSecs(-ageSeconds);
    c.fingerprint = ClipItem::digest(paths.join(QLatin1Char('\n')).toUtf8());
    return c;
}

// Tombstones by clip name; "name" covers that clip's id only (as files written before
// deletions named their content), "=name" its content too (the text is the name).
Tombstones tombstones(std::initializer_list<std::pair<const char *, QDateTime>> entries)
{
    Tombstones map;
    for (const auto &[name, at] : entries) {
        QString text = QString::fromUtf8(name);
        const bool content = text.startsWith(QLatin1Char('='));
        if (content)
            text = text.mid(1);
        map.add(Deletion{idOf(text), at, content ? SyncMerge::contentKey(clip(text, 0)) : QString(), {}});
    }
    return map;
}

SyncPayload payload(const QList<ClipItem> &items, const Tombstones &deletions = {})
{
    SyncPayload p;
    p.items = items;
    p.deletions = deletions.toDeletions();
    p.savedAt = now.addSecs(-60);
    return p;
}

QStringList textsOf(const QList<ClipItem> &clips)
{
    QStringList out;
    for (const ClipItem &c : clips)
        out.append(c.text.value_or(QString()));
    return out;
}

// "text", "text*" for pinned, "text+" for a favourite, "text#" when in a group.
QStringList described(const QList<ClipItem> &clips)
{
    QStringList out;
    for (const ClipItem &c : clips) {
        QString label = c.kind == ClipItem::Kind::files ? c.filePaths()->join(QLatin1Char(',')) : c.text.value_or(QString());
        if (c.pinned)
            label += QLatin1Char('*');
        if (c.favorite().value_or(false))
            label += QLatin1Char('+');
        if (c.groupID())
            label += QLatin1Char('#');
        out.append(label);
    }
    return out;
}

// One computer's state: its clips (as its store holds them) and tombstones.
struct Side {
    QList<ClipItem> clips;
    Tombstones tombstones;
    bool operator==(const Side &other) const = default;
};

Side mergedSide(const Side &local, const std::optional<SyncPayload> &remote, const QDateTime &at = now)
{
    const SyncMerge::Result result = SyncMerge::merge(local.clips, local.tombstones, remote, at);
    return {result.merged, result.tombstones};
}

SyncPayload fileOf(const Side &side)
{
    return payload(side.clips, side.tombstones);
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

// Every case also holds the properties the computers rely on: the other order of the
// two sides gives the same state; merging the result again (the next pass, on either
// computer) gives it back unchanged, so nothing is written.
TEST_P(MergeRules, MergedListAndTombstones)
{
    const MergeCase &c = GetParam();
    const SyncMerge::Result result = SyncMerge::merge(c.local, c.localTombstones, c.remote, now);
    EXPECT_EQ(described(result.merged), c.expected);
    EXPECT_EQ(result.tombstones, c.expectedTombstones);
    EXPECT_EQ(result.refused, c.refused);
    if (c.check)
        c.check(result);

    const Side merged{result.merged, result.tombstones};
    EXPECT_EQ(mergedSide(merged, fileOf(merged)), merged) << "a second pass would write";
    if (c.remote && c.refused == 0) {
        const Side swapped = mergedSide({c.remote->items, Tombstones::fromDeletions(c.remote->deletions)},
                                        payload(c.local, c.localTombstones));
        EXPECT_EQ(swapped, merged) << "the other computer ends elsewhere";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SyncMerge, MergeRules,
    ::testing::Values(
        MergeCase{"NoSharedFileGivesTheLocalListNewestFirst",
                  {clip("old", 600), clip("new", 60)}, {}, std::nullopt, {"new", "old"}, {}},
        MergeCase{"SharedClipThisComputerLacksIsAddedInDateOrder",
                  {clip("here", 600)}, {}, payload({clip("there", 60), clip("older", 6000)}),
                  {"there", "here", "older"}, {}},
        MergeCase{"AnUndatedPinElsewherePinsTheClip",
                  {clip("a", 600)}, {}, payload({pinned(clip("a", 600))}), {"a*"}, {}},
        MergeCase{"PinnedHereStarredThereKeepsBoth",
                  {pinDecided(clip("a", 600), true, hourAgo)}, {},
                  payload({favouriteDecided(clip("a", 600), true, twoHoursAgo)}), {"a*+"}, {}},
        MergeCase{"AnUnpinElsewhereLaterThanThePinHereUnpins",
                  {pinDecided(clip("a", 600), true, twoHoursAgo)}, {},
                  payload({pinDecided(clip("a", 600), false, hourAgo)}), {"a"}, {}},
        MergeCase{"AnUnpinHereIsNotUndoneByTheOlderPinElsewhere",
                  {pinDecided(clip("a", 600), false, hourAgo)}, {},
                  payload({pinDecided(clip("a", 600), true, twoHoursAgo)}), {"a"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].pinnedChangedAt(), hourAgo); }},
        MergeCase{"AnUnstarHereIsNotUndoneByAnUndatedStarElsewhere",
                  {favouriteDecided(clip("a", 600), false, hourAgo)}, {},
                  payload({favourite(clip("a", 600))}), {"a"}, {}},
        // Starred and un-starred between two passes: the other side never stored a flag.
        MergeCase{"StarThenUnstarMeetsAClipThatNeverHadAFlagAndBothWriteItAlike",
                  {favouriteDecided(clip("a", 600), false, hourAgo)}, {}, payload({clip("a", 600)}), {"a"}, {},
                  0, [](const SyncMerge::Result &r) {
                      EXPECT_EQ(r.merged[0].favorite(), std::optional<bool>(false));
                      EXPECT_EQ(r.merged[0].favoriteChangedAt(), hourAgo);
                  }},
        MergeCase{"AnUntimedFalseFavouriteIsWrittenAsNone",
                  {favourite(clip("a", 600), false)}, {}, payload({clip("a", 600)}), {"a"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_FALSE(r.merged[0].favorite().has_value()); }},
        MergeCase{"AMarksTimeFromAClockAheadIsKeptAsItIs",
                  {pinDecided(clip("a", 600), false, now)}, {},
                  payload({pinDecided(clip("a", 600), true, now.addSecs(day))}), {"a*"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].pinnedChangedAt(), now.addSecs(day)); }},
        // The un-pin on the slow computer was dated after the pin it replaced.
        MergeCase{"AnUnpinDatedAfterAPinFromAClockAnHourAheadWins",
                  {pinDecided(clip("a", 600), false, ClipMarks::after(now.addSecs(hour), now))}, {},
                  payload({pinDecided(clip("a", 600), true, now.addSecs(hour))}), {"a"}, {}},
        MergeCase{"AGroupMoveTravelsAndALaterRemovalFromTheGroupToo",
                  {groupDecided(clip("a", 600), QStringLiteral("work"), twoHoursAgo), clip("b", 700)}, {},
                  payload({groupDecided(clip("a", 600), std::nullopt, hourAgo),
                           groupDecided(clip("b", 700), QStringLiteral("work"), hourAgo)}),
                  {"a", "b#"}, {}},
        MergeCase{"CopiedAgainElsewhereTheLaterCopyTravels",
                  {clip("a", 600)}, {}, payload({clip("a", 60)}), {"a"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].createdAt, now.addSecs(-60)); }},
        MergeCase{"OneContentUnderTwoIdsEndsAsTheLatestCopyWithTheMarksOfBoth",
                  {pinDecided(clip("here", 600, QStringLiteral("same")), true, hourAgo)}, {},
                  payload({favouriteDecided(clip("there", 60, QStringLiteral("same")), true, hourAgo)}),
                  {"same*+"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].id, idOf(QStringLiteral("there"))); }},
        MergeCase{"OneContentUnderTwoIdsOfTheSameDateTakesTheSmallerId",
                  {clip("here", 60, QStringLiteral("same"))}, {}, payload({clip("there", 60, QStringLiteral("same"))}),
                  {"same"}, {},
                  0, [](const SyncMerge::Result &r) {
                      EXPECT_EQ(r.merged[0].id, std::min(idOf(QStringLiteral("here")), idOf(QStringLiteral("there"))));
                  }},
        MergeCase{"SameFingerprintOfAnotherKindIsAnotherClip",
                  {clip("text", 600, QStringLiteral("/home/u/x"))}, {},
                  payload({files(QStringLiteral("files"), {QStringLiteral("/home/u/x")}, 60)}),
                  {"/home/u/x", "/home/u/x"}, {},
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].kind, ClipItem::Kind::files); }},
        MergeCase{"TwoSharedClipsOfOneContentBecomeOne",
                  {}, {}, payload({clip("b1", 60, QStringLiteral("b")), clip("b2", 120, QStringLiteral("b"))}),
                  {"b"}, {}},
        MergeCase{"EqualDatesAreOrderedById",
                  {clip("local", 60)}, {}, payload({clip("shared", 60)}),
                  idOf(QStringLiteral("local")) < idOf(QStringLiteral("shared")) ? QStringList{"local", "shared"}
                                                                                 : QStringList{"shared", "local"},
                  {}},
        MergeCase{"TheLaterTombstoneDateWinsLocalLater",
                  {}, tombstones({{"gone", hourAgo}}), payload({}, tombstones({{"gone", twoHoursAgo}})), {},
                  tombstones({{"gone", hourAgo}})},
        MergeCase{"TheLaterTombstoneDateWinsSharedLater",
                  {}, tombstones({{"gone", twoHoursAgo}}), payload({}, tombstones({{"gone", hourAgo}})), {},
                  tombstones({{"gone", hourAgo}})},
        MergeCase{"ADeletedSharedClipIsNotAdded",
                  {}, tombstones({{"gone", hourAgo}}), payload({clip("gone", 2 * hour)}), {},
                  tombstones({{"=gone", hourAgo}})},
        MergeCase{"AClipDeletedElsewhereLeavesThisComputer",
                  {clip("gone", 2 * hour), clip("kept", 60)}, {}, payload({}, tombstones({{"=gone", hourAgo}})),
                  {"kept"}, tombstones({{"=gone", hourAgo}})},
        // The issue's resurrection: the same text copied on both computers under two ids.
        MergeCase{"ADeletionCoversTheSameContentUnderAnotherId",
                  {}, tombstones({{"=gone", hourAgo}}), payload({withID(clip("gone", 2 * hour), QStringLiteral("b"))}),
                  {}, tombstones({{"=gone", hourAgo}})},
        MergeCase{"AnOldTombstoneLearnsItsContentFromACopyAndCoversTheOtherIds",
                  {clip("gone", 3 * hour)}, tombstones({{"gone", hourAgo}}),
                  payload({withID(clip("gone", 2 * hour), QStringLiteral("b"))}), {}, tombstones({{"=gone", hourAgo}})},
        MergeCase{"AClipCopiedAgainAfterItsDeletionStaysWithoutTheMarksOfBefore",
                  {pinDecided(clip("again", 60), true, twoHoursAgo)}, {}, payload({}, tombstones({{"=again", hourAgo}})),
                  {"again"}, tombstones({{"=again", hourAgo}})},
        MergeCase{"AMarkDecidedAfterTheDeletionStaysOnTheCopyMadeAfterIt",
                  {pinDecided(clip("again", 60), true, now.addSecs(-30))}, {},
                  payload({}, tombstones({{"=again", hourAgo}})), {"again*"}, tombstones({{"=again", hourAgo}})},
        MergeCase{"ATombstoneOfExactlyThirtyDaysIsDeadAndItsClipReturns",
                  {}, {}, payload({clip("back", lifetime + day)}, tombstones({{"=back", now.addSecs(-lifetime)}})),
                  {"back"}, {}},
        MergeCase{"ATombstoneOneMillisecondYoungerIsLive",
                  {}, {}, payload({clip("out", lifetime + day)}, tombstones({{"=out", now.addSecs(-lifetime).addMSecs(1)}})),
                  {}, tombstones({{"=out", now.addSecs(-lifetime).addMSecs(1)}})},
        // Taken as "now", these dates would move at every pass and never converge.
        MergeCase{"DatesFromAClockHoursAheadAreKeptAsTheyAre",
                  {}, {}, payload({clip("future", -hour)}, tombstones({{"ahead", now.addSecs(6 * hour)}})),
                  {"future"}, tombstones({{"ahead", now.addSecs(6 * hour)}}),
                  0, [](const SyncMerge::Result &r) { EXPECT_EQ(r.merged[0].createdAt, now.addSecs(hour)); }},
        // No clock is that far ahead: such a deletion is dated when it arrived, so that it
        // never removes a copy made here afterwards (which is dated after it).
        MergeCase{"ADeletionFromBeyondTheHorizonIsDatedAtItsArrival",
                  {clip("w", 60), clip("kept", 30)}, {},
                  payload({}, tombstones({{"=w", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)},
                                          {"far", now.addSecs(40 * day)}})),
                  {"kept"}, tombstones({{"=w", now}, {"far", now}})},
        MergeCase{"ADeletionJustInsideTheHorizonIsKept",
                  {}, {}, payload({}, tombstones({{"edge", ClipMarks::horizon(now)}})),
                  {}, tombstones({{"edge", ClipMarks::horizon(now)}})},
        MergeCase{"ADeletionDatedAfterAClipFromAClockAheadRemovesIt",
                  {clip("ahead", -hour)}, {}, payload({}, tombstones({{"=ahead", ClipMarks::after(now.addSecs(hour), now)}})),
                  {}, tombstones({{"=ahead", now.addSecs(hour).addMSecs(1)}})},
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

TEST(Tombstones, UniteLiveAndTheFileOrder)
{
    Tombstones united = tombstones({{"a", hourAgo}, {"b", twoHoursAgo}});
    united.unite(tombstones({{"=a", twoHoursAgo}, {"b", hourAgo}, {"c", now.addSecs(-lifetime)}}));
    // The later date per id, the content from whichever side knew it.
    EXPECT_EQ(united, tombstones({{"=a", hourAgo}, {"b", hourAgo}, {"c", now.addSecs(-lifetime)}}));
    EXPECT_EQ(united.live(now), tombstones({{"=a", hourAgo}, {"b", hourAgo}}));

    const QList<Deletion> twice{{idOf(QStringLiteral("a")), twoHoursAgo, {}, {}}, {idOf(QStringLiteral("a")), hourAgo, {}, {}}};
    EXPECT_EQ(Tombstones::fromDeletions(twice), tombstones({{"a", hourAgo}}));
    const QList<Deletion> listed = united.toDeletions();
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].id.toRfc4122() < listed[1].id.toRfc4122() && listed[1].id.toRfc4122() < listed[2].id.toRfc4122());

    // Covered when the tombstone is at or after the clip's own date, by id or content.
    const ClipItem c = clip("a", hour);
    EXPECT_TRUE(tombstones({{"a", hourAgo}}).covers(c));
    EXPECT_FALSE(tombstones({{"a", twoHoursAgo}}).covers(c));
    EXPECT_TRUE(tombstones({{"=a", hourAgo}}).covers(withID(c, QStringLiteral("other"))));
    EXPECT_FALSE(tombstones({{"a", hourAgo}}).covers(withID(c, QStringLiteral("other"))));
    EXPECT_FALSE(Tombstones().covers(c));
}

// What a newer version wrote on a clip or a tombstone is joined into the copy this
// computer holds, also where that copy stands for the content: the merge is then the
// file exactly, and nothing is written.
TEST(SyncMerge, KeysOfANewerVersionAreJoinedIntoTheLocalCopy)
{
    ClipItem local = clip("a", 600);
    ClipItem newer = local;
    newer.setUnknownFields(QJsonObject{{QStringLiteral("colour"), QStringLiteral("red")}});
    Deletion mark{idOf(QStringLiteral("gone")), hourAgo, {}, QJsonObject{{QStringLiteral("reason"), QStringLiteral("sweep")}}};
    SyncPayload file = payload({newer});
    file.deletions = {mark};
    const SyncMerge::Result result = SyncMerge::merge({local}, tombstones({{"gone", twoHoursAgo}}), file, now);
    ASSERT_EQ(result.merged.size(), 1);
    EXPECT_EQ(result.merged[0].unknownFields(), newer.unknownFields());
    EXPECT_TRUE(result.sameAsShared);
    EXPECT_EQ(result.tombstones.toDeletions(), QList<Deletion>{mark});

    // Where this computer's copy is the later one, the keys stay all the same.
    ClipItem renewed = local;
    renewed.createdAt = now.addSecs(-10);
    const SyncMerge::Result again = SyncMerge::merge({renewed}, {}, payload({newer}), now);
    ASSERT_EQ(again.merged.size(), 1);
    EXPECT_EQ(again.merged[0].createdAt, renewed.createdAt);
    EXPECT_EQ(again.merged[0].unknownFields(), newer.unknownFields());
    // A later tombstone of the same id keeps the keys a newer version put on it.
    Tombstones later = tombstones({{"gone", twoHoursAgo}});
    later.add(mark);
    later.add(Deletion{mark.id, now, {}, {}});
    EXPECT_EQ(later.value(mark.id)->unknownFields, mark.unknownFields);
}

// A flood of tombstones is bounded to the latest, the same ones on every computer
// whatever order they met them in.
TEST(Tombstones, OnlyTheLatestHundredThousandLive)
{
    const qsizetype extra = 10;
    QList<Deletion> deletions;
    for (qsizetype i = 0; i < Tombstones::maximumCount + extra; ++i)
        deletions.append(Deletion{QUuid::createUuid(), now.addMSecs(-i * 10), {}, {}});
    // Two of equal date at the edge: the smaller id stays.
    const QDateTime edge = now.addMSecs(-(Tombstones::maximumCount - 1) * 10);
    deletions[Tombstones::maximumCount].at = edge;
    const Tombstones kept = Tombstones::fromDeletions(deletions).live(now);
    ASSERT_EQ(kept.size(), Tombstones::maximumCount);
    EXPECT_TRUE(kept.contains(deletions.first().id));
    EXPECT_FALSE(kept.contains(deletions.last().id));
    const QUuid smaller = std::min(deletions[Tombstones::maximumCount - 1].id, deletions[Tombstones::maximumCount].id);
    EXPECT_TRUE(kept.contains(smaller));
    QList<Deletion> reversed(deletions.crbegin(), deletions.crend());
    EXPECT_EQ(Tombstones::fromDeletions(reversed).live(now), kept);
}

// A clamped deletion keeps the date it was given when it first arrived: the shared file
// bringing the far date again (an older version, the clock that made it) changes
// nothing, so the computers agree and stop writing.
TEST(Tombstones, AClampedDeletionKeepsItsArrivalDate)
{
    const QDateTime far = now.addSecs(10 * day);
    const Tombstones arrived = tombstones({{"=w", hourAgo}});
    const SyncMerge::Result result = SyncMerge::merge({}, arrived, payload({}, tombstones({{"=w", far}})), now);
    EXPECT_EQ(result.tombstones, arrived);
    // Once its own clock reaches that date, the later date wins as any other.
    const SyncMerge::Result later = SyncMerge::merge({}, arrived, payload({}, tombstones({{"=w", far}})), far);
    EXPECT_EQ(later.tombstones, tombstones({{"=w", far}}));
    EXPECT_EQ(tombstones({{"=w", far}}).clamped(now), tombstones({{"=w", now}}));
}

struct CaptureCase {
    const char *name;
    QList<ClipItem> held;
    QDateTime deleted;
    QDateTime expected;
};

// A capture is dated after everything this computer holds and the latest deletion of its
// content, however far another clock put them ahead, up to the horizon.
TEST(SyncMerge, ACaptureIsDatedAfterWhatThisComputerHolds)
{
    const QDateTime ahead = now.addSecs(3 * hour);
    const CaptureCase cases[] = {
        {"nothing held", {}, {}, now},
        {"older clips", {clip("a", 60), clip("b", hour)}, {}, now},
        {"a clip from a clock three hours ahead", {clip("a", 60), clip("b", -3 * hour)}, {}, ahead.addMSecs(1)},
        {"a deletion of the content six hours ahead", {clip("a", 60)}, now.addSecs(6 * hour), now.addSecs(6 * hour).addMSecs(1)},
        {"an older deletion", {}, hourAgo, now},
        {"a clip beyond the horizon", {clip("far", -2 * day)}, {}, now},
        {"a deletion beyond the horizon", {}, now.addSecs(2 * day), now},
    };
    for (const CaptureCase &c : cases)
        EXPECT_EQ(SyncMerge::captureDate(c.held, c.deleted, now), c.expected) << c.name;
}

struct FreshCase {
    const char *name;
    QList<ClipItem> local;
    QStringList fresh;
    QList<ClipItem> incoming;
    QStringList kept;
    // The clips dated again, after every arrival.
    QStringList dated;
};

// A history of three takes in clips a clock three hours ahead dated: the copies made here
// moments ago that no other computer has seen are dated after them rather than pushed
// out; a copy already shared, an old one or one the arrivals do not push out keeps its
// date and goes by it.
TEST(SyncedHistory, ACopyNobodyHasSeenIsDatedAfterTheClipsThatWouldPushItOut)
{
    HistoryLimits limits;
    limits.count = 3;
    const QList<ClipItem> ahead{clip("x3", -3 * hour - 3), clip("x2", -3 * hour - 2), clip("x1", -3 * hour - 1)};
    const QList<ClipItem> olderThere{clip("y1", hour), clip("y2", 2 * hour)};
    const FreshCase cases[] = {
        {"a fresh copy", {clip("f", 1), clip("old", day)}, {"f"}, ahead, {"f", "x3", "x2"}, {"f"}},
        {"two, in their order", {clip("f1", 1), clip("f2", 2)}, {"f1", "f2"}, ahead, {"f1", "f2", "x3"}, {"f1", "f2"}},
        {"one pushed out dates both", {clip("f1", 1), clip("f2", 2)}, {"f1", "f2"}, ahead.mid(0, 2), {"f1", "f2", "x3"},
         {"f1", "f2"}},
        {"already shared", {clip("f", 1)}, {"f"}, ahead + QList<ClipItem>{clip("f", 1)}, {"x3", "x2", "x1"}, {}},
        {"not captured lately", {clip("f", 1)}, {}, ahead, {"x3", "x2", "x1"}, {}},
        {"not pushed out", {clip("f", 1)}, {"f"}, olderThere, {"f", "y1", "y2"}, {}},
        {"a pin takes no room", {pinned(clip("f", 1))}, {"f"}, ahead, {"x3", "x2", "x1", "f"}, {}},
    };
    for (const FreshCase &c : cases) {
        QSet<QUuid> fresh;
        for (const QString &name : c.fresh)
            fresh.insert(idOf(name));
        const SyncedHistory made = SyncedHistory::make(c.local, c.incoming, {}, limits, now, fresh);
        EXPECT_EQ(textsOf(made.items), c.kept) << c.name;
        const QDateTime latestArrival = c.incoming.isEmpty() ? QDateTime() : c.incoming.first().createdAt;
        for (const ClipItem &kept : made.items) {
            const bool dated = c.dated.contains(*kept.text);
            const auto before = std::find_if(c.local.cbegin(), c.local.cend(), [&kept](const ClipItem &l) { return l.id == kept.id; });
            if (dated) {
                EXPECT_GT(kept.createdAt, latestArrival) << c.name << ": " << qPrintable(*kept.text);
            } else if (before != c.local.cend()) {
                EXPECT_EQ(kept.createdAt, before->createdAt) << c.name << ": " << qPrintable(*kept.text);
            }
        }
        // The copies made there travel as they are now dated: merged again, nothing changes.
        EXPECT_EQ(SyncedHistory::make(made.items, made.items, {}, limits, now, fresh).items, made.items) << c.name;
    }
}

TEST(ClipMarks, ADecisionIsDatedAfterTheOneItReplacesWhateverTheClock)
{
    ClipItem c = pinDecided(clip("a", 60), true, now.addSecs(hour));
    ClipMarks::setPinned(c, false, now);
    EXPECT_EQ(c.pinnedChangedAt(), now.addSecs(hour).addMSecs(1));
    ClipMarks::setFavorite(c, true, now);
    EXPECT_EQ(c.favoriteChangedAt(), now);
    ClipMarks::setGroup(c, idOf(QStringLiteral("g")), now.addSecs(-day));
    EXPECT_EQ(c.groupChangedAt(), now.addSecs(-day));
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

// The user copies `text` on a computer at `at`: a copy again of the clip it holds, or a
// new clip, dated as the store dates a capture. Gives the latest deletion of the text
// that computer knew then.
QDateTime capture(Side &side, const QString &text, const QString &source, const QDateTime &at)
{
    QList<ClipItem> &clips = side.clips;
    const auto existing = std::find_if(clips.begin(), clips.end(), [&text](const ClipItem &c) { return c.text == text; });
    const QDateTime known = side.tombstones.deletedAt(existing != clips.end() ? existing->id : QUuid(),
                                                      SyncMerge::contentKey(clip(text, 0, text)));
    const QDateTime captured = SyncMerge::captureDate(clips, known, at);
    if (existing != clips.end()) {
        existing->createdAt = captured;
    } else {
        ClipItem c;
        c.text = text;
        c.source = source;
        c.createdAt = captured;
        c.fingerprint = ClipItem::digest(text.toUtf8());
        clips.append(c);
    }
    return known;
}

// Three computers with clocks hours apart, a few thousand random user actions
// (copies from a small pool of texts, so that the same text is copied on several
// computers, copies again, pins, stars, group moves, deletions) and passes against one
// shared file in random order. At every pass the merge must be commutative and
// idempotent on the states at hand; at the end, after passes in turn, all three hold the
// same history, one more pass writes nothing anywhere, and no clip the user deleted is
// back unless it was copied again after the deletion.
TEST(SyncMerge, ThreeComputersConvergeWhateverTheOrderAndTheClocks)
{
    QRandomGenerator random(20250301);
    struct Computer {
        Side side;
        qint64 offsetMs = 0;
        qint64 elapsedMs = 0;
        QDateTime clock() const { return now.addMSecs(offsetMs + elapsedMs); }
    };
    std::array<Computer, 3> computers;
    computers[1].offsetMs = 3 * hour * 1000;       // three hours ahead
    computers[2].offsetMs = -2 * hour * 1000 + 17; // two hours behind
    std::optional<SyncPayload> file;
    // The latest deletion of each text, in the deleting computer's own dating.
    QHash<QString, QDateTime> deletedAt;
    // Texts copied last on a computer that already held every deletion of them: those
    // copies must stay, whatever the clocks.
    QSet<QString> mustStay;
    const QUuid groups[] = {idOf(QStringLiteral("g1")), idOf(QStringLiteral("g2"))};

    const auto pass = [&](Computer &computer) {
        const SyncMerge::Result result = SyncMerge::merge(computer.side.clips, computer.side.tombstones, file,
                                                          computer.clock());
        const Side merged{result.merged, result.tombstones};
        // The merge tells whether it is the file's list, as comparing them would.
        ASSERT_EQ(result.sameAsShared, file && file->items == result.merged);
        if (file) {
            // The other order gives the same state, and merging it again changes nothing.
            const Side fileSide{file->items, Tombstones::fromDeletions(file->deletions)};
            ASSERT_EQ(mergedSide(fileSide, payload(computer.side.clips, computer.side.tombstones), computer.clock()),
                      merged);
        }
        ASSERT_EQ(mergedSide(merged, fileOf(merged), computer.clock()), merged);
        computer.side = merged;
        file = fileOf(merged);
    };

    for (int step = 0; step < 4000; ++step) {
        Computer &computer = computers[random.bounded(3)];
        computer.elapsedMs += random.bounded(1, 400);
        QList<ClipItem> &clips = computer.side.clips;
        const QDateTime at = computer.clock();
        const int action = random.bounded(100);
        if (action < 30 || clips.isEmpty()) {
            const QString text = QStringLiteral("text %1").arg(random.bounded(60));
            const QDateTime known = capture(computer.side, text, QStringLiteral("Editor %1").arg(random.bounded(3)), at);
            if (!deletedAt.contains(text) || known >= deletedAt.value(text))
                mustStay.insert(text);
            else
                mustStay.remove(text);
        } else if (action < 65) {
            ClipItem &c = clips[random.bounded(clips.size())];
            switch (random.bounded(3)) {
            case 0: ClipMarks::setPinned(c, !c.pinned, at); break;
            case 1: ClipMarks::setFavorite(c, !c.favorite().value_or(false), at); break;
            default:
                ClipMarks::setGroup(c, random.bounded(3) == 0 ? std::nullopt : std::optional<QUuid>(groups[random.bounded(2)]), at);
            }
        } else if (action < 72) {
            const qsizetype index = random.bounded(clips.size());
            const ClipItem &c = clips[index];
            Deletion deletion{c.id, ClipMarks::after(c.createdAt, at), SyncMerge::contentKey(c), {}};
            if (const std::optional<Deletion> earlier = computer.side.tombstones.value(c.id); earlier && earlier->at >= deletion.at)
                deletion.at = earlier->at.addMSecs(1);
            computer.side.tombstones.add(deletion);
            QDateTime &latest = deletedAt[*c.text];
            latest = std::max(latest, deletion.at);
            mustStay.remove(*c.text);
            clips.removeAt(index);
        } else {
            pass(computer);
        }
        if (HasFatalFailure())
            return;
    }
    // Passes in turn until each has seen the others' last state.
    for (int round = 0; round < 2; ++round) {
        for (Computer &computer : computers)
            pass(computer);
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(computers[0].side, computers[1].side);
    EXPECT_EQ(computers[1].side, computers[2].side);
    for (Computer &computer : computers) {
        const SyncMerge::Result again = SyncMerge::merge(computer.side.clips, computer.side.tombstones, file, computer.clock());
        EXPECT_EQ(again.merged, file->items) << "a pass with nothing new would write";
        EXPECT_TRUE(again.sameAsShared);
        EXPECT_EQ(again.tombstones.toDeletions(), file->deletions);
    }
    QSet<QString> texts;
    for (const ClipItem &c : std::as_const(computers[0].side.clips)) {
        EXPECT_FALSE(texts.contains(*c.text)) << "one content, two clips";
        texts.insert(*c.text);
        if (const auto deleted = deletedAt.constFind(*c.text); deleted != deletedAt.cend()) {
            EXPECT_GT(c.createdAt, *deleted) << "a deleted clip came back";
        }
    }
    for (const QString &text : std::as_const(mustStay))
        EXPECT_TRUE(texts.contains(text)) << qPrintable(text) << " copied after its deletion was lost";
    EXPECT_GT(deletedAt.size(), 20);
    EXPECT_GT(texts.size(), 5);
    EXPECT_GT(mustStay.size(), 5);
}

// Merging is associative: three random states met in either grouping end the same (but
// for one corner, which the next exchange settles).
TEST(SyncMerge, ThreeStatesMetInEitherGroupingEndTheSame)
{
    QRandomGenerator random(7);
    int corners = 0;
    for (int trial = 0; trial < 200; ++trial) {
        std::array<Side, 3> sides;
        for (Side &side : sides) {
            for (int i = 0; i < 6; ++i) {
                const QString text = QStringLiteral("t%1").arg(random.bounded(8));
                ClipItem c = withID(clip(text, random.bounded(600)), QStringLiteral("%1/%2").arg(text).arg(random.bounded(3)));
                if (random.bounded(2))
                    c = pinDecided(c, random.bounded(2), now.addSecs(-random.bounded(600)));
                if (random.bounded(3) == 0)
                    c = favourite(c, random.bounded(2) == 0);
                side.clips.append(c);
            }
            if (random.bounded(2)) {
                const QString text = QStringLiteral("t%1").arg(random.bounded(8));
                // By content, or by one copy's id only (as older files name them).
                side.tombstones.add(Deletion{idOf(QStringLiteral("%1/%2").arg(text).arg(random.bounded(3))),
                                             now.addSecs(-random.bounded(600)),
                                             random.bounded(2) ? SyncMerge::contentKey(clip(text, 0)) : QString(), {}});
            }
        }
        const Side left = mergedSide(mergedSide(sides[0], fileOf(sides[1])), fileOf(sides[2]));
        const Side right = mergedSide(sides[0], fileOf(mergedSide(sides[1], fileOf(sides[2]))));
        if (left == right)
            continue;
        // The one corner: a mark decided on a copy after another computer deleted that
        // copy, and the text copied again later. Met before the deletion, the later copy
        // keeps the mark; met after it, the mark went with the deleted clip. Either way
        // the next exchange agrees.
        ++corners;
        ASSERT_EQ(mergedSide(left, fileOf(right)), mergedSide(right, fileOf(left))) << "trial " << trial;
        ASSERT_EQ(mergedSide(mergedSide(left, fileOf(right)), fileOf(left)), mergedSide(left, fileOf(right)));
    }
    EXPECT_LT(corners, 20);
}

} // namespace

namespace {

SyncComputer computerWith(const char *name, std::optional<qint64> count, qint64 retentionDays = 0)
{
    SyncComputer c;
    c.id = idOf(QString::fromLatin1(name));
    c.limits.count = count;
    c.limits.retentionDays = retentionDays;
    c.at = now;
    return c;
}

} // namespace

// The shared file keeps what some computer keeps: each computer's limits over the whole
// list, protected clips always, the retention with a day to spare; nothing without
// statements or with one this version cannot read.
TEST(SyncComputer, ClipsNoComputerKeepsLeaveTheSharedFile)
{
    QList<ClipItem> list;
    for (int i = 0; i < 6; ++i)
        list.append(clip(QStringLiteral("c%1").arg(i), i * day));
    list[4] = pinned(list[4]);
    list[5] = groupDecided(list[5], QStringLiteral("work"), hourAgo);

    struct Case {
        const char *name;
        SyncComputer::Statements statements;
        QStringList kept;
    };
    SyncComputer withGroup = computerWith("c", 1);
    withGroup.limits.groups.insert(idOf(QStringLiteral("work")));
    const Case cases[] = {
        {"no statements", {}, textsOf(list)},
        {"the largest limit counts", {{computerWith("a", 2), computerWith("b", 3)}, {}}, {"c0", "c1", "c2", "c4"}},
        {"a group protects only where it exists", {{computerWith("a", 1), withGroup}, {}}, {"c0", "c4", "c5"}},
        {"retention with a day to spare", {{computerWith("a", std::nullopt, 1)}, {}}, {"c0", "c1", "c2", "c4"}},
        {"no limit keeps all", {{computerWith("a", 1), computerWith("b", std::nullopt)}, {}}, textsOf(list)},
        {"a statement that cannot be read", {{computerWith("a", 1)}, QJsonArray{QStringLiteral("?")}}, textsOf(list)},
    };
    for (const Case &c : cases) {
        QList<ClipItem> merged = list;
        const qsizetype collected = SyncComputer::collect(merged, c.statements, now);
        EXPECT_EQ(textsOf(merged), c.kept) << c.name;
        EXPECT_EQ(collected, list.size() - c.kept.size()) << c.name;
    }
}

// A pass whose collection takes out only clips this computer alone has leaves the file
// as it is: were this computer's history ever to hold a clip its statement does not
// keep, it would otherwise write the file without it at every pass.
TEST(SyncComputer, ACollectionOfOnlyThisComputersOwnClipsLeavesTheFileAsItIs)
{
    const SyncComputer::Statements limitTwo{{computerWith("a", 2)}, {}};
    const SyncPayload file = payload({clip("f1", hour), clip("f2", 2 * hour)});
    struct Case {
        const char *name;
        QList<ClipItem> local;
        qsizetype collected;
        bool leftAsItIs;
    };
    const Case cases[] = {
        {"nothing new", {clip("f1", hour), clip("f2", 2 * hour)}, 0, true},
        {"an old clip of this computer's", {clip("f1", hour), clip("f2", 2 * hour), clip("old", day)}, 1, true},
        {"a new clip pushes a shared one out", {clip("new", 60), clip("f1", hour), clip("f2", 2 * hour)}, 1, false},
        {"a new clip kept", {clip("new", 60)}, 1, false},
        {"a shared clip changed", {pinDecided(clip("f1", hour), true, now), clip("old", day), clip("older", 2 * day)}, 1, false},
    };
    for (const Case &c : cases) {
        SyncMerge::Result result = SyncMerge::merge(c.local, {}, file, now);
        const qsizetype collected = SyncComputer::collect(result.merged, limitTwo, now);
        EXPECT_EQ(collected, c.collected) << c.name;
        EXPECT_EQ(result.sharedAfterCollection(collected), c.leftAsItIs) << c.name;
    }
}

// Statements travel in the file: read back as written, an own statement dated only when
// its limits change (so that an idle computer writes nothing), a computer gone for a
// lifetime dropped.
TEST(SyncComputer, StatementsAreWrittenReadAndKeptUpToDate)
{
    SyncComputer a = computerWith("a", 50, 7);
    a.limits.groups = {idOf(QStringLiteral("g"))};
    a.unknownFields.insert(QStringLiteral("name"), QStringLiteral("desk"));
    SyncComputer gone = computerWith("gone", 10);
    gone.at = now.addSecs(-SyncComputer::lifetimeSeconds);
    SyncComputer::Statements statements{{a, gone}, {}};
    QJsonObject fields{{QStringLiteral("other"), 1}};
    SyncComputer::write(fields, statements);
    const SyncComputer::Statements read = SyncComputer::read(fields);
    EXPECT_EQ(read.computers.size(), 2);
    EXPECT_TRUE(read.computers.contains(a));
    EXPECT_TRUE(read.unreadable.isEmpty());

    SyncComputer::Statements next = read;
    SyncComputer same = computerWith("a", 50, 7);
    same.limits.groups = a.limits.groups;
    EXPECT_TRUE(SyncComputer::state(next, same, now.addSecs(60))) << "the computer gone was not dropped";
    ASSERT_EQ(next.computers.size(), 1);
    EXPECT_EQ(next.computers[0].at, now);
    EXPECT_FALSE(SyncComputer::state(next, same, now.addSecs(120)));
    SyncComputer lowered = same;
    lowered.limits.count = 20;
    EXPECT_TRUE(SyncComputer::state(next, lowered, now.addSecs(180)));
    EXPECT_EQ(next.computers[0].limits.count, 20);
    EXPECT_EQ(next.computers[0].unknownFields, a.unknownFields);

    const SyncComputer::Statements odd = SyncComputer::read(
        QJsonObject{{SyncComputer::fileKey, QJsonArray{a.toJson(), QJsonObject{{QStringLiteral("id"), 5}}}}});
    EXPECT_EQ(odd.computers.size(), 1);
    EXPECT_EQ(odd.unreadable.size(), 1);
}

namespace {

// A computer of the shared folder as the program runs it: its statement (limits), its
// history and tombstones, its own clock, and when it captured each clip (what counts as
// just copied).
struct Replica {
    static constexpr qint64 freshMs = 600'000;

    SyncComputer statement;
    Side side;
    qint64 offsetMs = 0;
    qint64 elapsedMs = 0;
    // When each clip captured here that no pass has carried yet was captured (elapsed).
    QHash<QUuid, qint64> capturedAt;
    // Passes that wrote the shared file, and those that dated copies after arrivals.
    int writes = 0;
    int dated = 0;

    QDateTime clock() const { return now.addMSecs(offsetMs + elapsedMs); }
    QSet<QUuid> fresh() const
    {
        QSet<QUuid> ids;
        for (auto it = capturedAt.cbegin(); it != capturedAt.cend(); ++it) {
            if (elapsedMs - it.value() < freshMs)
                ids.insert(it.key());
        }
        return ids;
    }
    bool holds(const QString &text) const
    {
        return std::any_of(side.clips.cbegin(), side.clips.cend(), [&text](const ClipItem &c) { return c.text == text; });
    }

    // The user copies `text`: dated as the store dates a capture, then the limits.
    void copy(const QString &text)
    {
        elapsedMs += 1000;
        capture(side, text, QStringLiteral("Editor"), clock());
        QList<ClipItem> &clips = side.clips;
        const auto copied = std::find_if(clips.cbegin(), clips.cend(), [&text](const ClipItem &c) { return c.text == text; });
        capturedAt.insert(copied->id, elapsedMs);
        std::sort(clips.begin(), clips.end(), SyncMerge::newer);
        std::vector<qsizetype> order(size_t(clips.size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
        const std::vector<bool> dropped = statement.limits.dropped(clips, order, clock());
        qsizetype position = 0;
        clips.removeIf([&](const ClipItem &) { return dropped[size_t(position++)]; });
    }

    void remove(const QString &text)
    {
        elapsedMs += 1000;
        const auto found = std::find_if(side.clips.cbegin(), side.clips.cend(), [&text](const ClipItem &c) { return c.text == text; });
        ASSERT_NE(found, side.clips.cend()) << qPrintable(text);
        side.tombstones.add(Deletion{found->id, ClipMarks::after(found->createdAt, clock()), SyncMerge::contentKey(*found), {}});
        side.clips.erase(found);
    }

    // One pass as the program's runs it: merge, date the copies nobody has seen after
    // what arrived when the limits would drop them, state, collect, and write unless the
    // file already holds the result. True when it wrote.
    bool pass(std::optional<SyncPayload> &file)
    {
        elapsedMs += 1000;
        const QDateTime at = clock();
        SyncComputer::Statements statements = file ? SyncComputer::read(file->unknownFields) : SyncComputer::Statements();
        const bool writerStated = !file || std::any_of(statements.computers.cbegin(), statements.computers.cend(),
                                                       [&](const SyncComputer &c) { return c.at == file->savedAt; });
        const QSet<QUuid> freshHere = fresh();
        const QSet<QString> unshared = SyncedHistory::unshared(side.clips, freshHere, file ? file->items : QList<ClipItem>());
        SyncMerge::Result result = SyncMerge::merge(side.clips, side.tombstones, file, at);
        std::vector<qsizetype> order(size_t(result.merged.size()));
        std::iota(order.begin(), order.end(), qsizetype(0));
        if (SyncedHistory::dateFreshAfter(result.merged, order, unshared, statement.limits, at)) {
            ++dated;
            QList<ClipItem> inOrder;
            for (qsizetype index : order)
                inOrder.append(result.merged.at(index));
            result.merged = inOrder;
            result.sameAsShared = result.sameBesideOwn = false;
        }
        const bool stated = SyncComputer::state(statements, statement, at);
        // Carried into the file by this pass: no longer fresh (the program's service
        // tells its store so).
        for (const QUuid &id : freshHere)
            capturedAt.remove(id);
        const qsizetype collected = writerStated ? SyncComputer::collect(result.merged, statements, at) : 0;
        side.clips = SyncedHistory::make(side.clips, result.merged, result.tombstones, statement.limits, at).items;
        side.tombstones = result.tombstones;
        if (file && result.sharedAfterCollection(collected) && file->deletions == result.tombstones.toDeletions() && !stated)
            return false;
        for (SyncComputer &c : statements.computers) {
            if (c.id == statement.id)
                c.at = at;
        }
        SyncPayload written = payload(result.merged, result.tombstones);
        written.savedAt = at;
        SyncComputer::write(written.unknownFields, statements);
        file = written;
        ++writes;
        return true;
    }
};

std::array<Replica, 3> replicasApart(qint64 limitA, qint64 limitB, qint64 limitC)
{
    std::array<Replica, 3> replicas;
    replicas[0].statement = computerWith("a", limitA);
    replicas[1].statement = computerWith("b", limitB);
    replicas[2].statement = computerWith("c", limitC);
    replicas[1].offsetMs = -2 * hour * 1000; // two hours behind
    replicas[2].offsetMs = 3 * hour * 1000;  // three hours ahead
    return replicas;
}

// Passes in turn until one whole round writes nothing; false when they never rest.
bool settle(std::array<Replica, 3> &replicas, std::optional<SyncPayload> &file)
{
    for (int round = 0; round < 6; ++round) {
        bool wrote = false;
        for (Replica &replica : replicas)
            wrote = replica.pass(file) || wrote;
        if (!wrote)
            return true;
    }
    return false;
}

// The shared file and the histories agree: every clip some computer keeps is in the
// file, and the file holds nothing that no computer keeps.
void expectFileHoldsWhatIsKept(const std::array<Replica, 3> &replicas, const SyncPayload &file)
{
    QSet<QUuid> kept;
    for (const Replica &replica : replicas) {
        for (const ClipItem &c : replica.side.clips) {
            kept.insert(c.id);
            EXPECT_TRUE(std::any_of(file.items.cbegin(), file.items.cend(), [&c](const ClipItem &f) { return f.id == c.id; }))
                << qPrintable(*c.text) << " is kept but left the shared file";
        }
    }
    for (const ClipItem &c : file.items)
        EXPECT_TRUE(kept.contains(c.id)) << qPrintable(*c.text) << " is kept by no computer but stays in the shared file";
}

} // namespace

// Three computers at limit 10, one two hours behind and one three hours ahead, as users
// meet them: the one ahead fills every history with its copies, then a copy on each of
// the others stays there and reaches all three; a copy the others have not seen yet when
// the fast clock's copies arrive stays too (dated after them); a copy after a deletion
// elsewhere stays; the shared file holds only what is kept; and once they agree, nothing
// is written.
TEST(SyncComputer, FreshCopiesStayAndTravelAtTheLimitWhateverTheClocks)
{
    constexpr int limit = 10;
    std::array<Replica, 3> replicas = replicasApart(limit, limit, limit);
    auto &[a, b, c] = replicas;
    std::optional<SyncPayload> file;
    const auto everywhere = [&replicas](const QString &text) {
        return std::all_of(replicas.cbegin(), replicas.cend(), [&text](const Replica &r) { return r.holds(text); });
    };
    const auto nowhere = [&replicas](const QString &text) {
        return std::none_of(replicas.cbegin(), replicas.cend(), [&text](const Replica &r) { return r.holds(text); });
    };

    for (int i = 0; i < limit; ++i)
        c.copy(QStringLiteral("ahead %1").arg(i));
    ASSERT_TRUE(settle(replicas, file));
    ASSERT_TRUE(everywhere(QStringLiteral("ahead 0")));

    // One after the other, each seen by all before the next.
    for (Replica *copier : {&a, &b}) {
        const QString text = QStringLiteral("fresh on %1").arg(copier == &a ? "a" : "b");
        copier->copy(text);
        ASSERT_TRUE(copier->pass(file));
        EXPECT_TRUE(copier->holds(text)) << qPrintable(text) << " dropped where it was copied";
        ASSERT_TRUE(settle(replicas, file)) << "the computers never rest after " << qPrintable(text);
        EXPECT_TRUE(everywhere(text)) << qPrintable(text) << " did not reach every computer";
        expectFileHoldsWhatIsKept(replicas, *file);
    }
    EXPECT_TRUE(nowhere(QStringLiteral("ahead 0")));
    EXPECT_TRUE(nowhere(QStringLiteral("ahead 1")));

    // B copies before the fast clock's next ten copies reach it: they arrive in the pass
    // that shares B's copy.
    b.copy(QStringLiteral("before theirs arrived"));
    for (int i = 0; i < limit; ++i)
        c.copy(QStringLiteral("ahead again %1").arg(i));
    ASSERT_TRUE(c.pass(file));
    ASSERT_TRUE(b.pass(file));
    EXPECT_TRUE(b.holds(QStringLiteral("before theirs arrived")));
    ASSERT_TRUE(settle(replicas, file));
    EXPECT_TRUE(everywhere(QStringLiteral("before theirs arrived")));
    for (const Replica &replica : replicas)
        EXPECT_EQ(replica.side.clips.size(), limit);

    // Deleted on one, copied afresh on another once the deletion reached it: it stays.
    for (auto [deleter, copier] : {std::pair{&a, &c}, std::pair{&c, &b}, std::pair{&b, &a}}) {
        const QString text = QStringLiteral("deleted then copied %1").arg(deleter->statement.id.toString());
        deleter->copy(text);
        ASSERT_TRUE(settle(replicas, file));
        deleter->remove(text);
        ASSERT_TRUE(settle(replicas, file));
        ASSERT_TRUE(nowhere(text));
        copier->copy(text);
        ASSERT_TRUE(settle(replicas, file));
        EXPECT_TRUE(everywhere(text)) << "the copy after the deletion was removed";
    }
    expectFileHoldsWhatIsKept(replicas, *file);
    EXPECT_EQ(a.side.clips, b.side.clips);
    EXPECT_EQ(b.side.clips, c.side.clips);
}

// Three computers at their limits, clocks hours apart, copying, deleting and passing in
// random order, each pass stating its limits and collecting as the program's does: a
// copy nobody has seen yet is never pushed out of its computer by a pass; at the end
// they rest, every clip a computer keeps is in the shared file, every clip in the shared
// file is kept by some computer, and what the smallest history keeps, the larger ones
// keep too.
TEST(SyncComputer, ThreeComputersAtTheirLimitsShareOnlyWhatOneKeeps)
{
    QRandomGenerator random(424242);
    std::array<Replica, 3> replicas = replicasApart(6, 10, 15);
    std::optional<SyncPayload> file;

    for (int step = 0; step < 3000; ++step) {
        Replica &replica = replicas[random.bounded(3)];
        replica.elapsedMs += random.bounded(1, 60'000);
        const int action = random.bounded(100);
        if (action < 45 || replica.side.clips.isEmpty()) {
            replica.copy(QStringLiteral("text %1").arg(random.bounded(80)));
        } else if (action < 55) {
            replica.remove(*replica.side.clips[random.bounded(replica.side.clips.size())].text);
        } else if (action < 60) {
            ClipItem &c = replica.side.clips[random.bounded(replica.side.clips.size())];
            ClipMarks::setPinned(c, !c.pinned, replica.clock());
        } else {
            const QSet<QString> unshared = SyncedHistory::unshared(replica.side.clips, replica.fresh(),
                                                                 file ? file->items : QList<ClipItem>());
            QList<ClipItem> justCopied;
            for (const ClipItem &c : std::as_const(replica.side.clips)) {
                if (unshared.contains(SyncMerge::contentKey(c)))
                    justCopied.append(c);
            }
            replica.pass(file);
            // Only a deletion made elsewhere takes it (another computer's later copy of
            // the same text may give it its id), or the limit when the history holds
            // nothing but such copies (a pin taken away elsewhere may leave more of them
            // than the limit).
            const bool onlyJustCopied = std::all_of(
                replica.side.clips.cbegin(), replica.side.clips.cend(),
                [&unshared](const ClipItem &c) { return c.pinned || unshared.contains(SyncMerge::contentKey(c)); });
            for (const ClipItem &c : std::as_const(justCopied)) {
                EXPECT_TRUE(replica.holds(*c.text) || replica.side.tombstones.covers(c) || onlyJustCopied)
                    << qPrintable(*c.text) << ", which nobody had seen, was pushed out at step " << step;
            }
        }
        if (HasFailure())
            return;
    }
    ASSERT_TRUE(settle(replicas, file)) << "the computers never rest";
    expectFileHoldsWhatIsKept(replicas, *file);
    for (const ClipItem &c : replicas[0].side.clips) {
        if (!c.pinned) {
            EXPECT_TRUE(replicas[1].holds(*c.text) && replicas[2].holds(*c.text))
                << qPrintable(*c.text) << " kept by the smallest history only";
        }
    }
    EXPECT_GT(file->items.size(), 6);
    EXPECT_LT(file->items.size(), 60);
    EXPECT_GT(replicas[0].dated + replicas[1].dated + replicas[2].dated, 5);
}
