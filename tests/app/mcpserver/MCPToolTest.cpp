#include "mcpserver/MCPTool.h"
#include "settings/Localization.h"

#include <gtest/gtest.h>

namespace {

// A client of the other kind is recorded under that kind's name in the language of the
// day; a change of interface language must not leave the old language's words on the page.
TEST(MCPTool, AClientOfTheOtherKindIsShownUnderItsNameInTodaysLanguage)
{
    const QString today = mcpToolDisplayName(MCPTool::other);
    struct Case { const char *kind; QString recorded; QString shown; };
    const Case cases[] = {
        {"other", QStringLiteral("其他工具（复制配置）"), today},
        {"other", Localization::text(QStringLiteral("其他工具（复制配置）"), QStringLiteral("en")), today},
        // A name that no language of ours wrote is the user's or a newer version's: kept.
        {"other", QStringLiteral("My own agent"), QStringLiteral("My own agent")},
        {"codex", QStringLiteral("Codex"), QStringLiteral("Codex")},
        // Only the other kind's name is replaced, never a product's.
        {"codex", QStringLiteral("其他工具（复制配置）"), QStringLiteral("其他工具（复制配置）")},
        {"unknownKind", QStringLiteral("其他工具（复制配置）"), QStringLiteral("其他工具（复制配置）")},
    };
    EXPECT_NE(Localization::text(QStringLiteral("其他工具（复制配置）"), QStringLiteral("en")),
              QStringLiteral("其他工具（复制配置）"));
    for (const Case &c : cases)
        EXPECT_EQ(mcpClientShownName(QString::fromLatin1(c.kind), c.recorded), c.shown) << c.kind << " " << c.recorded.toStdString();
}

} // namespace
