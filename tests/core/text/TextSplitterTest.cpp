/*
 * Runs tables of texts through TextSplitter: sections() cuts a text into lines and each line into
 * words, characters or sentences, joined() puts pieces back together, and localeFor() picks a
 * locale from the script of a text. Results are flattened to strings before many of the
 * comparisons, so that a mismatch prints readable pieces. The tests share no state and can run in
 * any order. The last one fixes the cases and strings of SplitGranularity, which callers pass to
 * sections().
 */
#include "text/TextSplitter.h"

#include <gtest/gtest.h>

namespace {
using Sections = QList<QStringList>;

// Two sections come out as "[first|line] [second]", and no sections at all as an empty string. The
// brackets keep section borders visible, so [a|b] differs from [a] [b]. A piece holding "|" would
// look like two pieces, so keep that character out of the case texts.
std::string show(const Sections &sections)
{
    QStringList lines;
    // A section without pieces prints as "[]", so a leftover empty section still differs from
    // none.
    for (const QStringList &section : sections)
        lines.append(u'[' + section.join(QStringLiteral("|")) + u']');
    // GoogleTest prints a std::string as text when a comparison fails; the conversion writes
    // UTF-8.
    return lines.join(u' ').toStdString();
}
} // namespace

// Each row makes one call to sections(). The Chinese, Japanese and Thai word rows expect
// dictionary words, so another dictionary may cut them differently without any change to the
// splitter's own rules.
TEST(TextSplitterTest, SplitsRealTextsByEveryUnit)
{
    const auto word = SplitGranularity::word;
    const auto character = SplitGranularity::character;
    const auto sentence = SplitGranularity::sentence;
    struct Case {
        // Printed on failure; all rows share one assertion, so this label tells which one broke.
        const char *what;
        QString text;
        SplitGranularity unit;
        // Decides only about pieces that are punctuation: "Hello, world!" gives two pieces without
        // it and four with it, the space being dropped both times. A sentence keeps its closing
        // mark even when this is false, as "Hi." shows.
        bool keepPunctuation;
        // One inner list for each line that left pieces, so "\nfirst line\n\n\nsecond\n", with its
        // five line breaks, expects just two.
        Sections expected;
    } cases[] = {
        {"English words; the space between is always dropped", QStringLiteral("Hello, world!"), word, false,
         {{QStringLiteral("Hello"), QStringLiteral("world")}}},
        {"punctuation kept as pieces of its own", QStringLiteral("Hello, world!"), word, true,
         {{QStringLiteral("Hello"), QStringLiteral(","), QStringLiteral("world"), QStringLiteral("!")}}},
        {"contractions and numbers stay whole", QStringLiteral("It's 3.14 o'clock"), word, false,
         {{QStringLiteral("It's"), QStringLiteral("3.14"), QStringLiteral("o'clock")}}},
        // Dictionary words, not one piece per character.
        {"Chinese by the dictionary", QStringLiteral("我们今天去北京大学参观。"), word, false,
         {{QStringLiteral("我们"), QStringLiteral("今天"), QStringLiteral("去"), QStringLiteral("北京"),
           QStringLiteral("大学"), QStringLiteral("参观")}}},
        {"Chinese punctuation kept", QStringLiteral("你好，世界。"), word, true,
         {{QStringLiteral("你好"), QStringLiteral("，"), QStringLiteral("世界"), QStringLiteral("。")}}},
        {"Japanese", QStringLiteral("東京タワーに行きました。"), word, false,
         {{QStringLiteral("東京タワー"), QStringLiteral("に"), QStringLiteral("行き"), QStringLiteral("ま"),
           QStringLiteral("した")}}},
        {"mixed scripts in one line", QStringLiteral("使用Qt框架开发desktop应用"), word, false,
         {{QStringLiteral("使用"), QStringLiteral("Qt"), QStringLiteral("框架"), QStringLiteral("开发"),
           QStringLiteral("desktop"), QStringLiteral("应用")}}},
        {"Thai without spaces", QStringLiteral("สวัสดีครับ"), word, false,
         {{QStringLiteral("สวัสดี"), QStringLiteral("ครับ")}}},
        // Each line is a section of its own; empty lines leave none.
        {"lines", QStringLiteral("\nfirst line\n\n\nsecond\n"), word, false,
         {{QStringLiteral("first"), QStringLiteral("line")}, {QStringLiteral("second")}}},
        {"CR LF ends lines too", QStringLiteral("one two\r\nthree\r\n\r\nfour"), word, false,
         {{QStringLiteral("one"), QStringLiteral("two")}, {QStringLiteral("three")}, {QStringLiteral("four")}}},
        {"characters", QStringLiteral("a b\n\nc"), character, false,
         {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}}},
        {"CR LF by character", QStringLiteral("ab\r\ncd"), character, false,
         {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}}},
        // A skin-tone emoji, a family joined by ZWJ, a flag and a letter with a combining
        // accent are one character each.
        {"emoji and combining marks as one character",
         QStringLiteral("👍🏽👨‍👩‍👧🇨🇳e\u0301中"), character, false,
         {{QStringLiteral("👍🏽"), QStringLiteral("👨‍👩‍👧"), QStringLiteral("🇨🇳"), QStringLiteral("e\u0301"),
           QStringLiteral("中")}}},
        {"emoji stay whole among words", QStringLiteral("好的👍🏽 ok🇯🇵"), word, false,
         {{QStringLiteral("好的"), QStringLiteral("👍🏽"), QStringLiteral("ok"), QStringLiteral("🇯🇵")}}},
        {"character punctuation dropped", QStringLiteral("你好，世界。"), character, false,
         {{QStringLiteral("你"), QStringLiteral("好"), QStringLiteral("世"), QStringLiteral("界")}}},
        // Symbols are not punctuation.
        {"symbols survive the filter", QStringLiteral("+ $ = ~ ， 。"), character, false,
         {{QStringLiteral("+"), QStringLiteral("$"), QStringLiteral("="), QStringLiteral("~")}}},
        {"sentences keep inner spaces", QStringLiteral("Hi.  How are you?"), sentence, false,
         {{QStringLiteral("Hi."), QStringLiteral("How are you?")}}},
        {"Chinese sentences", QStringLiteral("今天下雨了。我们不去了！好吗？"), sentence, false,
         {{QStringLiteral("今天下雨了。"), QStringLiteral("我们不去了！"), QStringLiteral("好吗？")}}},
        // A line of spaces gives an empty sentence after trimming: no piece, no section.
        {"blank lines by sentence", QStringLiteral("One.\n   \n\u3000\nTwo."), sentence, false,
         {{QStringLiteral("One.")}, {QStringLiteral("Two.")}}},
        {"a line of punctuation leaves no section", QStringLiteral("...\nok"), word, false,
         {{QStringLiteral("ok")}}},
        {"a line of punctuation kept", QStringLiteral("...\nok"), word, true,
         {{QStringLiteral("."), QStringLiteral("."), QStringLiteral(".")}, {QStringLiteral("ok")}}},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports every failing row.
    for (const Case &c : cases)
        EXPECT_EQ(show(TextSplitter::sections(c.text, c.unit, c.keepPunctuation)), show(c.expected)) << c.what;
}

