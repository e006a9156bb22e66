#pragma once

// Disks a write cannot go to, made for one child process at a time: a full or read-only
// tmpfs in a mount namespace of the child's own, or a folder root gave its rights up for.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unwritabledisks {

// What a failed write says and leaves: each writer in a child process, so that a
// private mount (a full or read-only file system) or dropped privileges stay there.

inline bool writeText(const char *path, const QByteArray &text)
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
inline QString privateMounts()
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

inline QString mountTmpfs(const QString &folder, unsigned long flags)
{
    if (const QString why = privateMounts(); !why.isEmpty())
        return why;
    if (::mount("vastel-test", QFile::encodeName(folder).constData(), "tmpfs", flags, "size=64k,mode=0777") != 0)
        return QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(strerror(errno));
    return QString();
}

// Fills the disk of `folder` to its last block with a file "filler".
inline QString fill(const QString &folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("cannot fill the tmpfs");
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    return QString();
}

// A tmpfs of 64 KiB that a file fills up.
inline QString fullDisk(const QString &folder)
{
    if (const QString why = mountTmpfs(folder, 0); !why.isEmpty())
        return why;
    return fill(folder);
}

inline QString readOnlyDisk(const QString &folder)
{
    return mountTmpfs(folder, MS_RDONLY);
}

// A folder the writer may not write into: root gives its rights up to "nobody".
inline QString noPermission(const QString &folder)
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
inline Outcome inChild(const QString &folder, const std::function<QString(const QString &)> &setup,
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

} // namespace unwritabledisks
