/*
 * Saves clips as notes into a temporary directory that plays the vault, and checks the written
 * files through the path that save() returns. The fixture joins a real exporter to the router's
 * store, its preferences and a scripted folder chooser. A test sets the preferences or queues a
 * chooser answer first, calls save(), then reads the recorded notices and folder requests.
 */
#include "CommandTestSupport.h"
#include "PlatformTestSupport.h"

#include "export/ObsidianExporter.h"
#include "platform/fake/FakeFileChooser.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ObsidianExporterTest : public ::testing::Test {
protected:
    RouterFixture f;
    FakeFileChooser chooser;
    // Members are built in the order they are declared, so f and chooser must stay above the
    // exporter, which is constructed from them.
    ObsidianExporter obsidian{f.store, chooser};
    QTemporaryDir vault;

    static ClipItem note(const QString &text, const QString &source = QStringLiteral("Editor: Pro"))
    {
        ClipItem item = textClip(text, source);
        // Made in local time and stored as UTC, so the expected 09:05:07 holds in whatever time
        // zone the test runs.
        item.createdAt = QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7), Qt::LocalTime).toUTC();
        return item;
    }
};

TEST_F(ObsidianExporterTest, NoteGoesIntoTheFolderUnderATimedNameAndNeverReplacesOne)
{
    f.preferences.setObsidianVaultPath(vault.path());
    // The spaces around the folder must be gone from the path, while the slash inside it makes a
    // nested folder.
    f.preferences.setObsidianFolder(QStringLiteral("  Inbox/Clips  "));
    // The first line names the file: the heading mark is dropped, and the colon and slash each
    // become a hyphen, giving "Plan- Q2-Q3".
    const ClipItem item = note(QStringLiteral("# Plan: Q2/Q3\n\nbody"));

    const QString first = obsidian.save(item);
    EXPECT_EQ(first, vault.filePath(QStringLiteral("Inbox/Clips/2025-03-03 090507 Plan- Q2-Q3.md")));
    // The source stands in quotes because a bare colon followed by a space would read as a mapping
    // in YAML. The body gains a closing newline.
    EXPECT_EQ(readTestFile(first), QByteArray("---\ncreated: 2025-03-03 09:05:07\nsource: \"Editor: Pro\"\napp: Vastel\n---\n\n"
                                      "# Plan: Q2/Q3\n\nbody\n"));
    // The same item has the same time and title, so its name is taken and a 2 goes before the
    // extension.
    const QString second = obsidian.save(item);
    EXPECT_EQ(second, vault.filePath(QStringLiteral("Inbox/Clips/2025-03-03 090507 Plan- Q2-Q3 2.md")));
    EXPECT_EQ(readTestFile(first), readTestFile(second));
    EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{
                             {QStringLiteral("已保存到 Obsidian：2025-03-03 090507 Plan- Q2-Q3.md"), false},
                             {QStringLiteral("已保存到 Obsidian：2025-03-03 090507 Plan- Q2-Q3 2.md"), false}}));
    EXPECT_TRUE(chooser.folderRequests().isEmpty());
}

TEST_F(ObsidianExporterTest, WithoutAVaultTheChooserAsksOnceAndCancelDoesNothing)
{
    // An answer of nullopt is a cancel: no path, no notice and no stored vault, so the next save
    // has to ask again.
    chooser.answerFolder(std::nullopt);
    EXPECT_TRUE(obsidian.save(note(QStringLiteral("text"))).isEmpty());
    ASSERT_EQ(chooser.folderRequests().size(), 1);
    EXPECT_EQ(chooser.folderRequests().first().title, QStringLiteral("选择 Obsidian Vault"));
    EXPECT_EQ(chooser.folderRequests().first().acceptLabel, QStringLiteral("选择"));
    EXPECT_TRUE(f.notices.isEmpty());
    EXPECT_TRUE(f.preferences.obsidianVaultPath().isEmpty());

    chooser.answerFolder(vault.path());
    const QString path = obsidian.save(note(QStringLiteral("text")));
    // With no folder set, notes go into Vastel inside the vault.
    EXPECT_TRUE(path.startsWith(vault.filePath(QStringLiteral("Vastel/"))));
    EXPECT_EQ(f.preferences.obsidianVaultPath(), vault.path());
    obsidian.save(note(QStringLiteral("again")));
    EXPECT_EQ(chooser.folderRequests().size(), 2); // the stored vault is used from now on
    EXPECT_TRUE(chooser.folderRequests().at(1).current.isEmpty());
    // Chosen anew (from the settings), the dialog opens at the vault there is.
    obsidian.chooseVault();
    ASSERT_EQ(chooser.folderRequests().size(), 3);
    EXPECT_EQ(chooser.folderRequests().at(2).current, vault.path());
}

TEST_F(ObsidianExporterTest, RefusalsAndFailuresAreReported)
{
    f.preferences.setObsidianVaultPath(vault.path());
    // An image, a file list and text of nothing but whitespace get the same refusal, flagged as an
    // error by the true in the notice.
    for (const ClipItem &item : {imageClip(), filesClip({QStringLiteral("/tmp/a")}), textClip(QStringLiteral(" \n\t"))}) {
        f.notices.clear();
        EXPECT_TRUE(obsidian.save(item).isEmpty());
        EXPECT_EQ(f.notices, (QList<QPair<QString, bool>>{{QStringLiteral("只有文本内容才能保存到 Obsidian"), true}}));
    }

    // A folder setting that climbs out of the vault is refused.
    f.notices.clear();
    f.preferences.setObsidianFolder(QStringLiteral("../outside"));
    EXPECT_TRUE(obsidian.save(note(QStringLiteral("x"))).isEmpty());
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_TRUE(f.notices.first().first.startsWith(QStringLiteral("保存到 Obsidian 失败：")));
    EXPECT_TRUE(f.notices.first().second);
    // The refusal must come before any folder is made, so nothing may appear beside the vault.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(vault.path()).dir().filePath(QStringLiteral("outside"))));

    // A folder that cannot be made (a file is in the way).
    f.notices.clear();
    QFile blocker(vault.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.preferences.setObsidianFolder(QStringLiteral("blocked/inner"));
    EXPECT_TRUE(obsidian.save(note(QStringLiteral("x"))).isEmpty());
    ASSERT_EQ(f.notices.size(), 1);
    EXPECT_TRUE(f.notices.first().first.startsWith(QStringLiteral("保存到 Obsidian 失败：")));
    // Hidden entries are listed too, so a leftover dot file would fail this as well. Only the
    // blocker may remain, after both failed saves.
    EXPECT_EQ(QDir(vault.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("blocked")});
}

} // namespace