// A number keeps its sign and its percent sign, whether punctuation is kept or not; a
// hyphen between words or the parts of a date is no sign.
TEST(TextSplitterTest, NumbersKeepTheirSigns)
{
    // Each row holds the answers for both settings, so a sign that stays with its number in one
    // but not the other is caught.
    const struct {
        const char *text;
        // Pieces of the single line joined by "|", with no brackets. In "+ - %" only the "+" is
        // left here, as a symbol, while the lone "-" and "%" go as punctuation.
        const char *withoutPunctuation;
        const char *withPunctuation;
    } cases[] = {
        {"-4%", "-4%", "-4%"},
        {"+15%", "+15%", "+15%"},
        {"增长 +15%，下降 -4%。", "增长|+15%|下降|-4%", "增长|+15%|，|下降|-4%|。"},
        {"Q3: -1,853,609.90 (−3.5%)", "Q3|-1,853,609.90|−3.5%", "Q3|:|-1,853,609.90|(|−3.5%|)"},
        {"－５％ and ＋2", "－５％|and|＋2", "－５％|and|＋2"},
        {"12‰ 7%", "12‰|7%", "12‰|7%"},
        // Not signs: a hyphen after a letter or a digit, a sign before no number, a
        // sign parted from its number by a space.
        {"2025-02-02", "2025|02|02", "2025|-|02|-|02"},
        {"e-mail x-4 5-3", "e|mail|x|4|5|3", "e|-|mail|x|-|4|5|-|3"},
        {"a - 4 % b", "a|4|b", "a|-|4|%|b"},
        {"+ - %", "+", "+|-|%"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        for (const bool keep : {false, true}) {
            const Sections got = TextSplitter::sections(text, SplitGranularity::word, keep);
            const QString expected = QString::fromUtf8(keep ? c.withPunctuation : c.withoutPunctuation);
            // value(0) gives an empty list when there is no section, so that case fails as a
            // mismatch instead of reading out of range. Only the first section is compared, so the
            // texts of this table must stay on one line.
            EXPECT_EQ(got.value(0).join(u'|').toStdString(), expected.toStdString()) << c.text << (keep ? " keeping punctuation" : "");
        }
    }
}

// Empty input must give an empty list, not a list with one empty section.
TEST(TextSplitterTest, NothingToSplitGivesNoSections)
{
    for (const SplitGranularity unit : allCases<SplitGranularity>()) {
        // Punctuation is kept here, the setting that drops less, and still nothing may remain.
        for (const QString &text : {QString(), QStringLiteral("\n\n"), QStringLiteral("\r\n\r\n")})
            EXPECT_TRUE(TextSplitter::sections(text, unit, true).isEmpty()) << rawValue(unit).toStdString();
    }
    // Sentences are left out of this loop; the "blank lines by sentence" row above covers their
    // blank lines, U+3000 included.
    for (const SplitGranularity unit : {SplitGranularity::word, SplitGranularity::character}) {
        EXPECT_TRUE(TextSplitter::sections(QStringLiteral("  \n\t \n \u3000"), unit, false).isEmpty());
        // White space is not punctuation, so keeping punctuation must not bring it back.
        EXPECT_TRUE(TextSplitter::sections(QStringLiteral("  \n\t \n \u3000"), unit, true).isEmpty());
    }
    // A lone surrogate is kept as it is, never split into something else.
    const QString broken = QStringLiteral("ab") + QChar(0xd800) + QStringLiteral("c");
    // Compared as QString, because UTF-8 cannot carry a lone surrogate and the conversion could
    // hide a change. Joining without a separator checks that no character is lost or altered, not
    // where the cuts fall.
    EXPECT_EQ(TextSplitter::sections(broken, SplitGranularity::character, false).value(0).join(QString()), broken);
}

// Joining does not undo splitting exactly: a space goes in before a letter or digit that follows
// punctuation, so "3", ".", "14" becomes "3. 14". An empty piece neither adds a space nor swallows
// one, as "a", "", "b" gives "a b".
TEST(TextSplitterTest, JoinsPiecesWithSpacesOnlyBetweenWords)
{
    struct Case {
        QStringList pieces;
        QString joined;
    } cases[] = {
        {{QStringLiteral("Hello"), QStringLiteral("world")}, QStringLiteral("Hello world")},
        {{QStringLiteral("你好"), QStringLiteral("world")}, QStringLiteral("你好world")},
        {{QStringLiteral("Hi"), QStringLiteral(","), QStringLiteral("there")}, QStringLiteral("Hi, there")},
        {{QStringLiteral("3"), QStringLiteral("."), QStringLiteral("14")}, QStringLiteral("3. 14")},
        {{QStringLiteral("你好"), QStringLiteral("。"), QStringLiteral("OK")}, QStringLiteral("你好。 OK")},
        {{QStringLiteral("("), QStringLiteral("x")}, QStringLiteral("( x")},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a b")},
        {{}, QString()},
        // Never a space before punctuation, nor around Chinese and Japanese.
        {{QStringLiteral("Hi"), QStringLiteral("!")}, QStringLiteral("Hi!")},
        {{QStringLiteral("我们"), QStringLiteral("今天")}, QStringLiteral("我们今天")},
        {{QStringLiteral("東京"), QStringLiteral("タワー")}, QStringLiteral("東京タワー")},
        // Only a lone A-Z, a-z, 0-9 counts as a word character: not an accented letter,
        // nor a letter carrying a combining mark, nor a symbol.
        {{QStringLiteral("café"), QStringLiteral("au")}, QStringLiteral("caféau")},
        {{QStringLiteral("e\u0301"), QStringLiteral("x")}, QStringLiteral("e\u0301x")},
        {{QStringLiteral("a"), QStringLiteral("+"), QStringLiteral("b")}, QStringLiteral("a+b")},
        {{QStringLiteral("👍🏽"), QStringLiteral("ok")}, QStringLiteral("👍🏽ok")},
        {{QStringLiteral("ok"), QStringLiteral("🇯🇵")}, QStringLiteral("ok🇯🇵")},
    };
    // Rows have no label, so the two printed strings must identify the failing one. A null and an
    // empty QString compare equal here.
    for (const Case &c : cases)
        EXPECT_EQ(TextSplitter::joined(c.pieces).toStdString(), c.joined.toStdString());
}

// A few foreign letters must not change the answer: the long mixed row has 13 Chinese characters
// against 9 Latin letters and stays Chinese, while "Hello 世界" has 2 against 5 and gets no locale.
// Kanji among kana count as Japanese.
TEST(TextSplitterTest, PicksTheLocaleByTheDominantScript)
{
    struct Case {
        QString text;
        // nullopt is the expected answer for Latin text, for digits and punctuation alone, and for
        // an empty string.
        std::optional<QString> locale;
    } cases[] = {
        {QStringLiteral("我们今天去北京"), QStringLiteral("zh_Hans_CN")},
        {QStringLiteral("東京タワーに行きました"), QStringLiteral("ja_JP")},
        {QStringLiteral("สวัสดีครับ"), QStringLiteral("th_TH")},
        {QStringLiteral("Hello world"), std::nullopt},
        {QStringLiteral("Hello 世界"), std::nullopt},
        {QStringLiteral("使用Qt框架开发desktop应用程序和工具"), QStringLiteral("zh_Hans_CN")},
        {QStringLiteral("123 ... !!!"), std::nullopt},
        {QString(), std::nullopt},
    };
    // "none" takes the place of a missing locale so that both sides print; it must never be a real
    // locale name, or a mismatch could pass.
    for (const Case &c : cases)
        EXPECT_EQ(TextSplitter::localeFor(c.text).value_or(QStringLiteral("none")).toStdString(),
                  c.locale.value_or(QStringLiteral("none")).toStdString())
            << c.text.toStdString();
}

TEST(TextSplitterTest, GranularityRawValuesAreExact)
{
    // List equality checks the order as well, so adding or moving a case fails here. The
    // parentheses around the expected list keep the macro from splitting it at its commas.
    EXPECT_EQ(allCases<SplitGranularity>(),
              (QList<SplitGranularity>{SplitGranularity::word, SplitGranularity::character, SplitGranularity::sentence}));
    EXPECT_EQ(fromRawValue<SplitGranularity>(QStringLiteral("sentence")), SplitGranularity::sentence);
    // Matching is case-sensitive: "Word" does not find word.
    EXPECT_EQ(fromRawValue<SplitGranularity>(QStringLiteral("Word")), std::nullopt);
    // A null string gives no value instead of falling back to the first case.
    EXPECT_EQ(fromRawValue<SplitGranularity>(QString()), std::nullopt);
}
