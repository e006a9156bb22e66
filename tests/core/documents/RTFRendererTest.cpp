/*
 * Renders short Markdown texts to RTF and looks for exact byte sequences in the result, so a
 * control word that moves or changes its spelling makes a test fail. Text passes through
 * MarkdownDocument, or hand-made blocks through fromBlocks, and then through rtf() with a
 * DocumentStyle. The list helpers build the long nine-level tables that a full match of the list
 * header needs. The RTFEscape tests also call rtfEscape directly on strings, without a document
 * around them.
 */
#include "styles/DocumentStyle.h"
#include "documents/MarkdownDocument.h"
#include "documents/RTFRenderer.h"

#include "EscapeTestSupport.h"

#include <gtest/gtest.h>

namespace {

// RTF gives font sizes in half points, so the default size 12 appears as \fs24 in the expected
// output.
QByteArray rtf(const QString &markdown, const QString &font = QStringLiteral("Arial"), qint64 size = 12)
{
    return MarkdownDocument(markdown).rtf(DocumentStyle(font, size, TableStyle()));
}

// A list definition carries all nine RTF levels even when the list is flat. They share one number
// format and start value; only the placeholder digit and the indent change, from \li420 at level 0
// to \li3780 at level 8.
QByteArray listLevels(const QByteArray &nfc, int start, bool numbered)
{
    QByteArray levels;
    for (int level = 0; level < 9; ++level) {
        // The first byte of \leveltext is a length: \'02 covers the level placeholder and the dot
        // after it, and \'01 in \levelnumbers gives the placeholder's position. A bullet is a
        // single character without a placeholder, so its \levelnumbers stays empty.
        levels += "{\\listlevel\\levelnfc" + nfc + "\\leveljc0\\levelfollow0\\levelstartat" + QByteArray::number(start)
            + "{\\leveltext" + (numbered ? "\\'02\\'0" + QByteArray::number(level) + ".;" : QByteArray("\\'01\\u8226 ?;"))
            + "}{\\levelnumbers" + (numbered ? "\\'01" : "") + ";}\\fi-240\\li" + QByteArray::number(420 * (level + 1)) + "}";
    }
    return levels;
}

// The same number serves as \listid and \ls, which is how \ls3 in a paragraph leads back to list
// 3. The start value is repeated for all nine levels, matching \listoverridecount9.
QByteArray overrides(int id, int start)
{
    QByteArray o = "{\\listoverride\\listid" + QByteArray::number(id) + "\\listoverridecount9";
    for (int level = 0; level < 9; ++level)
        o += "{\\lfolevel\\listoverridestartat\\levelstartat" + QByteArray::number(start) + "}";
    return o + "\\ls" + QByteArray::number(id) + "}";
}

} // namespace

TEST(RTFRenderer, HeaderOfADocumentWithoutLists)
{
    // Color 0 is the empty entry before the first semicolon of \colortbl, so \cf1 means 32,38,46;
    // inserting a color would shift the \cf2 and \cb3 expected further down. Paragraphs repeat
    // their formatting beside the style number, and both list tables are written even when empty.
    EXPECT_EQ(rtf(QStringLiteral("# T\n\nHi"), QStringLiteral("Arial"), 12),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Menlo;}"
                         "{\\f2\\fnil PingFang SC;}}{\\colortbl;\\red32\\green38\\blue46;\\red36\\green123\\blue138;"
                         "\\red238\\green243\\blue243;\\red202\\green211\\blue216;}{\\stylesheet{\\s0\\f0\\fs24 Normal;}"
                         "{\\s1\\sbasedon0\\snext0\\keepn\\b\\fs48\\outlinelevel0 Heading 1;}"
                         "{\\s2\\sbasedon0\\snext0\\keepn\\b\\fs38\\outlinelevel1 Heading 2;}"
                         "{\\s3\\sbasedon0\\snext0\\keepn\\b\\fs30\\outlinelevel2 Heading 3;}"
                         "{\\s4\\sbasedon0\\snext0\\keepn\\b\\fs26\\outlinelevel3 Heading 4;}"
                         "{\\s5\\sbasedon0\\snext0\\keepn\\b\\fs24\\outlinelevel4 Heading 5;}"
                         "{\\s6\\sbasedon0\\snext0\\keepn\\b\\fs24\\outlinelevel5 Heading 6;}}"
                         "{\\*\\listtable}{\\*\\listoverridetable}\\viewkind4\\f0\\fs24\\cf1\n"
                         "\\pard\\s1\\li0\\sb240\\sa140\\keepn\\b\\fs48 {T}\\b0\\par\n"
                         "\\pard\\s0\\f0\\fs24\\cf1\\li0\\sa140\\sl300\\slmult1 {Hi}\\par\n}"));
    // The font name is escaped and the size follows the clamped style size.
    const QByteArray other = rtf(QStringLiteral("x"), QStringLiteral("My{Font}"), 30);
    EXPECT_TRUE(other.contains("{\\f0\\fswiss My\\{Font\\};}"));
    // Size 30 comes out as \fs36, which is 18 points, in the header and in the paragraph alike.
    EXPECT_TRUE(other.contains("\\viewkind4\\f0\\fs36\\cf1\n\\pard\\s0\\f0\\fs36\\cf1"));
}

