#include "sync/Tombstones.h"

#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

// The marks as the running program holds them: copies shared with the file thread and
// the sync pass while new deletions arrive on the main thread.
namespace layered_marks {

const QDateTime now = QDateTime::fromString(QStringLiteral("2025-03-01T12:00:00Z"), Qt::ISODate);
constexpr qint64 day = 86'400;

QUuid idOf(int number)
{
    return QUuid::createUuidV5(QUuid(), QString::number(number));
}

Deletion mark(int id, qint64 secondsAgo, const QString &content = {}, const QJsonObject &unknown = {})
{
    return Deletion{idOf(id), now.addSecs(-secondsAgo), content, unknown};
}

Tombstones marks(std::initializer_list<Deletion> deletions)
{
    return Tombstones::fromDeletions(QList<Deletion>(deletions));
}

// Everything a reader can ask, over the ids and contents a test used.
void expectSameForEveryReader(const Tombstones &seen, const Tombstones &expected, int ids,
                              const QStringList &contents, const char *where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(seen.isEmpty(), expected.isEmpty());
    EXPECT_EQ(seen.toDeletions(), expected.toDeletions());
    EXPECT_TRUE(seen == expected);
    EXPECT_TRUE(expected == seen);
    for (int i = 0; i < ids; ++i) {
        EXPECT_EQ(seen.contains(idOf(i)), expected.contains(idOf(i))) << i;
        EXPECT_EQ(seen.value(idOf(i)), expected.value(idOf(i))) << i;
        for (const QString &content : contents)
            EXPECT_EQ(seen.deletedAt(idOf(i), content), expected.deletedAt(idOf(i), content)) << i << content.toStdString();
    }
    for (const QString &content : contents) {
        EXPECT_EQ(seen.deletedAt(QUuid(), content), expected.deletedAt(QUuid(), content)) << content.toStdString();
        EXPECT_EQ(seen.covers(QUuid(), content, now.addSecs(-day)), expected.covers(QUuid(), content, now.addSecs(-day)));
    }
    EXPECT_EQ(seen.live(now).toDeletions(), expected.live(now).toDeletions());
    EXPECT_EQ(seen.clamped(now).toDeletions(), expected.clamped(now).toDeletions());
}

// A set that shares its marks with held copies (a save, a pass) and one that never
// shares, given the same deletions in the same order, answer every question alike; a
// held copy keeps answering as it did when it was taken.
TEST(LayeredTombstones, ASharedSetAnswersAsOneNeverShared)
{
    for (const quint32 seed : {1u, 7u, 2025u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        constexpr int ids = 240;
        QStringList contents;
        for (int i = 0; i < 30; ++i)
            contents.append(QStringLiteral("text:%1").arg(i));
        Tombstones shared;
        Tombstones alone;
        struct Held {
            Tombstones copy;
            QList<Deletion> asTaken;
        };
        std::vector<Held> held;
        const auto someDeletion = [&] {
            // Dates from a day ahead to forty days back: some beyond the clock's horizon,
            // some past the lifetime.
            const qint64 ago = qint64(random.bounded(41 * day)) - day - 3600;
            const QString content = random.bounded(3) == 0 ? QString() : contents.at(random.bounded(contents.size()));
            QJsonObject unknown;
            if (random.bounded(5) == 0)
                unknown.insert(QStringLiteral("later"), random.bounded(4));
            return mark(random.bounded(ids), ago, content, unknown);
        };
        for (int step = 0; step < 4000; ++step) {
            switch (random.bounded(12)) {
            case 0:
                held.push_back({shared, shared.toDeletions()});
                break;
            case 1:
                if (!held.empty()) {
                    const size_t which = random.bounded(quint32(held.size()));
                    EXPECT_EQ(held[which].copy.toDeletions(), held[which].asTaken) << "a held copy changed";
                    held.erase(held.begin() + qsizetype(which));
                }
                break;
            case 2: {
                const int id = random.bounded(ids);
                const QString content = contents.at(random.bounded(contents.size()));
                shared.learnContent(idOf(id), content);
                alone.learnContent(idOf(id), content);
                break;
            }
            case 3: {
                Tombstones other;
                for (int i = random.bounded(20); i > 0; --i)
                    other.add(someDeletion());
                shared.unite(other);
                alone.unite(Tombstones::fromDeletions(other.toDeletions()));
                break;
            }
            default: {
                const Deletion deletion = someDeletion();
                shared.add(deletion);
                alone.add(deletion);
            }
            }
            if (step % 400 == 399)
                expectSameForEveryReader(shared, alone, ids, contents, "while copies are held");
        }
        for (const Held &copy : held)
            EXPECT_EQ(copy.copy.toDeletions(), copy.asTaken);
        held.clear();
        shared.add(mark(0, 10));
        alone.add(mark(0, 10));
        EXPECT_EQ(shared.recentCount(), 0) << "the layer is folded in once no copy holds the base";
        expectSameForEveryReader(shared, alone, ids, contents, "after the copies went");
    }
}

// While a copy holds the marks, a deletion lands in the recent layer; a lookup sees the
// later of the layer's and the base's dates, by id and by content.
TEST(LayeredTombstones, LookupsJoinTheRecentLayerWithTheBase)
{
    const QString x = QStringLiteral("text:x");
    const QString y = QStringLiteral("text:y");
    struct Case {
        const char *name;
        std::vector<Deletion> whileShared;
        int id;
        QString content;
        qint64 expectedAgo; // -1: none
    };
    const std::vector<Case> cases{
        {"an id deleted again later takes the later date", {mark(1, 600)}, 1, {}, 600},
        // The recent entry starts from the base's: an earlier date does not replace it.
        {"an earlier deletion of a held id keeps the held date", {mark(1, 9000)}, 1, {}, 7200},
        {"a content deleted later in the layer", {mark(5, 300, x)}, 99, x, 300},
        {"a content deleted later in the base than in the layer", {mark(6, 9000, y)}, 99, y, 3600},
        {"a content known only in the layer", {mark(7, 100, QStringLiteral("text:new"))}, 99,
         QStringLiteral("text:new"), 100},
        {"a new id only in the layer", {mark(8, 50)}, 8, {}, 50},
        {"the id's date wins over an older content", {mark(2, 60)}, 2, x, 60},
        {"nothing held for either", {mark(9, 60)}, 42, QStringLiteral("text:none"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Tombstones tombstones = marks({mark(1, 7200, x), mark(2, 3600 * 5), mark(3, 3600, y)});
        const Tombstones saving = tombstones;
        for (const Deletion &deletion : c.whileShared)
            tombstones.add(deletion);
        EXPECT_GT(tombstones.recentCount(), 0);
        const QDateTime expected = c.expectedAgo < 0 ? QDateTime() : now.addSecs(-c.expectedAgo);
        EXPECT_EQ(tombstones.deletedAt(idOf(c.id), c.content), expected);
        EXPECT_EQ(saving.size(), 3);
        EXPECT_EQ(saving.toDeletions(), marks({mark(1, 7200, x), mark(2, 3600 * 5), mark(3, 3600, y)}).toDeletions());
    }
}

TEST(LayeredTombstones, SizeCountsEachIdOnceAcrossTheLayers)
{
    Tombstones tombstones = marks({mark(1, 100), mark(2, 100)});
    const Tombstones saving = tombstones;
    tombstones.add(mark(1, 50));
    tombstones.add(mark(3, 50));
    tombstones.add(mark(3, 40));
    tombstones.learnContent(idOf(2), QStringLiteral("text:two"));
    EXPECT_EQ(tombstones.size(), 3);
    EXPECT_EQ(tombstones.toDeletions().size(), 3);
    EXPECT_EQ(tombstones.value(idOf(2))->content, QStringLiteral("text:two"));
    EXPECT_EQ(saving.value(idOf(2))->content, QString());
    EXPECT_FALSE(tombstones == saving);
}

// Past the lifetime by the base's date but renewed in the layer, a mark lives; one
// expired in both goes, and so does an old mark added to the layer.
TEST(LayeredTombstones, ExpiryLooksAtTheLatestDateOfEachMark)
{
    Tombstones tombstones = marks({mark(1, 31 * day), mark(2, 31 * day), mark(3, day)});
    const Tombstones saving = tombstones;
    tombstones.add(mark(1, day));
    tombstones.add(mark(4, 40 * day));
    tombstones.add(mark(5, 2 * day));
    QList<QUuid> living;
    for (const Deletion &deletion : tombstones.live(now).toDeletions())
        living.append(deletion.id);
    std::sort(living.begin(), living.end());
    QList<QUuid> expected{idOf(1), idOf(3), idOf(5)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(living, expected);
    EXPECT_EQ(saving.live(now).size(), 1);
}

// A user's deletions while a save runs stay in the layer; a bulk of them (a pass
// uniting another computer's marks into a shared set) is copied into a base of its own
// once the layer outgrows it, without touching the copy that held the old one.
TEST(LayeredTombstones, ALargeLayerMovesIntoABaseOfItsOwn)
{
    QList<Deletion> many;
    for (int i = 0; i < 10'000; ++i)
        many.append(mark(i, 100 + i));
    Tombstones tombstones = Tombstones::fromDeletions(many);
    const Tombstones saving = tombstones;
    for (int i = 10'000; i < 13'000; ++i)
        tombstones.add(mark(i, 10));
    EXPECT_EQ(tombstones.recentCount(), 3000);
    for (int i = 13'000; i < 20'000; ++i)
        tombstones.add(mark(i, 10));
    EXPECT_LT(tombstones.recentCount(), 4097);
    EXPECT_EQ(tombstones.size(), 20'000);
    EXPECT_EQ(saving.size(), 10'000);
    EXPECT_TRUE(tombstones.covers(idOf(19'999), QString(), now.addSecs(-10)));
    EXPECT_TRUE(tombstones.covers(idOf(0), QString(), now.addSecs(-100)));
    EXPECT_FALSE(saving.contains(idOf(10'000)));
}

// The file thread encodes its copy while the main thread goes on deleting: the copy is
// written as it was taken, and the next save holds every mark.
TEST(LayeredTombstones, ASaveWhileMarksAreAddedWritesItsCopyAndTheNextOneAll)
{
    QList<Deletion> many;
    for (int i = 0; i < 20'000; ++i)
        many.append(mark(i, 100 + i % 1000, QStringLiteral("text:%1").arg(i % 500)));
    Tombstones tombstones = Tombstones::fromDeletions(many);
    const Tombstones saving = tombstones;
    const QByteArray expected = Deletion::encodeList(saving.live(now).toDeletions());
    std::atomic<bool> adding{true};
    std::atomic<int> mismatches{0};
    std::thread saver([&] {
        do {
            if (Deletion::encodeList(saving.live(now).toDeletions()) != expected)
                ++mismatches;
        } while (adding.load());
    });
    for (int i = 0; i < 30'000; ++i)
        tombstones.add(mark(i % 25'000, i % 50, QStringLiteral("text:%1").arg(i % 700)));
    adding = false;
    saver.join();
    EXPECT_EQ(mismatches.load(), 0);
    const Tombstones next = tombstones;
    EXPECT_EQ(next.size(), 25'000);
    EXPECT_EQ(next.toDeletions().size(), 25'000);
    EXPECT_EQ(next.value(idOf(24'999))->at, now.addSecs(-(24'999 % 50)));
    EXPECT_EQ(next.deletedAt(QUuid(), QStringLiteral("text:699")), now.addSecs(-(699 % 50)));
}

} // namespace layered_marks
