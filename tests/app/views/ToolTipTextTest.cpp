#include "views/ToolTipText.h"

#include <gtest/gtest.h>

// A tooltip holds at most 500 characters of a text, whatever its shape, cut between
// whole characters and marked where it goes on; a shorter text is shown whole.
TEST(ToolTipText, ShowsTheFirst500CharactersOfALongText)
{
    const QString emoji = QString::fromUtf8("😀");
    const struct Case {
        const char *what;
        QString text;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("提示词"), QStringLiteral("提示词")},
        {"500 characters, whole", QString(500, u'a'), QString(500, u'a')},
        {"one line of 2 MB", QString(2 * 1024 * 1024, u'a'), QString(500, u'a') + QChar(0x2026)},
        {"one line of Chinese", QString(690000, u'中'), QString(500, u'中') + QChar(0x2026)},
        {"200,000 short lines", QStringLiteral("line\n").repeated(200000),
         QStringLiteral("line\n").repeated(100).chopped(1) + QChar(0x2026)},
        {"an emoji across the limit stays whole or goes", QString(499, u'a') + emoji.repeated(2),
         QString(499, u'a') + QChar(0x2026)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToolTipText::of(c.text), c.shown);
    }
}
