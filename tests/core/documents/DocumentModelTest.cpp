/*
 * Tests how a document made of blocks becomes plain text, which characters xmlEscape replaces or
 * drops, when a text is taken for Markdown, and what happens to a source above the size limit. The
 * plain-text cases put their blocks together by hand and pass them to fromBlocks, so they depend
 * on no Markdown source; the size test starts from source text.
 */
#include "documents/MarkdownDocument.h"
#include "documents/XmlEscape.h"

#include "EscapeTestSupport.h"

#include <gtest/gtest.h>

namespace {

DocumentBlock para(const char *text)
{
    return DocumentBlock::paragraph({TextRun(QString::fromUtf8(text))});
}

QString plain(QList<DocumentBlock> blocks)
{
    return MarkdownDocument::fromBlocks(std::move(blocks)).plainText();
}

} // namespace

TEST(DocumentModel, PlainTextOfEachBlockKind)
{
    EXPECT_EQ(plain({}), QString());
    // Top-level blocks are parted by an empty line, a heading keeps no trace of its level, and a
    // rule becomes eight line characters.
    EXPECT_EQ(plain({DocumentBlock::heading(2, {TextRun("T")}), para("a"), DocumentBlock::rule()}),
              QStringLiteral("T\n\na\n\n────────"));
    EXPECT_EQ(plain({DocumentBlock::quote({para("q1"), para("q2")})}), QStringLiteral("q1\nq2"));
    EXPECT_EQ(plain({DocumentBlock::list(std::nullopt, {ListEntry{{para("a")}, {}}, ListEntry{}})}),
              QStringLiteral("• a\n• "));
    // The unticked second entry shows a box instead of a number but still uses up 4, so the third
    // is numbered 5. The nested list adds its line without indentation.
    EXPECT_EQ(plain({DocumentBlock::list(3, {ListEntry{{para("a")}, {}}, ListEntry{{para("b")}, false},
                                             ListEntry{{para("c"), DocumentBlock::list(std::nullopt, {ListEntry{{para("d")}, true}})}, {}}})}),
              QStringLiteral("3. a\n☐ b\n5. c\n☑ d"));
    // Line breaks around code are cut while its own spaces and tab stay. U+2028 counts as a line
    // break too, so the next case leaves nothing.
    EXPECT_EQ(plain({DocumentBlock::code(QStringLiteral("\n\n  x\t\n"))}), QStringLiteral("  x\t"));
    EXPECT_EQ(plain({DocumentBlock::code(QStringLiteral("\n\u2028\n"))}), QString());
    EXPECT_EQ(plain({DocumentBlock::table({{{TextRun("a")}, {TextRun("b")}}, {{TextRun("1")}, {}}}, {})}),
              QStringLiteral("a\tb\n1\t"));
}

TEST(XmlEscape, EscapesSpecialsAndDropsWhatXmlCannotCarry)
{
    // The input is taken as plain text, so the "&" of an "&amp;" already in it is escaped once
    // more.
    EXPECT_EQ(xmlEscape(u"<a href=\"x\">Tom's &amp;</a>"),
              QStringLiteral("&lt;a href=&quot;x&quot;&gt;Tom&apos;s &amp;amp;&lt;/a&gt;"));
    EXPECT_EQ(xmlEscape(u"a\u0001\u0008b\tc\nd\re\u007F\u0085"), QStringLiteral("ab\tc\nd\re\u007F\u0085"));
    const QChar loneHigh(0xD83D), loneLow(0xDE00);
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // The lone low half stands right before a whole pair, which must survive, and the last high
    // half has no character after it to look at.
    QString text = QStringLiteral("x") + loneHigh + QStringLiteral("y") + loneLow + pair + QChar(0xFFFE) + QChar(0xFFFF)
        + QStringLiteral("z") + loneHigh;
    EXPECT_EQ(xmlEscape(text), QStringLiteral("xy") + pair + QStringLiteral("z"));
    EXPECT_EQ(xmlEscape(u""), QString());
    EXPECT_EQ(xmlEscape(u"中文"), QStringLiteral("中文"));
}

// Long plain stretches are skipped several characters at a time: every special found
// wherever it stands in a stretch, and the characters around it kept.
TEST(XmlEscape, FindsEverySpecialAtEveryPosition)
{
    struct Case { char16_t c; QString escaped; };
    // Values stand on both sides of each border: U+D7FF and U+E000 are kept while U+D800 and
    // U+DFFF between them are dropped, and U+FFFD is kept while U+FFFE is not. An empty result
    // means dropped.
    const Case cases[] = {
        {u'&', QStringLiteral("&amp;")}, {u'<', QStringLiteral("&lt;")}, {u'>', QStringLiteral("&gt;")},
        {u'"', QStringLiteral("&quot;")}, {u'\'', QStringLiteral("&apos;")}, {u'\u0001', QString()},
        {u'\u001F', QString()}, {u'\uFFFE', QString()}, {char16_t(0xD800), QString()}, {char16_t(0xDFFF), QString()},
        {u'\t', QStringLiteral("\t")}, {u' ', QStringLiteral(" ")}, {u'\u007F', QStringLiteral("\u007F")},
        {u'\uD7FF', QStringLiteral("\uD7FF")}, {u'\uE000', QStringLiteral("\uE000")},
        {u'\uFFFD', QStringLiteral("\uFFFD")},
    };
    for (const Case &c : cases)
        escapetest::expectAtEveryPosition([](const QString &text) { return xmlEscape(text); }, c.c, c.escaped);
}

