/*
 * Checks the strict Base64 decoder and the reader that collects errors while it takes fields from
 * a JSON object. Decoding is tried through both overloads, text and bytes, since each has to
 * accept and refuse on its own. The reader's test is one sequence on one object: its calls build
 * on each other, and the failure has to come last because later reads return nothing.
 */
#include "support/JsonFields.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <gtest/gtest.h>

TEST(JsonFields, Base64DecodingMatchesStandardEncoding)
{
    // A fixed seed gives the same bytes on each run, so a size that fails can be tried again.
    QRandomGenerator random(7);
    // Sizes 0 to 69 meet each kind of ending many times: 3 bytes need no padding, 2 end in one
    // '=', 1 ends in two.
    for (int size = 0; size < 70; ++size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        bool ok = false;
        EXPECT_EQ(JsonFields::decodeBase64(QString::fromLatin1(bytes.toBase64()), &ok), bytes) << size;
        EXPECT_TRUE(ok) << size;
        // The history file's images are read as bytes, by a decoder of their own.
        ok = false;
        EXPECT_EQ(JsonFields::decodeBase64(QByteArrayView(bytes.toBase64()), &ok), bytes) << size;
        EXPECT_TRUE(ok) << size;
    }
}

TEST(JsonFields, Base64DecodingRejectsAnythingButPaddedStandardForm)
{
    for (const char *bad : {"QQ=", "QQ", "QQ==QQ==", "Q===", "====", "QUJD\n", "QUJD ", "QU-D", "QU_D", "QUJ!", "=QUJ"}) {
        bool ok = true;
        JsonFields::decodeBase64(QString::fromLatin1(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
    // As bytes too: a bad character in any position of any group, a byte above ASCII.
    const QByteArray good = QByteArray(30, 'A').toBase64();
    // 30 bytes encode to 40 characters without padding. Positions 0 to 37 are tried; the last two
    // are left out because '=' may stand there as padding.
    for (qsizetype at = 0; at < good.size() - 2; ++at) {
        for (const char c : {'!', '-', '_', '=', '\n', '\0', char(0xC3)}) {
            QByteArray bad = good;
            bad[at] = c;
            bool ok = true;
            JsonFields::decodeBase64(QByteArrayView(bad), &ok);
            EXPECT_FALSE(ok) << at << int(c);
        }
    }
    for (const char *bad : {"QQ=", "QQ==QQ==", "Q===", "====", "QUJD "}) {
        bool ok = true;
        JsonFields::decodeBase64(QByteArrayView(bad), &ok);
        EXPECT_FALSE(ok) << bad;
    }
    bool ok = true;
    JsonFields::decodeBase64(QStringLiteral("QUJ\u00e9"), &ok);
    EXPECT_FALSE(ok);
    // ok is still false from the call before, so this also shows that success sets it. Empty text
    // is valid and stands for no bytes.
    JsonFields::decodeBase64(QString(), &ok);
    EXPECT_TRUE(ok);
}

TEST(JsonFields, FirstFailureIsKeptAndNamesTheKey)
{
    const QJsonObject object{{"name", 5}, {"list", QJsonArray{"a", "b"}}, {"none", QJsonValue::Null}};
    JsonFields fields(object);
    EXPECT_EQ(fields.optionalStringList(QLatin1String("list")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // A null value reads as absent and is not an error.
    EXPECT_FALSE(fields.optionalString(QLatin1String("none")).has_value());
    EXPECT_TRUE(fields.ok());
    // A value of another type costs only its field; a required key that is absent fails.
    EXPECT_EQ(fields.string(QLatin1String("name"), QStringLiteral("fallback")), QStringLiteral("fallback"));
    EXPECT_TRUE(fields.ok());
    EXPECT_EQ(fields.defaulted(), QStringList{QStringLiteral("\"name\": expected a string")});
    fields.string(QLatin1String("missing"));
    EXPECT_FALSE(fields.ok());
    EXPECT_EQ(fields.error(), QStringLiteral("\"missing\": missing"));
    EXPECT_TRUE(fields.optionalStringList(QLatin1String("list")).value_or(QStringList()).isEmpty()) << "reads stop after a failure";
}
