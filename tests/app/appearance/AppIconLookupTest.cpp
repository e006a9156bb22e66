/*
 * Checks how an application's name or id is turned into an icon, using desktop entries written to
 * a temporary folder. Each test reads that folder into a DesktopEntries and hands its address to
 * an AppIconLookup, so the entries are declared first and outlive the lookup. The tests cover
 * names that match, names that are refused, and answers that stay the same for the life of one
 * lookup.
 */
#include "appearance/AppIconLookup.h"

#include "PlatformTestSupport.h"
#include "platform/freedesktop/DesktopEntries.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppIconLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running on a half-made folder.
        ASSERT_TRUE(root.isValid());
        applications = root.filePath(QStringLiteral("applications"));
        iconFile = root.filePath(QStringLiteral("writer.png"));
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        // The picture must be a real one on disk, because the tests tell success by an icon that
        // isn't null.
        ASSERT_TRUE(picture.save(iconFile));
        writeTestFile(applications + QStringLiteral("/org.example.Writer.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Writer\nName[zh_CN]=写作\nExec=writer %U\nIcon=" + iconFile.toUtf8()
                          + "\n");
        // An entry that tries to point its icon at a path built from elsewhere is only
        // ever read from this machine's own files; a missing one gives nothing.
        writeTestFile(applications + QStringLiteral("/ghost.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Ghost\nExec=ghost\nIcon=/nonexistent/ghost.png\n");
    }

    // Deletes the folder and everything in it when the fixture goes.
    QTemporaryDir root;
    QString applications;
    QString iconFile;
};

TEST_F(AppIconLookupTest, FindsTheIconOfAnInstalledEntryByNameOrId)
{
    DesktopEntries entries({applications});
    AppIconLookup lookup(&entries);
    struct Case {
        const char *what;
        QString name;
        bool found;
    };
    // Ghost has an entry but no picture, so it shows that a matching name alone isn't enough.
    const Case cases[] = {
        {"the entry's name", QStringLiteral("Writer"), true},
        {"the entry's id", QStringLiteral("org.example.Writer"), true},
        {"names compare exactly", QStringLiteral("writer"), false},
        {"an entry whose icon file is missing", QStringLiteral("Ghost"), false},
        {"no such application", QStringLiteral("Nothing Like It"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!lookup.find(c.name).isNull(), c.found) << c.what;
}

TEST_F(AppIconLookupTest, RefusesNamesThatCouldBecomePaths)
{
    // A synced clip may carry any source name; none of these may reach a path.
    const QString names[] = {
        QStringLiteral("../writer"),     QStringLiteral("/usr/share/applications/org.example.Writer"),
        QStringLiteral("a/b"),           QStringLiteral(".."),
        QStringLiteral("Writer\\..\\x"), QStringLiteral("Writer\n"),
        QString(),                       QStringLiteral("   "),
    };
    // Writer is installed here too, so "Writer\n" would find an icon if the name were trimmed
    // instead of refused.
    DesktopEntries entries({applications});
    AppIconLookup lookup(&entries);
    for (const QString &name : names) {
        // The check and the lookup are tested separately, as find() must give nothing even when
        // the caller hasn't asked acceptable() first.
        EXPECT_FALSE(AppIconLookup::acceptable(name)) << qPrintable(name);
        EXPECT_TRUE(lookup.find(name).isNull()) << qPrintable(name);
    }
    // Spaces between words and Chinese characters have to pass.
    EXPECT_TRUE(AppIconLookup::acceptable(QStringLiteral("Visual Studio Code")));
    EXPECT_TRUE(AppIconLookup::acceptable(QStringLiteral("微信")));
}

TEST_F(AppIconLookupTest, RemembersEveryAnswerAMissIncluded)
{
    DesktopEntries entries({applications});
    AppIconLookup lookup(&entries);
    // Asked before the entry exists, so that a miss is the answer to be remembered.
    EXPECT_TRUE(lookup.find(QStringLiteral("Painter")).isNull());
    writeTestFile(applications + QStringLiteral("/painter.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Painter\nExec=painter\nIcon=" + iconFile.toUtf8() + "\n");
    // Installed later in the run: still no icon, as first answered.
    EXPECT_TRUE(lookup.find(QStringLiteral("Painter")).isNull());
    // A fresh lookup sees it.
    DesktopEntries fresh({applications});
    // Entries and lookup are both new here, so this doesn't show which of them held the old
    // answer.
    EXPECT_FALSE(AppIconLookup(&fresh).find(QStringLiteral("Painter")).isNull());
}

} // namespace
