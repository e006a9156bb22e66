#include "support/DocumentFile.h"
#include "support/FileErrorText.h"
#include "support/SecureFile.h"
#include "support/UniqueFile.h"
#include "settings/Localization.h"
#include "QtPrinters.h"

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

// What a failed write says and leaves: each writer in a child process, so that a
// private mount (a full or read-only file system) or dropped privileges stay there.

bool writeText(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// A mount namespace of the child's own: plain for root, inside a user namespace of its
// own for anyone else. Empty on success, else why the case cannot be made here.
QString privateMounts()
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace: ") + QString::fromLocal8Bit(strerror(errno));
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("no user namespace: ") + QString::fromLocal8Bit(strerror(errno));
        writeText("/proc/self/setgroups", "deny");
        if (!writeText("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !writeText("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return QStringLiteral("cannot map the user into its namespace");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("cannot make the mounts private: ") + QString::fromLocal8Bit(strerror(errno));
    return QString();
}

QString mountTmpfs(const QString &folder, unsigned long flags)
{
    if (const QString why = privateMounts(); !why.isEmpty())
        return why;
    if (::mount("vastel-test", QFile::encodeName(folder).constData(), "tmpfs", flags, "size=64k,mode=0777") != 0)
        return QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
    return QString();
}

// A tmpfs of 64 KiB that a file fills up.
QString fullDisk(const QString &folder)
{
    if (const QString why = mountTmpfs(folder, 0); !why.isEmpty())
        return why;
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot fill the tmpfs");
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    return QString();
}

QString readOnlyDisk(const QString &folder)
{
    return mountTmpfs(folder, MS_RDONLY);
}

// A folder the writer may not write into: root gives its rights up to "nobody".
QString noPermission(const QString &folder)
{
    if (::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
        return QStringLiteral("cannot chmod");
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return QStringLiteral("cannot drop root's rights");
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return QStringLiteral("the folder stays writable");
    return QString();
}

struct Outcome {
    QString skipped; // why the case could not be made here
    QString error;   // what the writer said
    QStringList left; // what the folder holds afterwards
};

// Prepares `folder` in a child, runs the writer there and reads back what it said.
Outcome inChild(const QString &folder, const std::function<QString(const QString &)> &setup,
                const std::function<QString()> &write)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {QStringLiteral("no pipe"), {}, {}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        QByteArray answer;
        const QString why = setup ? setup(folder) : QString();
        if (!why.isEmpty()) {
            answer = "S" + why.toUtf8();
        } else {
            const QString error = write();
            const QStringList left =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            answer = "E" + error.toUtf8() + '\0' + left.join(u'/').toUtf8();
        }
        const ssize_t written = ::write(pipeEnds[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (answer.startsWith('S'))
        return {QString::fromUtf8(answer.mid(1)), {}, {}};
    const qsizetype split = answer.indexOf('\0');
    if (!answer.startsWith('E') || split < 0)
        return {QStringLiteral("the child gave no answer"), {}, {}};
    const QString left = QString::fromUtf8(answer.mid(split + 1));
    return {{}, QString::fromUtf8(answer.mid(1, split - 1)), left.isEmpty() ? QStringList() : left.split(u'/')};
}

TEST(FileErrorText, WritersSayTheRealCauseInOurOwnWords)
{
    struct Case {
        const char *name;
        std::function<QString(const QString &)> setup;
        QString place; // relative to the case's folder: where the file goes
        const char *words;
        QStringList left; // the folder's entries afterwards
    };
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
    const struct {
        const char *name;
        std::function<QString(const QString &path)> write;
    } writers[] = {
        {"DocumentFile", [&](const QString &path) { QString e; return DocumentFile::write(path, bytes, &e) ? QString() : e; }},
        {"SecureFile", [&](const QString &path) { QString e; return SecureFile::writeAtomically(path, bytes, &e) ? QString() : e; }},
        {"UniqueFile", [&](const QString &path) {
             QString e;
             const QFileInfo info(path);
             return UniqueFile::write(info.path(), info.completeBaseName(), info.suffix(), bytes, &e).isEmpty() ? e : QString();
         }},
    };
    QStringList notMade; // cases this machine cannot make: the test then ends as skipped
    for (const auto &writer : writers) {
        for (const Case &c : cases) {
            // UniqueFile never replaces: a folder in the way is taken as a used name.
            if (QLatin1String(writer.name) == QLatin1String("UniqueFile") && c.words == std::string_view("同名的文件夹占了文件的位置"))
                continue;
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            ::chmod(QFile::encodeName(dir.path()).constData(), 0777); // reachable once root gave its rights up
            const QString folder = dir.filePath(QStringLiteral("case"));
            ASSERT_TRUE(QDir().mkdir(folder));
            const QString path = folder + u'/' + c.place;
            const Outcome outcome = inChild(folder, c.setup, [&] { return writer.write(path); });
            if (!outcome.skipped.isEmpty()) {
                notMade << QStringLiteral("%1 / %2: %3").arg(QLatin1String(writer.name), QLatin1String(c.name), outcome.skipped);
                continue;
            }
            EXPECT_EQ(outcome.error, QString::fromUtf8(c.words)) << writer.name << " / " << c.name;
            EXPECT_EQ(outcome.left, c.left) << writer.name << " / " << c.name << ": nothing of the write stays";
        }
    }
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
    for (const Case &c : cases)
        EXPECT_EQ(FileErrorText::fromErrno(c.code), QString::fromUtf8(c.chinese)) << c.code;
    // A number without words of its own is named with the system's text.
    EXPECT_EQ(FileErrorText::fromErrno(EOVERFLOW),
              QStringLiteral("文件操作失败（%1）").arg(QString::fromLocal8Bit(strerror(EOVERFLOW))));

    Localization::install(QStringLiteral("en"));
    for (const Case &c : cases)
        EXPECT_EQ(FileErrorText::fromErrno(c.code), QString::fromUtf8(c.english)) << c.code;
    EXPECT_TRUE(FileErrorText::fromErrno(EOVERFLOW).startsWith(QStringLiteral("The file operation failed (")));
    Localization::install(Localization::sourceLanguage);
}

} // namespace
