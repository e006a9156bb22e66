/*
 * Feeds Markdown snippets to MarkdownDocument and compares the blocks, runs, plain text and
 * warnings it yields with values written by hand. Text clean-up is checked on its own through
 * normalized(); the other tests go through a full parse. The helper run() builds an expected run
 * and parse() the actual blocks, and the two meet in whole-value comparisons. The last two tests
 * leave single snippets behind: one parses the same text on eight threads, the other keeps run
 * texts after their document has gone and then edits them.
 */
#include "documents/MarkdownDocument.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds an expected run. Attributes not passed keep their defaults, so comparing with it also
// checks that the parser set no further formatting or link.
TextRun run(const QString &text, bool bold = false, bool italic = false, std::optional<QString> link = std::nullopt)
{
    TextRun r(text);
    r.bold = bold;
    r.italic = italic;
    r.link = std::move(link);
    return r;
}

// The document is a temporary that ends with the return statement, so the blocks handed to the
// caller must stand without it.
QList<DocumentBlock> parse(const QString &text)
{
    return MarkdownDocument(text).blocks();
}

const QString htmlWarning = QString::fromUtf8(MarkdownDocument::htmlWarning);
const QString imageWarning = QString::fromUtf8(MarkdownDocument::imageWarning);

} // namespace

TEST(MarkdownNormalization, LineEndsAndByteOrderMarks)
{
    // A CR LF pair counts as one line end and a lone CR as another: three line ends go in, three
    // come out.
    EXPECT_EQ(MarkdownDocument::normalized(QStringLiteral("a\r\nb\rc\n")), QStringLiteral("a\nb\nc\n"));
    // Both marks at the start and the one at the end go; the one between a and b is content and
    // stays.
    EXPECT_EQ(MarkdownDocument::normalized(QStringLiteral("\uFEFF\uFEFFa\uFEFFb\uFEFF")), QStringLiteral("a\uFEFFb"));
}

