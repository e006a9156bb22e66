/*
 * Makes real write failures and checks the words the user would read for them, then checks the
 * table of error numbers in both languages. The first test crosses writers with faults: each pair
 * gets a fresh folder, the fault is set up there, the write is tried, and the error text and the
 * folder's remaining entries are compared. Faults the machine cannot make are collected and turn
 * into a skip only after the other pairs have run. The second test changes the installed language
 * and has to put it back.
 */
#include "support/DocumentFile.h"
#include "support/FileErrorText.h"
#include "support/SecureFile.h"
#include "support/UniqueFile.h"
#include "settings/Localization.h"
#include "QtPrinters.h"
#include "UnwritableDisks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace unwritabledisks;

TEST(FileErrorText, WritersSayTheRealCauseInOurOwnWords)
{
    struct Case {
        const char *name;
        // Makes the fault in the folder it is given. An empty result means it is in place, any
        // other text says why it could not be made. It is null where the missing path is the whole
        // fault.
        std::function<QString(const QString &)> setup;
        QString place; // relative to the case's folder: where the file goes
        const char *words;
        QStringList left; // the folder's entries afterwards
    };
    // The full disk case expects this one entry afterwards: what filled the disk stays, and no
    // partial document joins it.
    const QStringList filler{QStringLiteral("filler")};
    const Case cases[] = {
        {"full disk", fullDisk, QStringLiteral("doc.txt"), "磁盘空间不足", filler},
        {"read-only disk", readOnlyDisk, QStringLiteral("doc.txt"), "磁盘是只读的", {}},
        {"no permission", noPermission, QStringLiteral("doc.txt"), "没有权限访问该位置", {}},
        {"missing folder", nullptr, QStringLiteral("missing/doc.txt"), "文件或文件夹不存在", {}},
        {"a file for a folder", [](const QString &f) { return QFile(f + QStringLiteral("/file")).open(QIODevice::WriteOnly) ? QString() : QStringLiteral("no file"); },
         QStringLiteral("file/doc.txt"), "路径中有一项不是文件夹", {QStringLiteral("file")}},
        {"a folder in the file's place", [](const QString &f) { return QDir(f).mkdir(QStringLiteral("doc.txt")) ? QString() : QStringLiteral("no folder"); },
         QStringLiteral("doc.txt"), "同名的文件夹占了文件的位置", {QStringLiteral("doc.txt")}},
    };
    // More than the full disk's last free pages, so that the write itself fails.
    const QByteArray bytes(256 * 1024, 'v');
    // Each writer is brought to one form: the error's text on failure, an empty string on success.
    // A write that wrongly succeeds therefore fails the comparison with the expected words.
    const struct {
        const char *name;
        std::function<QString(const QString &path)> write;
    } writers[] = {
        {"DocumentFile", [&](const QString &path) { QString e; return DocumentFile::write(path, bytes, &e) ? QString() : e; }},
        {"SecureFile", [&](const QString &path) { QString e; return SecureFile::writeAtomically(path, bytes, &e) ? QString() : e; }},
        {"UniqueFile", [&](const QString &path) {
             // The result is tested the other way round from the two writers above: an empty one
             // means failure. The path is taken apart for the call, so missing/doc.txt becomes the
             // folder ending in missing, the name doc and the suffix txt.
             QString e;
             const QFileInfo info(path);
             return UniqueFile::write(info.path(), info.completeBaseName(), info.suffix(), bytes, &e).isEmpty() ? e : QString();
         }},
        {"UniqueFile stamped", [&](const QString &path) {
             QString e;
             return UniqueFile::writeStamped(path, QString(), bytes, &e).isEmpty() ? e : QString();
         }},
    };
    QStringList notMade; // cases this machine cannot make: the test then ends as skipped
    for (const auto &writer : writers) {
        for (const Case &c : cases) {
            // UniqueFile never replaces: a folder in the way is taken as a used name.
            if (QLatin1String(writer.name).startsWith(QLatin1String("UniqueFile")) && c.words == std::string_view("同名的文件夹占了文件的位置"))
                continue;
            // A new folder for each pair, so that what one writer leaves cannot show up in the
            // entries compared for the next.
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ::chmod(QFile::encodeName(dir.path()).constData(), 0777); // reachable once root gave its rights up
            const QString folder = dir.filePath(QStringLiteral("case"));
            ASSERT_TRUE(QDir().mkdir(folder));
            const QString path = folder + u'/' + c.place;
            const Outcome outcome = inChild(folder, c.setup, [&] { return writer.write(path); });
            if (!outcome.skipped.isEmpty()) {
                notMade << QStringLiteral("%1 / %2: %3").arg(QLatin1String(writer.name), QLatin1String(c.name), outcome.skipped);
                // Without the fault there is nothing to compare, so the pair is noted and the
                // others still run.
                continue;
            }
            EXPECT_EQ(outcome.error, QString::fromUtf8(c.words)) << writer.name << " / " << c.name;
            EXPECT_EQ(outcome.left, c.left) << writer.name << " / " << c.name << ": nothing of the write stays";
        }
    }
    // Comes last because the skip returns from the test. Expectations that failed earlier still
    // make it a failure.
    if (!notMade.isEmpty())
        GTEST_SKIP() << "cases not made here: " << notMade.join(QStringLiteral("; ")).toStdString();
}

TEST(FileErrorText, WordsInBothLanguages)
{
    struct Case { int code; const char *chinese; const char *english; };
    const Case cases[] = {
        {ENOSPC, "磁盘空间不足", "There is not enough space on the disk"},
        {EDQUOT, "已超出磁盘配额", "The disk quota is used up"},
        {EROFS, "磁盘是只读的", "The disk is read-only"},
        {EACCES, "没有权限访问该位置", "You have no permission to access this location"},
        {EPERM, "没有权限访问该位置", "You have no permission to access this location"},
        {ENOTDIR, "路径中有一项不是文件夹", "Part of the path is not a folder"},
        {EIO, "磁盘读写出错", "The disk could not be read or written"},
    };
    // Runs before any language is installed here, so the Chinese words are expected from the
    // source text itself.
    for (const Case &c : cases)
        EXPECT_EQ(FileErrorText::fromErrno(c.code), QString::fromUtf8(c.chinese)) << c.code;
    // A number without words of its own is named with the system's text.
    EXPECT_EQ(FileErrorText::fromErrno(EOVERFLOW),
              QStringLiteral("文件操作失败（%1）").arg(QString::fromLocal8Bit(strerror(EOVERFLOW))));

    // The language holds for the whole process. The checks below are EXPECTs, which do not leave
    // the test when they fail, so the line that restores the source language is still reached.
    Localization::install(QStringLiteral("en"));
    for (const Case &c : cases)
        EXPECT_EQ(FileErrorText::fromErrno(c.code), QString::fromUtf8(c.english)) << c.code;
    // Only the beginning is compared, because the text in the brackets comes from the system.
    EXPECT_TRUE(FileErrorText::fromErrno(EOVERFLOW).startsWith(QStringLiteral("The file operation failed (")));
    Localization::install(Localization::sourceLanguage);
}

} // namespace
