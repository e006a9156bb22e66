#include "support/TextCut.h"

#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace {
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");            // one code point, two UTF-16 units
const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // man ZWJ woman
const QString eAcute = QString::fromUtf8("e\xCC\x81");                   // e + combining acute
} // namespace

TEST(TextCut, PrefixEndsBetweenCharacters)
{
    struct Case { QString text; qsizetype characters; qsizetype units; QString expected; };
    const Case cases[] = {
        {QStringLiteral("abcdef"), 3, TextCut::unlimited, QStringLiteral("abc")},
        {QStringLiteral("ab"), 3, TextCut::unlimited, QStringLiteral("ab")},
        {QStringLiteral("a") + emoji + QStringLiteral("b"), 2, TextCut::unlimited, QStringLiteral("a") + emoji},
        // Two units left: the emoji does not fit whole, so it is left out, never halved.
        {QStringLiteral("a") + emoji, 5, 2, QStringLiteral("a")},
        {eAcute + eAcute, 1, TextCut::unlimited, eAcute},
        {family + QStringLiteral("x"), 1, TextCut::unlimited, family},
        {QStringLiteral("表格名称很长"), 4, TextCut::unlimited, QStringLiteral("表格名称")},
        {QStringLiteral("abc"), 0, TextCut::unlimited, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextCut::prefix(c.text, c.characters, c.units), c.expected) << c.text.toStdString();
}

TEST(TextCut, Utf8PrefixKeepsWholeCharactersWithinTheBytes)
{
    struct Case { QString text; qsizetype bytes; QString expected; };
    const Case cases[] = {
        {QStringLiteral("abc"), 255, QStringLiteral("abc")},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        // Three bytes a Chinese character: seven bytes hold two of them.
        {QStringLiteral("表格名称"), 7, QStringLiteral("表格")},
        // Four bytes an emoji: three bytes hold none, never half of one.
        {emoji + emoji, 3, QString()},
        {emoji + emoji, 5, emoji},
        // The combining accent stays with its letter (e + U+0301 is three bytes).
        {eAcute + eAcute, 4, eAcute},
        {family + QStringLiteral("x"), 10, QString()},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextCut::prefixUtf8(c.text, c.bytes), c.expected) << c.text.toStdString() << " " << c.bytes;

    // A long title: at most 255 bytes, the cut between characters.
    const QString long_ = QString(200, QChar(u'名')) + emoji;
    const QString cut = TextCut::prefixUtf8(long_, 255);
    EXPECT_EQ(cut, QString(85, QChar(u'名')));
}

TEST(TextCut, PiecesStayWithinTheLimitAndJoinBack)
{
    const QString lines = QStringLiteral("aaaa\nbbbb\ncc");
    EXPECT_EQ(TextCut::pieces(lines, 6), (QStringList {"aaaa\n", "bbbb\n", "cc"}));

    QString emojis;
    for (int i = 0; i < 5; ++i)
        emojis += emoji;
    const QStringList parts = TextCut::pieces(emojis, 3); // 10 units, room for one pair at a time
    for (const QString &p : parts) {
        EXPECT_LE(p.size(), 3);
        EXPECT_FALSE(p.isEmpty());
        EXPECT_FALSE(p.back().isHighSurrogate());
        EXPECT_TRUE(p.toUtf8().isValidUtf8());
    }
    EXPECT_EQ(parts.join(QString()), emojis);
    EXPECT_EQ(TextCut::pieces(QString(), 5), QStringList {QString()});

    // Long text without line feeds: pieces of the limit, cut only between characters.
    const QString combined = QString(40000, QLatin1Char('x')) + eAcute + QString(39999, QLatin1Char('y'));
    const QStringList big = TextCut::pieces(combined, 40000 + 1);
    ASSERT_EQ(big.size(), 2);
    EXPECT_EQ(big[0], QString(40000, QLatin1Char('x')));
    EXPECT_TRUE(big[1].startsWith(eAcute));
}

TEST(TextCut, CharacterEndsAndCountsFollowTheBoundaryRules)
{
    // Plain runs meeting what joins them: combining marks, joiners, variation
    // selectors, emoji sequences, flags, Hangul jamo, Thai, CR LF.
    const QString pieces[] = {
        QStringLiteral("abc"), QStringLiteral("中文"), QStringLiteral("e\u0301"), QStringLiteral("\r\n"),
        QStringLiteral("\r"), QStringLiteral("\n"), QString::fromUcs4(U"👍🏽"), QString::fromUcs4(U"👩\u200D💻"),
        QString::fromUcs4(U"🇩🇪🇫🇷"), QStringLiteral("\u1100\u1161\u11A8"), QStringLiteral("\uAC00\u11A8"),
        QStringLiteral("\u0E01\u0E33"), QStringLiteral("\u00A9\uFE0F"), QStringLiteral("か\u3099"),
        QStringLiteral("Ａ"), QStringLiteral("\t"), QString(QChar(0xD800)), QStringLiteral("x\u200D"),
    };
    const auto reference = [](const QString &text) {
        QList<qsizetype> ends;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary())
            ends.append(next);
        return ends;
    };
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int count = random.bounded(12);
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        const QList<qsizetype> ends = reference(text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(TextCut::characterCount(text), ends.size());
        for (qsizetype n = 0; n <= ends.size() + 1; ++n)
            EXPECT_EQ(TextCut::characterEnd(text, n), n == 0 ? 0 : n <= ends.size() ? ends[n - 1] : -1) << n;
    }
}

TEST(TextCut, AnEllipsisStandsAgainstTheLastWordOfACut)
{
    const struct {
        QString cut;
        QString shown;
    } cases[] = {
        {QStringLiteral("a long title"), QStringLiteral("a long title…")},
        {QStringLiteral("a long "), QStringLiteral("a long…")},
        {QStringLiteral("tabs\t \n"), QStringLiteral("tabs…")},
        {QStringLiteral("全角空格　"), QStringLiteral("全角空格…")},
        {QStringLiteral("   "), QStringLiteral("…")},
        {QString(), QStringLiteral("…")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextCut::ellipsized(c.cut), c.shown) << c.cut.toStdString();
}
