/*
 * Both overloads end in one pass over a directory, where a file must pass the name rule, then the
 * type check, then the age limit before it is unlinked. Entries that fail a step or cannot be
 * examined are skipped, and the pass goes on.
 */
#include "support/StaleTemporaries.h"

#include <QDateTime>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int StaleTemporaries::remove(int directory, NameRule isOurs, std::optional<qint64> olderThanSeconds)
{
    // A listing of its own: the caller's descriptor keeps its place and stays open.
    const int listed = ::dup(directory);
    if (listed < 0)
        return 0;
    DIR *entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        // A failed fdopendir() does not take over the descriptor, so it is closed here; otherwise
        // closedir() does it.
        return 0;
    }
    ::rewinddir(entries);
    // The kernel's clock, which stamped the files: not the program's own (Clock).
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    while (const dirent *entry = ::readdir(entries)) {
        if (!isOurs(QByteArrayView(entry->d_name)))
            continue;
        struct stat st {};
        if (::fstatat(directory, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        // With a limit of 60, a file changed 60 seconds ago stays and one of 61 goes; a time in
        // the future gives a negative age and stays.
        if (olderThanSeconds && now - qint64(st.st_mtim.tv_sec) <= *olderThanSeconds)
            continue;
        if (::unlinkat(directory, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(entries);
    return removed;
}

int StaleTemporaries::remove(const QString &folder, NameRule isOurs, std::optional<qint64> olderThanSeconds)
{
    const int directory =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0)
        return 0;
    const int removed = remove(directory, isOurs, olderThanSeconds);
    ::close(directory);
    return removed;
}
