#include "support/DocumentFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// An exported document gets what any editor gives a new file, keeps the mode of the
// file it replaces, and is written through a link into the file the link names.
TEST(DocumentFile, ModesAndLinksAsAnEditorKeepsThem)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("new.docx"));
    const mode_t mask = ::umask(027);
    const bool written = DocumentFile::write(fresh, "doc");
    ::umask(mask);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(fresh), 0640u);

    const QString existing = dir.filePath(QStringLiteral("old.html"));
    ASSERT_TRUE(DocumentFile::write(existing, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0604), 0);
    ASSERT_TRUE(DocumentFile::write(existing, "new"));
    EXPECT_EQ(readTestFile(existing), "new");
    EXPECT_EQ(modeOf(existing), 0604u);

    const QString link = dir.filePath(QStringLiteral("link.html"));
    ASSERT_TRUE(QFile::link(existing, link));
    ASSERT_TRUE(DocumentFile::write(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readTestFile(existing), "through the link");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3)
        << "no temporary file left behind";
}

} // namespace
