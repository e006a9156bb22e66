/*
 * Checks how document blocks become a mind map tree. Most cases run Markdown through
 * MarkdownDocument and MindmapOutlineBuilder, then flatten the resulting MindNode tree with shape,
 * so that one string comparison covers titles, order and nesting. Other tests build DocumentBlock
 * values by hand to reach forms such as an item that starts with blank code, or thousands of
 * nested lists and quotes. The title "Clip" given to the builder names the root when the content
 * does not supply one.
 */
#include "documents/MarkdownDocument.h"
#include "office/MindmapOutlineBuilder.h"
#include "OfficePeers.h"

#include <gtest/gtest.h>

namespace {

// An outline written compactly: "Root{A{x},B}".
QString shape(const MindNode &node)
{
    // A leaf is its bare title and braces appear only around children, so A without children is
    // "A", not "A{}".
    QString out = node.title;
    if (!node.children.isEmpty()) {
        QStringList children;
        for (const MindNode &child : node.children)
            children.append(shape(child));
        out += QLatin1Char('{') + children.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return out;
}

QString outline(const QString &markdown)
{
    return shape(MindmapOutlineBuilder::mindmap(MarkdownDocument(markdown), QStringLiteral("Clip")));
}

TextRun textRun(const QString &text)
{
    return TextRun(text);
}

} // namespace

TEST(MindmapOutline, BranchesFollowHeadingRanks)
{
    struct Case { QString markdown; QString expected; };
    // A single top heading becomes the root and takes in even the text before it, as in
    // "Head{intro,body}"; two headings of the same top rank stay side by side under "Clip". A code
    // block is named by its first line with text, after its language in brackets, and blank code
    // or a rule gives no node. A table's header row becomes a node with the other rows as its
    // children.
    const Case cases[] = {
        {QString(), "Clip"},
        {"# Plan\n\n## A\n\n## B\n", "Plan{A,B}"},
        {"# One\n\n# Two\n", "Clip{One,Two}"},
        // Ranks 1, 2, 3 for levels 2, 3, 4: y hangs under B although it skips a rank.
        {"## A\n\n### x\n\n## B\n\n#### y\n", "Clip{A{x},B{y}}"},
        {"intro\n\n# Head\n\nbody\n", "Head{intro,body}"},
        // A heading without text leaves no node; what followed it moves up.
        {"## A\n\n##\n\nunder empty\n\n## B\n", "Clip{A,under empty,B}"},
        {"only paragraph\n", "only paragraph"},
        {"first\n\nsecond\n", "Clip{first,second}"},
        // Headings inside quotes do not count as ranks.
        {"> # quoted\n\ntext\n", "Clip{quoted,text}"},
        {"# Tasks\n\n- [x] Done\n- [ ] Todo\n  - sub\n\n---\n", "Tasks{☑ Done,☐ Todo{sub}}"},
        {"# T\n\n```sql\n\n  select 1\nselect 2\n```\n\n```\n   \n\n```\n", "T{[sql] select 1}"},
        {"# T\n\n| name | age |\n|---|---|\n| Ada | 36 |\n| Bob | 41 |\n", "T{name · age{Ada · 36,Bob · 41}}"},
        // Rows without text are left out; a header without text is named 表格.
        {"# T\n\n| |\n|---|\n| a |\n|  |\n", "T{表格{a}}"},
        {"# T\n\n> quoted **text**\n> \n> - item\n", "T{quoted text,item}"},
        {"# Spaces\n\nword   with\ttabs\nand lines\n", "Spaces{word with tabs and lines}"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(outline(c.markdown), c.expected) << c.markdown.toStdString();
}

TEST(MindmapOutline, ListItemsAndTables)
{
    // An item whose first block gives no title is represented by its first child.
    const DocumentBlock item = DocumentBlock::list(std::nullopt,
        {ListEntry {{DocumentBlock::code(QStringLiteral("\n\n")), DocumentBlock::paragraph({textRun(QStringLiteral("p"))}),
                        DocumentBlock::paragraph({textRun(QStringLiteral("q"))})},
            true}});
    // The item is checked and holds blank code, p and q. The blank code yields no title, so p
    // takes the item's place, and neither q nor the check mark shows up.
    const MindNode root = MindmapOutlineBuilder(QStringLiteral("Clip"))
                              .build({DocumentBlock::heading(1, {textRun(QStringLiteral("H"))}), item});
    EXPECT_EQ(shape(root), QStringLiteral("H{p}"));

    // The header row comes first, then 70 data rows. Only the first 60 data rows are kept, and the
    // header does not count towards them.
    QList<TableRow> rows {{{textRun(QStringLiteral("h"))}}};
    for (int i = 1; i <= 70; ++i)
        rows.append({{textRun(QString::number(i))}});
    const MindNode table = MindmapOutlineBuilder(QStringLiteral("Clip")).build({DocumentBlock::table(rows, {})});
    // Unlike a lone paragraph, a lone table does not become the root.
    EXPECT_EQ(table.title, QStringLiteral("Clip"));
    ASSERT_EQ(table.children.size(), 1);
    EXPECT_EQ(table.children[0].children.size(), 60);
    EXPECT_EQ(table.children[0].children.last().title, QStringLiteral("60"));

    // A list's inline text is its items' titles.
    EXPECT_EQ(MindmapOutlineBuilder::inlineText(MarkdownDocument(QStringLiteral("- a\n- [x] b\n")).blocks().first()),
        QStringLiteral("a ☑ b"));
}

TEST(MindmapOutline, LabelsCollapseAndCutOnCharacters)
{
    // Blank text gives no label at all, not an empty one.
    EXPECT_FALSE(MindmapOutlineBuilder::label(QStringLiteral(" \n\t ")));
    EXPECT_EQ(MindmapOutlineBuilder::label(QStringLiteral("  a \n b  ")), QStringLiteral("a b"));
    // The limit is 180 characters: exactly 180 come back unchanged, while 200 become the first 180
    // plus the ellipsis, 181 in all.
    const QString exact(180, QLatin1Char('x'));
    EXPECT_EQ(MindmapOutlineBuilder::label(exact), exact);
    EXPECT_EQ(MindmapOutlineBuilder::label(QString(200, QLatin1Char('x'))), exact + QStringLiteral("…"));
    // The cut text loses its trailing space before the ellipsis.
    EXPECT_EQ(MindmapOutlineBuilder::label(QString(179, QLatin1Char('x')) + QStringLiteral(" yy")),
        QString(179, QLatin1Char('x')) + QStringLiteral("…"));
    // 180 emoji are 360 UTF-16 units; none of them is split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString label = *MindmapOutlineBuilder::label(emoji.repeated(200));
    EXPECT_EQ(label, emoji.repeated(180) + QStringLiteral("…"));
}

TEST(MindmapOutline, DeepNestingStaysOnTheHeap)
{
    // Builds from the inside out: "bottom" is wrapped 5,000 times, in a list item titled "level"
    // when i is even and in a quote when it is odd.
    DocumentBlock deep = DocumentBlock::paragraph({textRun(QStringLiteral("bottom"))});
    for (int i = 0; i < 5000; ++i) {
        deep = i % 2 ? DocumentBlock::quote({deep})
                     : DocumentBlock::list(std::nullopt,
                         {ListEntry {{DocumentBlock::paragraph({textRun(QStringLiteral("level"))}), deep}, std::nullopt}});
    }
    const MindNode root = MindmapOutlineBuilder(QStringLiteral("Clip")).build({deep});
    int depth = 0;
    const MindNode *node = &root;
    // Walks with a loop instead of calling shape, which recurses. Within an item the nested block
    // follows "level", so the last child leads towards the bottom.
    while (!node->children.isEmpty()) {
        node = &node->children.last();
        ++depth;
    }
    EXPECT_EQ(node->title, QStringLiteral("bottom"));
    // The tree must stay far shallower than the 5,000 wrappings and still keep the innermost text.
    EXPECT_LT(depth, 200);
}