TEST(RTFRenderer, ListTableHoldsOneDefinitionPerListInDocumentOrder)
{
    // Three lists result: the bullets are list 1, the numbered list nested in them is list 2, and
    // the one after the rule is list 3.
    const QByteArray out = rtf(QStringLiteral("- a\n\n  3. b\n\n---\n\n3. c\n4. d"));
    const QByteArray expected = "{\\*\\listtable{\\list\\listtemplateid1" + listLevels("23", 1, false) + "\\listid1}"
        + "{\\list\\listtemplateid2" + listLevels("0", 3, true) + "\\listid2}"
        + "{\\list\\listtemplateid3" + listLevels("0", 3, true) + "\\listid3}}"
        + "{\\*\\listoverridetable" + overrides(1, 1) + overrides(2, 3) + overrides(3, 3) + "}";
    EXPECT_TRUE(out.contains(expected));
    // Labels count on from the list's start value, 3 for the first item and 4 for the second,
    // while both items keep the same \ls3.
    EXPECT_TRUE(out.contains("\\ls3\\ilvl0 \\li420\\fi-240\\tx420\\sa80 {\\listtext 3.\\tab}{c}\\par\n"));
    EXPECT_TRUE(out.contains("\\ls3\\ilvl0 \\li420\\fi-240\\tx420\\sa80 {\\listtext 4.\\tab}{d}\\par\n"));
}

// The left indent grows by 420 for a quote as well as for a list, but \ilvl counts lists only. One
// quote and one list give 420 + 420 = 840 at level 0.
TEST(RTFRenderer, IndentsOfListsInQuotesAndDeepLists)
{
    // A quote indents but does not count as list depth.
    EXPECT_TRUE(rtf(QStringLiteral("> - a")).contains("\\ls1\\ilvl0 \\li840\\fi-240\\tx840\\sa80 "));
    // Levels stop at 8 while the indent keeps growing.
    QString deep;
    // Item i starts 2 * i spaces in, exactly where the text of the item before it begins, so the
    // eleven items form eleven nested lists.
    for (int i = 0; i < 11; ++i)
        deep += QString(2 * i, QLatin1Char(' ')) + QStringLiteral("- x\n");
    // The innermost list would be level 10, but only levels 0 to 8 are defined, so \ilvl stops
    // there. Its indent is still 11 * 420 = 4620.
    EXPECT_TRUE(rtf(deep).contains("\\ls11\\ilvl8 \\li4620\\fi-240\\tx4620\\sa80 "));
    // An item whose first block is not a paragraph gets no label.
    const QByteArray codeItem = rtf(QStringLiteral("- ```\n  x\n  ```"));
    EXPECT_FALSE(codeItem.contains("\\listtext"));
    // The code keeps the list's indent of 420, but the hanging \fi-240 is absent because there is
    // no label to make room for.
    EXPECT_TRUE(codeItem.contains("\\li420\\sa140\\sl300\\slmult1 \\f1\\fs20\\cb3 x\\cb0\\par\n"));
}

