#include "text/LineBreaks.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {
// The text cut at its break positions, "|" between the pieces.
QString pieces(const QString &text)
{
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype to : LineBreaks::positions(text)) {
        parts.append(text.mid(from, to - from));
        from = to;
    }
    return parts.join(QLatin1Char('|'));
}
} // namespace

TEST(LineBreaksTest, NumbersAndLinksStayWholeWordsAndChineseBreak)
{
    const struct {
        const char *what;
        QString text;
        QString expected;
    } cases[] = {
        // Qt's own line breaker breaks after the comma; an amount is one word.
        {"an amount with a thousands separator", QStringLiteral("1,234.56"), QStringLiteral("1,234.56")},
        {"a negative number", QStringLiteral("-17.5"), QStringLiteral("-17.5")},
        {"a percentage", QStringLiteral("13%"), QStringLiteral("13%")},
        {"after a space", QStringLiteral("Hex keys"), QStringLiteral("Hex |keys")},
        {"between Chinese characters, not before their comma",
         QStringLiteral("备注，很长"), QStringLiteral("备|注，|很|长")},
        {"an amount and its currency", QStringLiteral("1,395.05 元"), QStringLiteral("1,395.05 |元")},
        {"a link's path may break after a slash", QStringLiteral("example.com/a/b"), QStringLiteral("example.com/|a/|b")},
        {"a hard line break", QStringLiteral("one\u2028two"), QStringLiteral("one\u2028|two")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pieces(c.text), c.expected) << c.what;
}

// In a table cell a date, a phone number or an id is one word too; text around it
// still breaks where it did.
TEST(LineBreaksTest, NumbersKeptWholeInCells)
{
    const auto kept = [](const QString &text) {
        QStringList parts;
        qsizetype from = 0;
        for (qsizetype to : LineBreaks::positionsKeepingNumbers(text)) {
            parts.append(text.mid(from, to - from));
            from = to;
        }
        return parts.join(QLatin1Char('|'));
    };
    const struct {
        const char *what;
        QString text;
        QString expected;
    } cases[] = {
        {"a date", QStringLiteral("2025-02-02"), QStringLiteral("2025-02-02")},
        {"a date in Chinese text", QStringLiteral("截至2025-02-02止"), QStringLiteral("截|至|2025-02-02|止")},
        {"a phone number and a word", QStringLiteral("call 138-0013-8000 now"), QStringLiteral("call |138-0013-8000 |now")},
        {"an id", QStringLiteral("INV-2025/07-A"), QStringLiteral("INV-2025/07-A")},
        {"a date ending a sentence", QStringLiteral("on 2025-02-02."), QStringLiteral("on |2025-02-02.")},
        {"a hyphenated word without a digit still breaks", QStringLiteral("well-known"), QStringLiteral("well-|known")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kept(c.text), c.expected) << c.what;
    // A run too long to be an id (a link) breaks where it did.
    const QString link = QStringLiteral("https://example.com/2025/02/report-final/7");
    EXPECT_EQ(kept(link), pieces(link));
    EXPECT_GT(pieces(link).count(QLatin1Char('|')), 0);
}

TEST(LineBreaksTest, EachThreadCutsWithItsOwnIterator)
{
    const QString text = QStringLiteral("1,234.56 元 and some words 中文");
    const QList<qsizetype> expected = LineBreaks::positions(text);
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < 2000; ++i)
                wrong += LineBreaks::positions(text) != expected;
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    EXPECT_EQ(wrong, 0);
}

// A stretch with nowhere to break gets a break every `longest` characters, never between
// the halves of a surrogate pair or before a mark; text that breaks often enough gets none.
TEST(LineBreaksTest, LongRunsGetABreakEverySoOften)
{
    // A letter: no break around it, as there is around an emoji.
    const QString astral = QStringLiteral("\U0001D400");
    const struct {
        const char *what;
        QString text;
        QList<qsizetype> expected;
    } cases[] = {
        {"short", QString(9, u'x'), {}},
        {"words", QStringLiteral("abc def ghi jkl mno ").repeated(20), {}},
        {"one run", QString(25, u'x'), {10, 20}},
        {"a run after words", QStringLiteral("ab cd ") + QString(12, u'x'), {16}},
        {"a surrogate pair at the place", QString(9, u'x') + astral + QString(9, u'x'), {9, 19}},
        {"a mark at the place", QString(9, u'x') + QStringLiteral("e\u0301") + QString(9, u'x'), {9, 19}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LineBreaks::breaksInLongRuns(c.text, 10), c.expected) << c.what;
}
