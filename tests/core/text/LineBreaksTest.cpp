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