TEST(RTFRenderer, TableGeometry)
{
    struct Case { const char *name; QString markdown; QByteArray contains; };
    const QString wide = QStringLiteral("|a").repeated(30) + QStringLiteral("|\n") + QStringLiteral("|-").repeated(30) + QStringLiteral("|\n");
    // \cellx is the right edge of a cell, not its width. Two columns share 9000 as 4500 each;
    // thirty would get only 300, so they take 360 and the table grows to 10800. In a quote the
    // left edge moves to 420 and the remaining 8580 is halved, which puts the first edge at 420 +
    // 4290 = 4710. The text after the number tells whether another cell definition follows or the
    // row definition ends.
    const Case cases[] = {
        {"two columns", QStringLiteral("|a|b|\n|-|-|"), "\\clcbpat3\\cellx4500\\clbrdrt"},
        {"two columns end", QStringLiteral("|a|b|\n|-|-|"), "\\clcbpat3\\cellx9000\n"},
        {"thirty columns", wide, "\\clcbpat3\\cellx360\\clbrdrt"},
        {"thirty columns end", wide, "\\clcbpat3\\cellx10800\n"},
        {"quoted table", QStringLiteral("> |a|b|\n> |-|-|"), "\\trowd\\trgaph100\\trleft420\\trhdr"},
        {"quoted table cells", QStringLiteral("> |a|b|\n> |-|-|"), "\\clcbpat3\\cellx4710\\clbrdrt"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(rtf(c.markdown).contains(c.contains)) << c.name;

    // A row shorter than the table writes empty cells.
    const MarkdownDocument ragged = MarkdownDocument::fromBlocks(
        {DocumentBlock::table({{{TextRun("a")}, {TextRun("b")}}, {{TextRun("1")}}}, {})});
    // The second row has one cell where the header has two, so a bare \cell fills the gap. The
    // \pard\par after the last \row leaves the table before other content can follow.
    EXPECT_TRUE(ragged.rtf(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()))
                    .contains("\\pard\\intbl\\ql\\f0\\fs24 {1}\\cell \\pard\\intbl\\ql\\f0\\fs24 \\cell \\row\n\\pard\\par\n"));
}

TEST(RTFRenderer, LinkQuotesAreEncoded)
{
    TextRun run(QStringLiteral("x"));
    run.link = QStringLiteral("https://e.com/?q=\"a\"&b={c}");
    // The target stands between quotes inside the field instruction, so a literal quote would end
    // it early and is written as %22. Braces would open or close RTF groups and get a backslash
    // instead.
    EXPECT_TRUE(MarkdownDocument::fromBlocks({DocumentBlock::paragraph({run})})
                    .rtf(DocumentStyle(QStringLiteral("Arial"), 12, TableStyle()))
                    .contains("{\\field{\\*\\fldinst HYPERLINK \"https://e.com/?q=%22a%22&b=\\{c\\}\"}{\\fldrslt{\\ul\\cf2 {x}}}}"));
}

TEST(RTFEscape, UnitsAndControls)
{
    struct Case { QString text; QString escaped; };
    const Case cases[] = {
        {QStringLiteral("\u2022"), QStringLiteral("\\u8226?")},
        {QStringLiteral("\u2610\u2611"), QStringLiteral("\\u9744?\\u9745?")},
        {QStringLiteral("\uFF1A"), QStringLiteral("\\u-230?")},
        {QString::fromUcs4(U"\U0001F600"), QStringLiteral("\\u-10179?\\u-8704?")},
        {QStringLiteral("{a\\b}"), QStringLiteral("\\{a\\\\b\\}")},
        {QStringLiteral("a\rb\u0001c"), QStringLiteral("abc")},
        {QStringLiteral("a\tb\nc"), QStringLiteral("a\\tab b\\line\nc")},
        {QStringLiteral("\u00E9\u007F~"), QStringLiteral("\\u233?\\u127?~")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rtfEscape(c.text), c.escaped) << c.text.toStdString();
    // Every output byte is 7-bit ASCII.
    const QByteArray out = rtf(QStringLiteral("# 标题\n\n- é ☐\n\n|表|格|\n|-|-|\n|😀|x|"));
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // the comparison.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](char c) { return uchar(c) < 0x80; }));
}

// Plain stretches are copied eight characters at a time: whatever needs escaping is
// found wherever it stands in one, and the characters around it are kept.
TEST(RTFEscape, FindsEveryEscapeAtEveryPosition)
{
    struct Case { char16_t c; QString escaped; };
    // Space and "~" are the two ends of printable ASCII and must come through unchanged, while
    // U+007F just after them is escaped. U+0001 has an empty result because it is dropped.
    const Case cases[] = {
        {u'\\', QStringLiteral("\\\\")}, {u'{', QStringLiteral("\\{")}, {u'}', QStringLiteral("\\}")},
        {u'\t', QStringLiteral("\\tab ")}, {u'\u0001', QString()}, {u'\u007F', QStringLiteral("\\u127?")},
        {u'\u00E9', QStringLiteral("\\u233?")}, {u'\uFF1A', QStringLiteral("\\u-230?")},
        {u' ', QStringLiteral(" ")}, {u'~', QStringLiteral("~")},
    };
    for (const Case &c : cases)
        escapetest::expectAtEveryPosition([](const QString &text) { return rtfEscape(text); }, c.c, c.escaped);
}
