/*
 * Checks the ZIP writer byte by byte and then through a reader. StoredZIP puts entries into an
 * archive uncompressed, and the header test compares its fields at offsets worked out by hand.
 * Later tests pass its archives to ZipReader, which gives back the content or no value, with the
 * reason in error(). The same archives, with a byte changed or a size cap set too low, serve to
 * check how the reader refuses.
 */
#include "office/StoredZIP.h"
#include "office/ZipReader.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

quint32 u32At(const QByteArray &b, qsizetype at)
{
    // ZIP stores numbers with the low byte first. The cast to uchar matters where char is signed:
    // a byte of 0x80 or more would otherwise spread ones into the higher bits.
    auto u = [&](qsizetype i) { return quint32(uchar(b[at + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}

quint16 u16At(const QByteArray &b, qsizetype at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

} // namespace

TEST(StoredZIP, EmptyListIsOnlyTheEndRecord)
{
    const QByteArray zip = StoredZIP::archive({});
    // With no entries, the counts, size, offset and comment length after the signature are all
    // zero: 4 + 18 = 22 bytes.
    QByteArray expected("PK\x05\x06", 4);
    expected.append(18, '\0');
    EXPECT_EQ(zip, expected);
}

TEST(StoredZIP, ChecksumMatchesTheStandardVectors)
{
    EXPECT_EQ(StoredZIP::crc32(""), 0u);
    EXPECT_EQ(StoredZIP::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(StoredZIP::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(StoredZIP, HeadersDescribeEachEntryInOrder)
{
    const QString name = QStringLiteral("文件/ä.xml"); // 9 characters, 13 UTF-8 bytes
    const QByteArray body("hello");
    // The offsets below follow from this input. The first entry takes 30 + 13 + 5 = 48 bytes and
    // the second 30 + 5, so the central directory starts at 83. Its records take 46 + 13 and 46 +
    // 5 bytes, which puts the end record at 193.
    const QByteArray zip = StoredZIP::archive({{name, body}, {QStringLiteral("empty"), {}}});

    const QByteArray utf8 = name.toUtf8();
    ASSERT_EQ(utf8.size(), 13);
    // First local header.
    EXPECT_EQ(u32At(zip, 0), 0x04034B50u);
    EXPECT_EQ(u16At(zip, 4), 20);
    // Bit 11 marks the name as UTF-8; the method after it is 0, stored.
    EXPECT_EQ(u16At(zip, 6), 0x0800);
    EXPECT_EQ(u16At(zip, 8), 0);
    EXPECT_EQ(u16At(zip, 10), 0);
    // The fixed date 1 January 1980: day 1 plus month 1 shifted by five bits, with years counted
    // from 1980.
    EXPECT_EQ(u16At(zip, 12), 0x21);
    EXPECT_EQ(u32At(zip, 14), StoredZIP::crc32(body));
    // Stored data is not compressed, so both sizes are the length of the body.
    EXPECT_EQ(u32At(zip, 18), 5u);
    EXPECT_EQ(u32At(zip, 22), 5u);
    EXPECT_EQ(u16At(zip, 26), 13);
    EXPECT_EQ(u16At(zip, 28), 0);
    EXPECT_EQ(zip.mid(30, 13), utf8);
    EXPECT_EQ(zip.mid(43, 5), body);
    // The empty entry follows at once: CRC and sizes zero, data absent.
    const qsizetype second = 48;
    EXPECT_EQ(u32At(zip, second), 0x04034B50u);
    EXPECT_EQ(u16At(zip, second + 6), 0x0800);
    EXPECT_EQ(u32At(zip, second + 14), 0u);
    EXPECT_EQ(u32At(zip, second + 18), 0u);
    const qsizetype centralStart = second + 30 + 5;
    // Central directory, same order, offsets pointing back at the local headers.
    EXPECT_EQ(u32At(zip, centralStart), 0x02014B50u);
    EXPECT_EQ(u16At(zip, centralStart + 8), 0x0800);
    EXPECT_EQ(u32At(zip, centralStart + 42), 0u);
    EXPECT_EQ(zip.mid(centralStart + 46, 13), utf8);
    const qsizetype secondCentral = centralStart + 46 + 13;
    EXPECT_EQ(u32At(zip, secondCentral + 42), quint32(second));
    // End record.
    const qsizetype end = zip.size() - 22;
    EXPECT_EQ(end, secondCentral + 46 + 5);
    EXPECT_EQ(u32At(zip, end), 0x06054B50u);
    EXPECT_EQ(u16At(zip, end + 8), 2);
    EXPECT_EQ(u16At(zip, end + 10), 2);
    // The size of the central directory, 193 - 83 = 110 bytes, and after it the offset where it
    // starts.
    EXPECT_EQ(u32At(zip, end + 12), quint32(end - centralStart));
    EXPECT_EQ(u32At(zip, end + 16), quint32(centralStart));
}

TEST(StoredZIP, ArchiveReadsBackThroughLibzipAndIsDeterministic)
{
    QByteArray big(300001, Qt::Uninitialized);
    for (char &c : big)
        c = char(QRandomGenerator::global()->bounded(256));
    const QList<StoredZIP::Entry> entries = {
        {QStringLiteral("a/b.xml"), QByteArray("<x/>")},
        {QStringLiteral("big.bin"), big},
        {QStringLiteral("空.txt"), {}},
    };
    const QByteArray zip = StoredZIP::archive(entries);
    // Holds only as long as no current time goes into the headers.
    EXPECT_EQ(zip, StoredZIP::archive(entries));

    ZipReader reader;
    ASSERT_TRUE(reader.openData(zip));
    EXPECT_EQ(reader.entryNames(), (QStringList {"a/b.xml", "big.bin", "空.txt"}));
    EXPECT_EQ(reader.read(QStringLiteral("big.bin"), big.size()), big);
    // An empty entry reads as an empty value, which differs from the missing value of a failed
    // read.
    EXPECT_EQ(reader.read(QStringLiteral("空.txt"), 0), QByteArray());
}

TEST(StoredZIP, InputBeyondTheClassicFormatGivesNoArchive)
{
    // The entry count is a 16-bit field, so 65,535 entries are the most it can state. The name
    // length has the same width.
    QList<StoredZIP::Entry> many(65536, StoredZIP::Entry {QStringLiteral("x"), {}});
    EXPECT_TRUE(StoredZIP::archive(many).isEmpty());
    many.removeLast();
    EXPECT_FALSE(StoredZIP::archive(many).isEmpty());
    EXPECT_TRUE(StoredZIP::archive({{QString(65536, QLatin1Char('n')), {}}}).isEmpty());
}

TEST(ZipReader, CapsRefusesDamageAndMissingEntries)
{
    const QByteArray zip = StoredZIP::archive({{QStringLiteral("word/document.xml"), QByteArray(1000, 'a')}});
    ZipReader reader;
    ASSERT_TRUE(reader.openData(zip));
    // The cap is inclusive: 1,000 bytes pass a cap of 1,000 but not one of 999.
    EXPECT_FALSE(reader.read(QStringLiteral("word/document.xml"), 999));
    EXPECT_EQ(reader.error(), ZipReader::Error::entryTooLarge);
    EXPECT_TRUE(reader.read(QStringLiteral("word/document.xml"), 1000));
    EXPECT_FALSE(reader.read(QStringLiteral("word/styles.xml"), 1000));
    EXPECT_EQ(reader.error(), ZipReader::Error::missingEntry);

    QByteArray flipped = zip;
    // 30 bytes of header and 17 of name come before the data, so this changes its eleventh byte.
    flipped[30 + 17 + 10] = 'b'; // a data byte: the checksum no longer matches
    // Opening still succeeds, because the damage shows only when the entry is read.
    ASSERT_TRUE(reader.openData(flipped));
    EXPECT_FALSE(reader.read(QStringLiteral("word/document.xml"), 1000));
    EXPECT_EQ(reader.error(), ZipReader::Error::damagedEntry);

    EXPECT_FALSE(reader.openData("not a zip at all"));
    EXPECT_EQ(reader.error(), ZipReader::Error::notAnArchive);
    EXPECT_FALSE(reader.openFile(QStringLiteral("/dev/null")));
}
