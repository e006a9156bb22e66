#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

// The committed picture sets the table benchmark reads: every picture has its truth and
// every truth its picture, the grids are sound, and the sets split by kind keep each kind
// in one half, as their manifest says.

namespace {

const QString setsFolder = QStringLiteral(VASTEL_SOURCE_DIR "/bench/tablesets");

QJsonObject jsonOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Whether `merge` ("B2:C3") lies within a grid of `rows` by `columns`; its first position
// is the one that holds the text.
bool mergeWithin(const QString &merge, int rows, int columns)
{
    const QStringList ends = merge.split(u':');
    if (ends.size() != 2)
        return false;
    for (const QString &end : ends) {
        qsizetype letters = 0;
        int column = 0;
        while (letters < end.size() && end[letters].isUpper())
            column = column * 26 + (end[letters++].unicode() - u'A' + 1);
        bool ok = false;
        const int row = end.mid(letters).toInt(&ok);
        if (!ok || letters == 0 || row < 1 || row > rows || column > columns)
            return false;
    }
    return true;
}

void checkHalf(const QString &half, const QJsonObject &kinds, const QJsonObject &pictures)
{
    const QString folder = setsFolder + u'/' + half;
    const QJsonObject truths = jsonOf(folder + QStringLiteral("/truth.json"));
    ASSERT_FALSE(truths.isEmpty()) << qPrintable(folder);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.webp")}, QDir::Files);
    const QStringList named = truths.keys();
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()), QSet<QString>(named.begin(), named.end())) << qPrintable(half);
    for (auto it = truths.begin(); it != truths.end(); ++it) {
        SCOPED_TRACE(qPrintable(half + u'/' + it.key()));
        const QJsonObject truth = it.value().toObject();
        EXPECT_FALSE(QImage(folder + u'/' + it.key()).isNull());
        const QJsonArray rows = truth[QStringLiteral("rows")].toArray();
        ASSERT_GE(rows.size(), 2);
        const qsizetype columns = rows.first().toArray().size();
        QJsonArray marks;
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows[r].toArray();
            EXPECT_EQ(row.size(), columns) << "row " << r;
            for (int c = 0; c < row.size(); ++c) {
                if (row[c].toString() == QStringLiteral("✓") || row[c].toString() == QStringLiteral("✗"))
                    marks.append(QJsonArray{r, c});
            }
        }
        // A listing that prints no heading (ls -l) has no header row.
        const int head = truth[QStringLiteral("header_rows")].toInt();
        EXPECT_GE(head, 0);
        EXPECT_LT(head, rows.size());
        for (const QJsonValue &merge : truth[QStringLiteral("merges")].toArray())
            EXPECT_TRUE(mergeWithin(merge.toString(), int(rows.size()), int(columns))) << qPrintable(merge.toString());
        if (kinds.isEmpty())
            continue;
        const QString kind = truth[QStringLiteral("kind")].toString();
        ASSERT_TRUE(kinds.contains(kind)) << qPrintable(kind);
        EXPECT_EQ(half.section(u'/', -1), kinds[kind].toObject()[QStringLiteral("half")].toString());
        EXPECT_EQ(pictures[half.section(u'/', -1) + u'/' + it.key()].toString(), kind);
        EXPECT_TRUE(truth[QStringLiteral("marks")].toArray() == marks) << "the cells holding ✓ or ✗";
    }
}

TEST(TableSets, EveryPictureHasItsTruthAndEveryGridIsSound)
{
    for (const QString &half : {QStringLiteral("tuning"), QStringLiteral("measured")})
        checkHalf(half, {}, {});
}

TEST(TableSets, EveryKindIsWhollyInOneHalf)
{
    const QJsonObject manifest = jsonOf(setsFolder + QStringLiteral("/kinds/manifest.json"));
    const QJsonObject kinds = manifest[QStringLiteral("kinds")].toObject();
    const QJsonObject pictures = manifest[QStringLiteral("pictures")].toObject();
    ASSERT_FALSE(kinds.isEmpty());
    for (const QString &half : {QStringLiteral("kinds/tuning"), QStringLiteral("kinds/measured")})
        checkHalf(half, kinds, pictures);
    // Each concern the sets cover has kinds in the measured half, and no picture is
    // listed that the halves do not hold.
    QSet<QString> measuredConcerns, concerns;
    for (auto it = kinds.begin(); it != kinds.end(); ++it) {
        const QJsonObject kind = it.value().toObject();
        concerns.insert(kind[QStringLiteral("concern")].toString());
        if (kind[QStringLiteral("half")].toString() == QStringLiteral("measured"))
            measuredConcerns.insert(kind[QStringLiteral("concern")].toString());
    }
    EXPECT_EQ(measuredConcerns, concerns);
    qsizetype held = 0;
    for (const QString &half : {QStringLiteral("tuning"), QStringLiteral("measured")})
        held += jsonOf(setsFolder + QStringLiteral("/kinds/") + half + QStringLiteral("/truth.json")).size();
    EXPECT_EQ(pictures.size(), held);
}

} // namespace
