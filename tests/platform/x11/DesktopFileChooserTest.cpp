#include "platform/x11/DesktopFileChooser.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>


inline void PrintTo(const QString &text, std::ostream *out) { *out << text.toStdString(); }

namespace {

QString documentsOrHome()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

TEST(DesktopFileChooser, PseudoFileSystemsAreKnownByTypeAndPlace)
{
    QTemporaryDir dir;
    const QString linkToProc = dir.filePath(QStringLiteral("proc-link"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), linkToProc));
    struct Case { QString folder; bool pseudo; };
    const Case cases[] = {
        {QStringLiteral("/proc"), true},
        {QStringLiteral("/proc/self/fd"), true},
        {QStringLiteral("/sys/kernel"), true},
        {QStringLiteral("/dev"), true},     // a devtmpfs says it is a tmpfs: known by its place
        {QStringLiteral("/dev/shm"), true},
        {linkToProc, true},                 // a link does not hide where it leads
        {QStringLiteral("/tmp/../proc"), true},
        {QStringLiteral("/tmp"), false},
        {QStringLiteral("/procedures"), false},
        {dir.path(), false},
        {QDir::homePath(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DesktopFileChooser::isPseudoFileSystem(c.folder), c.pseudo) << c.folder.toStdString();
}

// After a failed save into /proc the next dialog opened there and froze the program:
// a folder is remembered only once a save into it worked, and never a pseudo file
// system's.
TEST(DesktopFileChooser, RemembersOnlyFoldersSavedToThatAreRealFolders)
{
    DesktopFileChooser chooser;
    EXPECT_EQ(chooser.startFolder(), documentsOrHome());

    QTemporaryDir saved;
    chooser.savedTo(saved.filePath(QStringLiteral("report.docx")));
    EXPECT_EQ(chooser.startFolder(), saved.path());

    // Written there or not, /proc and /sys never become the start.
    chooser.savedTo(QStringLiteral("/proc/report.docx"));
    EXPECT_EQ(chooser.startFolder(), saved.path());
    chooser.savedTo(QStringLiteral("/sys/kernel/report.docx"));
    EXPECT_EQ(chooser.startFolder(), saved.path());

    // A remembered folder that went away gives the documents folder again.
    const QString gone = saved.path();
    saved.remove();
    EXPECT_EQ(chooser.startFolder(), documentsOrHome());
    EXPECT_NE(chooser.startFolder(), gone);
}

} // namespace
