/*
 * Compares the bytes XmlBuffer builds with those Qt gives for the same text, first for escaping
 * and then for mixed appends and growth.
 */
#include "office/XmlBuffer.h"
#include "documents/XmlEscape.h"

#include <gtest/gtest.h>

TEST(XmlBuffer, EscapedTextMatchesTheSharedEscaperInUtf8)
{
    const QString cases[] = {
        QStringLiteral("plain ascii"),
        QStringLiteral("<a href=\"x\">&'</a>"),
        QStringLiteral("中文 ü é"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80 end"),
        QStringLiteral("tab\tline\nreturn\r") + QChar(0x01) + QChar(0x1F) + QStringLiteral("gone"),
        QStringLiteral("lone ") + QChar(0xD83D) + QStringLiteral(" high, lone ") + QChar(0xDE00) + QStringLiteral(" low"),
        QStringLiteral("nonchar ") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xFFFD),
        QString(),
    };
    for (const QString &text : cases) {
        XmlBuffer buffer;
        buffer.appendEscaped(text);
        // xmlEscape() sets the expected result, so the two escapers have to be changed together,
        // also in how they treat control characters and lone surrogates.
        EXPECT_EQ(buffer.view(), xmlEscape(text).toUtf8()) << text.toStdString();
        EXPECT_TRUE(buffer.view().isValidUtf8());
    }
}

TEST(XmlBuffer, MarkupNumbersAndGrowth)
{
    XmlBuffer buffer;
    buffer.append("<a n=\"").appendNumber(-42).append("\">").appendUtf8(u"ü").append(QByteArray("</a>"));
    EXPECT_EQ(buffer.view(), QByteArray("<a n=\"-42\">\xC3\xBC</a>"));

    // Many appends across several reallocations keep every byte in order.
    XmlBuffer big;
    QByteArray expected;
    for (int i = 0; i < 200000; ++i) {
        big.appendNumber(i).append(",");
        expected += QByteArray::number(i) + ',';
    }
    // The loop leaves about 1.3 MB in the buffer, so doubling its size once would not make room
    // for this append.
    const QString wide(3 << 20, QChar(0x4E2D)); // 9 MiB of UTF-8 in one append
    big.appendEscaped(wide);
    expected += wide.toUtf8();
    EXPECT_EQ(big.size(), size_t(expected.size()));
    // EXPECT_TRUE on the comparison keeps a failure from printing megabytes.
    EXPECT_TRUE(big.view() == expected);
}
