#include "documents/MarkdownDocument.h"
#include "export/PageContent.h"
#include "export/PageLook.h"
#include "export/PagePaginator.h"
#include "styles/ImageExportStyle.h"

#include <gtest/gtest.h>

namespace {
// A table whose row under the header holds `lines` lines.
QString tallRowTable(int lines)
{
    QString cell;
    for (int i = 0; i < lines; ++i)
        cell += QStringLiteral("第%1行<br>").arg(i + 1);
    return QStringLiteral("| 序号 | 说明 |\n|---|---|\n| 1 | %1 |\n| 2 | 短 |\n").arg(cell);
}

QString paragraphs(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("第%1段，一段普通的正文文字。\n\n").arg(i + 1);
    return text;
}
} // namespace

// A header row never ends a page without a row of its table under it: not under a
// title, not under paragraphs, and not above a row taller than what is left of the page
// (or than a page), which takes it along.
TEST(PagePaginatorTest, AHeaderRowNeverStandsWithoutARowUnderIt)
{
    const ImageExportStyle style;
    const PageLook look(style);
    const double width = style.pageWidth - 2.0 * style.pageMargin;
    const double height = style.pageHeight - 2.0 * style.pageMargin;
    const struct {
        const char *what;
        QString markdown;
    } cases[] = {
        {"a title above a row taller than the rest of the page", QStringLiteral("# 标题\n\n") + tallRowTable(14)},
        {"a title above a row taller than a page", QStringLiteral("# 标题\n\n") + tallRowTable(22)},
        {"a title above a row far taller than a page", QStringLiteral("# 标题\n\n") + tallRowTable(80)},
        {"paragraphs filling the page above the table", paragraphs(11) + tallRowTable(3)},
        {"paragraphs above a row taller than a page", paragraphs(5) + tallRowTable(22)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<DocumentBlock> blocks = MarkdownDocument(c.markdown).blocks();
        std::optional<DocumentBlock> cover;
        if (blocks.first().kind == DocumentBlock::Kind::heading)
            cover = blocks.takeFirst();
        PageContent content(look, width);
        PagePaginator paginator(height, 100);
        ASSERT_TRUE(paginator.place(content.section(blocks, cover)));
        int rows = 0;
        for (int p = 0; p < paginator.pageCount(); ++p) {
            for (const PagePaginator::Placement &placement : paginator.page(p)) {
                if (!paginator.item(placement.item).table)
                    continue;
                EXPECT_FALSE(placement.first == 0 && placement.end == 1) << "page " << p + 1 << " holds the header alone";
                rows += placement.end - placement.first;
            }
        }
        EXPECT_EQ(rows, 3); // every row placed once
    }
}

// Lists and quotes nested far deeper than the page is wide keep their text in a column
// of most of the width: past 40 % of it they stand in no further (32 levels left the
// text a column of a point).
TEST(PagePaginatorTest, DeepListsAndQuotesStandInNoFurther)
{
    const ImageExportStyle style;
    const PageLook look(style);
    const double width = style.pageWidth - 2.0 * style.pageMargin;
    QString markdown;
    for (int level = 0; level < 60; ++level)
        markdown += QString(2 * level, u' ') + QStringLiteral("- level %1\n").arg(level);
    markdown += QStringLiteral("\n") + QStringLiteral("> ").repeated(40) + QStringLiteral("quoted deep\n");
    PageContent content(look, width);
    const std::vector<PageItem> items = content.section(MarkdownDocument(markdown).blocks(), std::nullopt);
    int deep = 0;
    for (const PageItem &item : items) {
        ASSERT_TRUE(item.paragraph);
        const PageParagraph::Look &l = item.paragraph->look();
        EXPECT_LE(l.indent, 0.4 * width + 1e-6);
        EXPECT_GE(l.width, 0.6 * width - 1e-6);
        deep += l.indent > 0.35 * width ? 1 : 0;
    }
    EXPECT_GT(deep, 10); // the deep levels stand at the deepest indent
}