TEST(MarkdownNormalization, UnwrapsOnlyAWholeMarkdownFence)
{
    struct Case { const char *input; const char *expected; };
    // The second case shows that blanks around the fence and the case of its language do not
    // matter. The others are either unwrapped to the inner lines or returned unchanged, never
    // partly stripped.
    const Case cases[] = {
        {"```markdown\n# T\n```", "# T"},
        {"  ```MarkDown\n# T\n```  \n", "# T"},
        {"```md\na\n\nb\n```", "a\n\nb"},
        {"```markdown\n```", "```markdown\n```"},                  // two lines only
        {"```python\nx = 1\n```", "```python\nx = 1\n```"},        // another language
        {"```markdown \n# T\n```", "```markdown \n# T\n```"},      // text after the info string
        {"```md\na\n```\nb\n```", "```md\na\n```\nb\n```"},        // a closing fence inside
        {"  text  ", "  text  "},                                   // white space kept otherwise
    };
    for (const Case &c : cases)
        EXPECT_EQ(MarkdownDocument::normalized(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(MarkdownParser, HeadingsParagraphsAndBreaks)
{
    // The extra parentheses keep the macro from splitting its argument at the commas between the
    // braces; a list with a single block needs none.
    EXPECT_EQ(parse(QStringLiteral("# T\n\ntext")),
              (QList<DocumentBlock>{DocumentBlock::heading(1, {run("T")}), DocumentBlock::paragraph({run("text")})}));
    EXPECT_EQ(parse(QStringLiteral("T\n===")), QList<DocumentBlock>{DocumentBlock::heading(1, {run("T")})});
    EXPECT_EQ(parse(QStringLiteral("###### six")), QList<DocumentBlock>{DocumentBlock::heading(6, {run("six")})});
    // Two spaces before a line end make a hard break, which becomes a run holding "\n". The plain
    // line end in the next check becomes a run holding one space. Neither is merged into its
    // neighbours.
    EXPECT_EQ(parse(QStringLiteral("a  \nb")),
              QList<DocumentBlock>{DocumentBlock::paragraph({run("a"), run("\n"), run("b")})});
    EXPECT_EQ(parse(QStringLiteral("a\nb")), QList<DocumentBlock>{DocumentBlock::paragraph({run("a"), run(" "), run("b")})});
    EXPECT_TRUE(parse(QString()).isEmpty());
    EXPECT_TRUE(parse(QStringLiteral(" \n\t\n")).isEmpty());
    EXPECT_TRUE(MarkdownDocument(QString()).warnings().isEmpty());
}

TEST(MarkdownParser, InlineFormattingNests)
{
    // The inner emphasis adds to the outer one: "a " is bold only, while "b" is bold and italic.
    EXPECT_EQ(parse(QStringLiteral("**a *b***")),
              QList<DocumentBlock>{DocumentBlock::paragraph({run("a ", true), run("b", true, true)})});
    TextRun struck(QStringLiteral("s"));
    struck.strike = true;
    TextRun code(QStringLiteral("c"));
    code.code = true;
    EXPECT_EQ(parse(QStringLiteral("~~s~~ `c`")),
              QList<DocumentBlock>{DocumentBlock::paragraph({struck, run(" "), code})});
}

TEST(MarkdownParser, SmartPunctuation)
{
    EXPECT_EQ(MarkdownDocument(QStringLiteral("\"a\" 'b' c -- d --- e...")).plainText(),
              QStringLiteral("\u201Ca\u201D \u2018b\u2019 c \u2013 d \u2014 e\u2026"));
}

TEST(MarkdownParser, OnlyWebAndMailLinksSurvive)
{
    struct Case { const char *markdown; std::optional<QString> link; };
    // An accepted target keeps its spelling, capitals included. In the numeric-reference case
    // &#58; stands for a colon. Targets in angle brackets may contain blanks in CommonMark, so
    // those two are still links to the parser and lose only their target.
    const Case cases[] = {
        {"[x](mailto:a@b.c)", QStringLiteral("mailto:a@b.c")},
        {"[x](HTTPS://Example.com/A)", QStringLiteral("HTTPS://Example.com/A")},
        {"[x](https://例子.测试/路径)", QStringLiteral("https://例子.测试/路径")},
        {"[x](relative/path)", std::nullopt},
        {"[x](#fragment)", std::nullopt},
        {"[x](javascript:alert(1))", std::nullopt},
        {"[x](JavaScript:alert(1))", std::nullopt},
        {"[x](javascript&#58;alert(1))", std::nullopt},
        {"[x](<java\tscript:alert(1)>)", std::nullopt},
        {"[x](<http://a b>)", std::nullopt},
        {"[x](data:text/html,hi)", std::nullopt},
        {"[x](file:///etc/passwd)", std::nullopt},
    };
    for (const Case &c : cases) {
        const QList<DocumentBlock> blocks = parse(QString::fromUtf8(c.markdown));
        ASSERT_EQ(blocks.size(), 1) << c.markdown;
        // A refused target costs only the link: the text "x" must remain as a plain run.
        EXPECT_EQ(blocks[0].runs, QList<TextRun>{run("x", false, false, c.link)}) << c.markdown;
    }
    TextRun codeLink(QStringLiteral("c"));
    codeLink.code = true;
    codeLink.link = QStringLiteral("https://e.com");
    EXPECT_EQ(parse(QStringLiteral("[`c`](https://e.com)"))[0].runs, QList<TextRun>{codeLink});
}

TEST(MarkdownParser, ImagesBecomeTextWithAWarning)
{
    // With no alternative text, the placeholder word takes its place inside the brackets.
    MarkdownDocument empty(QStringLiteral("![](pic.png)"));
    EXPECT_EQ(empty.blocks()[0].runs, QList<TextRun>{run("[图片：图片]")});
    EXPECT_EQ(empty.warnings(), QStringList{imageWarning});

    // An image target that passes the link rules becomes the link of the placeholder run, whereas
    // pic.png above left it without one.
    EXPECT_EQ(parse(QStringLiteral("![cat](mailto:a@b.c)"))[0].runs,
              QList<TextRun>{run("[图片：cat]", false, false, QStringLiteral("mailto:a@b.c"))});
    // An image inside a link keeps its own link (or none).
    EXPECT_EQ(parse(QStringLiteral("[![*c*at](pic.png)](https://l.example)"))[0].runs,
              QList<TextRun>{run("[图片：cat]")});
}

TEST(MarkdownParser, RawHtmlIsKeptAsTextWithOneWarning)
{
    MarkdownDocument document(QStringLiteral("<div>a</div>\n\n<p>b</p>\n\ntext <b>x</b> ![i](x.png)"));
    ASSERT_EQ(document.blocks().size(), 3);
    // An HTML block becomes a code block marked "html" and keeps its line end. An inline tag,
    // checked next, is a run of its own after "text ".
    EXPECT_EQ(document.blocks()[0], DocumentBlock::code(QStringLiteral("<div>a</div>\n"), QStringLiteral("html")));
    EXPECT_EQ(document.blocks()[2].runs[1], run("<b>"));
    EXPECT_EQ(document.warnings(), (QStringList{htmlWarning, imageWarning}));
}

TEST(MarkdownParser, ListsAndTaskItems)
{
    // An item without a checkbox has no checked value at all, which differs from false, the value
    // of an empty box.
    auto item = [](const char *text, std::optional<bool> checked = std::nullopt) {
        return ListEntry{{DocumentBlock::paragraph({run(text)})}, checked};
    };
    EXPECT_EQ(parse(QStringLiteral("3. a\n4. b")),
              QList<DocumentBlock>{DocumentBlock::list(3, {item("a"), item("b")})});
    // A start of 0 is a real number and must not be confused with the missing start that marks a
    // bullet list.
    EXPECT_EQ(parse(QStringLiteral("0. a"))[0].start, std::optional<qint64>(0));
    EXPECT_EQ(parse(QStringLiteral("- [x] done\n- [ ] todo\n- plain")),
              QList<DocumentBlock>{DocumentBlock::list(std::nullopt, {item("done", true), item("todo", false), item("plain")})});
    // A nested list follows the item's paragraph as a further block.
    EXPECT_EQ(parse(QStringLiteral("- a\n  - b")),
              QList<DocumentBlock>{DocumentBlock::list(
                  std::nullopt, {ListEntry{{DocumentBlock::paragraph({run("a")}),
                                            DocumentBlock::list(std::nullopt, {item("b")})},
                                           std::nullopt}})});
}

TEST(MarkdownParser, TablesCodeQuotesAndRules)
{
    // The delimiter row turns into alignments, not into a row, and the short last row is filled up
    // with an empty cell.
    EXPECT_EQ(parse(QStringLiteral("| a | b |\n|:-:|--:|\n| 1 | **2** |\n| 3 |")),
              QList<DocumentBlock>{DocumentBlock::table(
                  {{{run("a")}, {run("b")}}, {{run("1")}, {run("2", true)}}, {{run("3")}, {}}},
                  {QStringLiteral("center"), QStringLiteral("right")})});
    // A column without colons reports "left", just like one marked ":--".
    EXPECT_EQ(parse(QStringLiteral("a|b\n---|:--\n"))[0].alignments, (QStringList{QStringLiteral("left"), QStringLiteral("left")}));
    EXPECT_EQ(parse(QStringLiteral("```js\nx < 1\n```")),
              QList<DocumentBlock>{DocumentBlock::code(QStringLiteral("x < 1\n"), QStringLiteral("js"))});
    // The code text ends in a line end even though the input has none.
    EXPECT_EQ(parse(QStringLiteral("    indented")), QList<DocumentBlock>{DocumentBlock::code(QStringLiteral("indented\n"))});
    // The blank line before the dashes matters: directly under "a" they would turn it into a
    // heading.
    EXPECT_EQ(parse(QStringLiteral("a\n\n---\n\n> q")),
              (QList<DocumentBlock>{DocumentBlock::paragraph({run("a")}), DocumentBlock::rule(),
                                    DocumentBlock::quote({DocumentBlock::paragraph({run("q")})})}));
}

TEST(MarkdownParser, ParsesOnSeveralThreadsAtOnce)
{
    // Conversions, previews and exports parse on pool threads: the parser's extension
    // set-up and its process-wide table of special characters must not leak between
    // documents (strikethrough went missing at random).
    const QString markdown = QStringLiteral("# T\n\n| a | b |\n|---|:-:|\n| ~~1~~ | 2 |\n\n- [x] t\n- u\n").repeated(50);
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock.
    std::vector<QString> results(8);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                results[t] = MarkdownDocument(markdown).plainText();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Parsed after all threads have joined, so this reference cannot be disturbed by them. The
    // check of its start catches a fault that would be the same in every result.
    const QString expected = MarkdownDocument(markdown).plainText();
    EXPECT_TRUE(expected.startsWith(QStringLiteral("T\n\na\tb\n1\t2\n\n☑ t\n• u")));
    for (const QString &result : results) {
        // Finds the first differing character, so a failure shows 40 characters from there instead
        // of the whole text.
        qsizetype at = 0;
        while (at < std::min(result.size(), expected.size()) && result[at] == expected[at])
            ++at;
        EXPECT_EQ(result, expected) << "differs at " << at << ": " << result.mid(at, 40).toStdString() << " | "
                                    << expected.mid(at, 40).toStdString();
    }
}

TEST(MarkdownParser, RunTextsOutliveTheirDocumentAndChangeAlone)
{
    // Enough runs to fill several of the blocks the run texts share, with texts of
    // every width of UTF-8, a long one, and a byte-order mark inside the text.
    QString markdown;
    const QString longText = QString(QChar(0x4E2D)).repeated(6000);
    for (int i = 0; i < 2000; ++i)
        markdown += QStringLiteral("p%1 **b%1 é** `c%1` 😀\n\n").arg(i);
    markdown += longText + QStringLiteral("\n\nx\uFEFFy\n");
    QList<DocumentBlock> blocks = MarkdownDocument(markdown).blocks(); // the document goes here

    ASSERT_EQ(blocks.size(), 2002);
    // Samples 21 paragraphs, 0 to 1940. Number 97, for example, must give "p97 ", "b97 é", " ",
    // "c97" and " 😀".
    for (int i = 0; i < 2000; i += 97) {
        const QList<TextRun> &runs = blocks[i].runs;
        ASSERT_EQ(runs.size(), 5);
        EXPECT_EQ(runs[0].text, QStringLiteral("p%1 ").arg(i));
        EXPECT_EQ(runs[1].text, QStringLiteral("b%1 é").arg(i));
        EXPECT_TRUE(runs[1].bold);
        EXPECT_EQ(runs[2].text, QStringLiteral(" "));
        EXPECT_EQ(runs[3].text, QStringLiteral("c%1").arg(i));
        EXPECT_TRUE(runs[3].code);
        EXPECT_EQ(runs[4].text, QStringLiteral(" 😀"));
        for (const TextRun &run : runs)
            EXPECT_EQ(run.text.utf16()[run.text.size()], u'\0'); // C APIs get a terminated string
    }
    // value(0) gives an empty run if there is none, so a missing text fails the comparison instead
    // of reading out of range.
    EXPECT_EQ(blocks[2000].runs.value(0).text, longText);
    EXPECT_EQ(blocks[2001].runs.value(0).text, QStringLiteral("x\uFEFFy"));

    // Changing one text leaves its neighbours in the shared memory as they were, also
    // once nothing else holds that memory.
    QList<TextRun> &first = blocks[0].runs;
    // Growing one text and overwriting a character of the next are the two ways a write could
    // reach shared memory; the untouched "c0" is read afterwards to show it did not.
    first[0].text.append(QStringLiteral("changed"));
    first[1].text[0] = QLatin1Char('B');
    EXPECT_EQ(first[0].text, QStringLiteral("p0 changed"));
    EXPECT_EQ(first[1].text, QStringLiteral("B0 é"));
    EXPECT_EQ(first[3].text, QStringLiteral("c0"));
    // Taken before the blocks are cleared, this copy alone must keep its characters alive, and
    // then grow at both ends.
    QString last = blocks[1999].runs[3].text;
    blocks.clear();
    last.append(QStringLiteral(" and more"));
    last.prepend(QLatin1Char('>'));
    EXPECT_EQ(last, QStringLiteral(">c1999 and more"));
}
