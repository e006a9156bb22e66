#include "clips/ClipItem.h"
#include "clips/ClipSearch.h"

#include <gtest/gtest.h>

TEST(ClipSearch, MatchesByTitleTextOrSourceUnderTheContainmentRule)
{
    struct Case {
        const char *name;
        QString title;
        std::optional<QString> text;
        QString source;
        QString query;
        bool expected;
    };
    const QString decomposedE = QStringLiteral("e\u0301");
    const Case cases[] = {
        {"blank query matches everything", QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
         QStringLiteral(" \n\t "), true},
        {"capitals find small letters", QStringLiteral("release notes"), std::nullopt, QString(),
         QStringLiteral("NOTES"), true},
        {"query trimmed at both ends", QStringLiteral("x"), QStringLiteral("hello world"), QString(),
         QStringLiteral("  world\n"), true},
        {"only in the text", QStringLiteral("Title"), QStringLiteral("line one\nsecret word"), QString(),
         QStringLiteral("secret"), true},
        {"only in the source name", QStringLiteral("复制的图片"), std::nullopt, QStringLiteral("Firefox"),
         QStringLiteral("firefox"), true},
        {"image clip without text, no hit", QStringLiteral("复制的图片"), std::nullopt, QStringLiteral("Firefox"),
         QStringLiteral("cat"), false},
        {"two words only together", QStringLiteral("alpha beta"), QStringLiteral("beta alpha"), QString(),
         QStringLiteral("alpha  beta"), false},
        {"two words in that order", QStringLiteral("x"), QStringLiteral("say Alpha Beta now"), QString(),
         QStringLiteral("alpha beta"), true},
        {"accents are significant", QStringLiteral("café"), std::nullopt, QString(), QStringLiteral("cafe"), false},
        {"decomposed accent is not the bare letter", QStringLiteral("caf") + decomposedE, std::nullopt, QString(),
         QStringLiteral("cafe"), false},
        {"decomposed title, composed query", QStringLiteral("caf") + decomposedE, std::nullopt, QString(),
         QStringLiteral("CAFÉ"), true},
        {"composed title, decomposed query", QStringLiteral("café"), std::nullopt, QString(),
         QStringLiteral("caf") + decomposedE, true},
        {"full width is significant", QStringLiteral("ＡＢＣ"), std::nullopt, QString(), QStringLiteral("abc"), false},
        {"full width folds its own case", QStringLiteral("ＡＢＣ"), std::nullopt, QString(), QStringLiteral("ａｂｃ"), true},
        {"Chinese substring", QStringLiteral("会议纪要"), std::nullopt, QString(), QStringLiteral("纪要"), true},
        {"Greek case folding", QStringLiteral("ΣΟΦΙΑ"), std::nullopt, QString(), QStringLiteral("σοφια"), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClipSearch::matches(c.title, c.text, c.source, c.query), c.expected) << c.name;
}

TEST(ClipSearch, AClipMatchesByTheSameRuleWithItsDerivedTitle)
{
    ClipItem blank;
    blank.text = QStringLiteral("  \n ");
    blank.source = QStringLiteral("Editor");
    ClipItem decomposed;
    decomposed.text = QStringLiteral("# Caf") + QStringLiteral("e\u0301 menu");
    ClipItem image;
    image.kind = ClipItem::Kind::image;
    image.source = QStringLiteral("Viewer");
    ClipItem files;
    files.kind = ClipItem::Kind::files;
    files.filePaths = QStringList{QStringLiteral("/home/u/Quarterly.pdf")};

    struct Case { const char *name; const ClipItem &clip; QString query; bool expected; };
    const Case cases[] = {
        {"blank text by its own title", blank, QStringLiteral("文本"), true},
        {"blank text by its source", blank, QStringLiteral("edit"), true},
        {"text by its content", decomposed, QStringLiteral("MENU"), true},
        {"composed query finds decomposed text", decomposed, QStringLiteral("café"), true},
        {"bare letter does not find the accented one", decomposed, QStringLiteral("cafe"), false},
        {"image by its title", image, QStringLiteral("复制的图片"), true},
        {"files by the file name", files, QStringLiteral("quarterly"), true},
        {"no field holds it", files, QStringLiteral("home/v"), false},
        {"blank query", image, QStringLiteral("  "), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClipSearch::matches(c.clip, ClipSearch::prepared(c.query)), c.expected) << c.name;
        // The same answer as the rule on the three fields.
        EXPECT_EQ(ClipSearch::matches(c.clip.title(), c.clip.text, c.clip.source, c.query), c.expected) << c.name;
    }
}
