/*
 * Checks how a path is shown to the user: cleaned first, then with the home folder shortened to
 * "~" where the path lies inside it. The table passes the home folder in, so its results do not
 * depend on the machine. The last test leaves it out and expects the function to find it.
 */
#include "support/PathText.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

TEST(PathText, UnderTheHomeFolderWithATildeElsewhereInFull)
{
    struct Case { const char *what; QString path; QString home; QString expected; };
    const QString home = QStringLiteral("/home/ana");
    // Two rows show why cleaning comes before the comparison. /home/ana/../ana/./Sync//Vastel/
    // becomes /home/ana/Sync/Vastel and is shown as ~/Sync/Vastel. /home/ana/../bob/x also begins
    // with the home folder's text, but becomes /home/bob/x and stays in full.
    const Case cases[] = {
        {"a file under home", QStringLiteral("/home/ana/.local/share/Vastel/history.json"), home,
         QStringLiteral("~/.local/share/Vastel/history.json")},
        {"the home folder itself", home, home, QStringLiteral("~")},
        {"the home folder with a slash", QStringLiteral("/home/ana/"), home, QStringLiteral("~")},
        {"a home given with a slash", QStringLiteral("/home/ana/Sync"), QStringLiteral("/home/ana/"), QStringLiteral("~/Sync")},
        // Only whole folder names count: /home/anabel is not under /home/ana.
        {"a sibling with a longer name", QStringLiteral("/home/anabel/Sync"), home, QStringLiteral("/home/anabel/Sync")},
        {"outside home", QStringLiteral("/media/usb/Vastel/history.json"), home, QStringLiteral("/media/usb/Vastel/history.json")},
        {"cleaned before comparing", QStringLiteral("/home/ana/../ana/./Sync//Vastel/"), home, QStringLiteral("~/Sync/Vastel")},
        {"a way out of home", QStringLiteral("/home/ana/../bob/x"), home, QStringLiteral("/home/bob/x")},
        // A stored preference may already be written with "~".
        {"already with a tilde", QStringLiteral("~/Nextcloud/"), home, QStringLiteral("~/Nextcloud")},
        {"relative stays relative", QStringLiteral("Sync/./a"), home, QStringLiteral("Sync/a")},
        {"nothing", QString(), home, QString()},
        // root's home may be "/": every path would otherwise begin with "~".
        {"home is the root", QStringLiteral("/etc/x"), QStringLiteral("/"), QStringLiteral("/etc/x")},
        {"no home known", QStringLiteral("/home/ana/x"), QString(), QStringLiteral("/home/ana/x")},
        {"spaces and other scripts", QStringLiteral("/home/ana/我的 文档/a b.docx"), home, QStringLiteral("~/我的 文档/a b.docx")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathText::shown(c.path, c.home), c.expected) << c.what;
}

TEST(PathText, TakesTheUsersHomeFolder)
{
    // Without a second argument the home folder is the one the test environment reports.
    EXPECT_EQ(PathText::shown(TestEnvironment::home() + QStringLiteral("/Documents")), QStringLiteral("~/Documents"));
}
