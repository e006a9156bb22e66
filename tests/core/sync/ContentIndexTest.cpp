#include "sync/ContentIndex.h"
#include "sync/SyncMerge.h"

#include <QHash>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>

namespace {

ClipItem clipOf(ClipItem::Kind kind, const QString &fingerprint)
{
    ClipItem clip;
    clip.kind = kind;
    clip.fingerprint = fingerprint;
    return clip;
}

QString digestOf(int number)
{
    return ClipItem::digest(QByteArray::number(number));
}

// The index against a table of key texts, over random steps: contents that share a
// fingerprint across kinds, fingerprints held as text (not a digest), contents recorded
// again at a later position (which then counts), lookups of contents never recorded,
// and far more clips than the table first had room for.
TEST(ContentIndexTest, FindsWhatATableOfKeysFinds)
{
    const ClipItem::Kind kinds[] = {ClipItem::Kind::text, ClipItem::Kind::image, ClipItem::Kind::files};
    for (quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        QList<ClipItem> clips;
        ContentIndex index([&clips](qsizetype at) -> const ClipItem & { return clips.at(at); });
        index.reserve(8);
        QHash<QString, qsizetype> expected;
        for (int step = 0; step < 5000; ++step) {
            const int number = int(random.bounded(1500));
            const QString fingerprint = number % 7 == 0 ? QStringLiteral("not a digest %1").arg(number) : digestOf(number);
            const ClipItem clip = clipOf(kinds[random.bounded(3)], fingerprint);
            const QString key = SyncMerge::contentKey(clip);
            const auto want = expected.constFind(key);
            const std::optional<qsizetype> wanted = want == expected.cend() ? std::nullopt : std::optional(*want);
            ASSERT_EQ(index.find(clip), wanted) << qPrintable(key);
            ASSERT_EQ(index.find(key), wanted) << qPrintable(key);
            if (random.bounded(3) != 0) {
                clips.append(clip);
                index.insert(clip, clips.size() - 1);
                expected.insert(key, clips.size() - 1);
            }
        }
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            ASSERT_EQ(index.find(it.key()), std::optional(*it));
        index.release();
        EXPECT_EQ(index.find(clips.first()), std::nullopt);
    }
}

// A key text that names no content finds nothing, also where a clip of that
// fingerprint is recorded under another kind.
TEST(ContentIndexTest, AKeyOfNoContentFindsNothing)
{
    QList<ClipItem> clips{clipOf(ClipItem::Kind::image, digestOf(1))};
    ContentIndex index([&clips](qsizetype at) -> const ClipItem & { return clips.at(at); });
    index.insert(clips.first(), 0);
    EXPECT_EQ(index.find(digestOf(1) + QStringLiteral("|image")), std::optional<qsizetype>(0));
    const QStringList keys{digestOf(1) + QStringLiteral("|text"), digestOf(1), digestOf(1) + QStringLiteral("|picture"),
                           QString(), QStringLiteral("|image")};
    for (const QString &key : keys)
        EXPECT_EQ(index.find(key), std::nullopt) << qPrintable(key);
}

} // namespace