TEST(MarkdownTest, RecognisesCommonMarks)
{
    struct Case { const char *text; bool markdown; };
    // A mark needs what belongs to it: white space after "#", "-" or ">", something between the
    // "**" pairs, and both a label and an address in a link. The last rows show that U+2028 and a
    // vertical tab start a new line as well.
    const Case cases[] = {
        {"# Title", true}, {"####### seven", false}, {"#nospace", false}, {"#\nx", true},
        {"  - item", true}, {"-item", false}, {"12) item", true}, {"1.5 percent", false},
        {"> quote", true}, {">quote", false}, {"```", true}, {"~~~", true},
        {"some **bold** text", true}, {"** not bold**x", true}, {"****", false},
        {"see [a](b)", true}, {"[](b)", false}, {"[a]()", false}, {"[a[](x)", true},
        {"| a | b |", true}, {"||", false}, {"plain words", false}, {"", false},
        {"x\n\n\n- y", true}, {"x\r\n# y", true}, {"x\u2028> y", true}, {"x\u000B> y", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownDocument::looksLikeMarkdown(QString::fromUtf8(c.text)), c.markdown) << c.text;
}

TEST(MarkdownTest, LongRunsStayFast)
{
    // Inputs on which a naive backtracking search needs quadratic time.
    EXPECT_FALSE(MarkdownDocument::looksLikeMarkdown(QString(2000000, QLatin1Char('['))));
    EXPECT_FALSE(MarkdownDocument::looksLikeMarkdown(QStringLiteral("[a](").repeated(500000)));
    EXPECT_FALSE(MarkdownDocument::looksLikeMarkdown(QString(2000000, QLatin1Char('\n'))));
}

TEST(MarkdownDocumentSize, LimitIsTwoMebibytesOfUtf8)
{
    const QString exact(MarkdownDocument::maximumSourceBytes, QLatin1Char('a'));
    EXPECT_FALSE(MarkdownDocument::isTooLarge(exact));
    EXPECT_TRUE(MarkdownDocument::isTooLarge(QString(exact + QLatin1Char('a'))));
    // Three bytes per CJK character.
    EXPECT_FALSE(MarkdownDocument::isTooLarge(QString(699050, QChar(0x4E2D))));
    // 699050 characters take 2097150 bytes, two below the limit of 2097152; one more makes
    // 2097153.
    EXPECT_TRUE(MarkdownDocument::isTooLarge(QString(699051, QChar(0x4E2D))));
    // Two bytes from U+0080, four for a surrogate pair, in any mixture.
    const QString accented(MarkdownDocument::maximumSourceBytes / 2, QChar(0x00E9));
    EXPECT_FALSE(MarkdownDocument::isTooLarge(accented));
    EXPECT_TRUE(MarkdownDocument::isTooLarge(QString(accented + QLatin1Char('a'))));
    const QString emoji = QString::fromUcs4(U"\U0001F600").repeated(MarkdownDocument::maximumSourceBytes / 4);
    EXPECT_FALSE(MarkdownDocument::isTooLarge(emoji));
    EXPECT_TRUE(MarkdownDocument::isTooLarge(QString(emoji + QLatin1Char('a'))));
    // Each group takes 1 + 2 + 3 = 6 bytes, so 349526 groups make 2097156 and 349525 make 2097150.
    EXPECT_TRUE(MarkdownDocument::isTooLarge(QString(QStringLiteral("a\u00E9\u4E2D").repeated(349526))));
    EXPECT_FALSE(MarkdownDocument::isTooLarge(QString(QStringLiteral("a\u00E9\u4E2D").repeated(349525))));
    EXPECT_EQ(MarkdownDocument::tooLargeMessage(), QStringLiteral("文本超过 2 MB，请分段转换"));

    // Built anyway, the text is kept whole as one paragraph and the warning says why.
    const QString big = QStringLiteral("# a\n").repeated(600000);
    // 600000 lines of four bytes make 2400000, above the limit, so the "#" marks stay text and
    // make no headings.
    MarkdownDocument document(big);
    ASSERT_EQ(document.blocks().size(), 1);
    EXPECT_EQ(document.blocks()[0].runs, QList<TextRun>{TextRun(big)});
    EXPECT_EQ(document.warnings(), QStringList{QStringLiteral("文本超过 2 MB，请分段转换")});
}
