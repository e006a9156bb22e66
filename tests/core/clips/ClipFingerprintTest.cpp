#include "clips/ClipFingerprint.h"
#include "clips/ClipItem.h"

#include "QtPrinters.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Whatever text a file holds as a clip's fingerprint comes back exactly as written,
// whether it is held as the digest's bytes or as the text itself.
TEST(ClipFingerprintTest, EveryTextComesBackAsWritten)
{
    const QString digest = ClipItem::digest("clip");
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"a digest as clips make it", digest},
        {"all zeros", QString(64, QLatin1Char('0'))},
        {"all f", QString(64, QLatin1Char('f'))},
        {"upper-case digits", digest.toUpper()},
        {"one digit short", digest.left(63)},
        {"one digit over", digest + QLatin1Char('0')},
        {"a letter that is no digit", digest.left(63) + QLatin1Char('g')},
        {"a short text from an old file", QStringLiteral("ab")},
        {"empty", QString()},
        {"not Latin", QString(64, QChar(0x4E00))},
    };
    for (const auto &c : cases) {
        const ClipFingerprint fingerprint(c.text);
        EXPECT_EQ(fingerprint.toString(), c.text) << c.what;
        EXPECT_EQ(fingerprint.isEmpty(), c.text.isEmpty()) << c.what;
        EXPECT_TRUE(fingerprint == ClipFingerprint(c.text)) << c.what;
        EXPECT_EQ(qHash(fingerprint, 7), qHash(ClipFingerprint(c.text), 7)) << c.what;
    }
}

// Equal only to the same text: a digest in upper case is another fingerprint, as it was
// when fingerprints were compared as texts.
TEST(ClipFingerprintTest, EqualOnlyToTheSameText)
{
    const QString digest = ClipItem::digest("clip");
    EXPECT_FALSE(ClipFingerprint(digest) == ClipFingerprint(digest.toUpper()));
    EXPECT_FALSE(ClipFingerprint(digest) == ClipFingerprint(ClipItem::digest("clip ")));
    EXPECT_FALSE(ClipFingerprint(QString()) == ClipFingerprint(QString(64, QLatin1Char('0'))));
    EXPECT_TRUE(digest == ClipFingerprint(digest));

    QHash<ClipFingerprint, int> positions;
    for (int i = 0; i < 1000; ++i)
        positions.insert(ClipItem::digest(QByteArray::number(i)), i);
    positions.insert(QStringLiteral("ab"), -1);
    EXPECT_EQ(positions.size(), 1001);
    EXPECT_EQ(positions.value(ClipItem::digest("517")), 517);
    EXPECT_EQ(positions.value(QStringLiteral("ab")), -1);
}

} // namespace
