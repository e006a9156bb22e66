#pragma once

#include "support/ByteSink.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

#include <sys/types.h>

// A file written beside its destination and then moved into place, so that a reader
// sees the old content or the new one, never a part. It is removed again unless it
// was moved away. Every step keeps the system's error number of its failure, which
// Qt's file classes lose (after a failed QSaveFile::commit() on a full disk Qt says
// "Unknown error"): the writers in this folder report it through FileErrorText.
//
// One object per write, on one thread.
class TemporaryFile {
public:
    // Creates an empty hidden file ".vastel-XXXXXX.tmp" in `folder`, mode 0600; see
    // isOpen() and error().
    explicit TemporaryFile(const QString &folder);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The error number (errno) of the step that failed; 0 while none has.
    int error() const { return m_error; }
    // The file's path in the file system's encoding.
    const QByteArray &path() const { return m_path; }

    // Writes every byte and flushes them to the disk, so that a full disk shows here
    // and not after the file replaced the old one.
    bool write(const QByteArray &bytes);
    // Writes every byte without flushing, for a file written in pieces; sync() then
    // flushes them all at once.
    bool append(QByteArrayView bytes);
    bool sync();
    bool setMode(mode_t mode);
    // Closes the file; some file systems report a failed write only here.
    bool close();
    // Moves the closed file over `target`, replacing what is there.
    bool replace(const QByteArray &target);
    // The caller moved the file away itself: it is no longer removed.
    void release();
    // Records the failure of a step the caller took (its errno); always false.
    bool fail(int code);

    // The whole atomic replacement of `path` with `bytes`: a symbolic link is followed
    // and its target written, a folder or an existing file that may not be written is
    // refused. The new file gets `mode`, or without one the mode of the file it
    // replaces, else that of a new document (0666 less the umask). 0, or the error
    // number of the step that failed; nothing is left behind on failure.
    static int replaceFile(const QString &path, const QByteArray &bytes, std::optional<mode_t> mode);
    // The same with the content written as `produce` makes it; ECANCELED when it gives
    // up on its own.
    static int replaceFile(const QString &path, const ByteProducer &produce, std::optional<mode_t> mode);
    // What replaceFile() writes for `path`: the file a symbolic link names (as `target`,
    // absolute, in the file system's encoding), refused when it is a folder or a file
    // the user may not write; `mode` becomes the existing file's mode when it has none.
    // 0, or the error number.
    static int resolveTarget(const QString &path, QByteArray *target, std::optional<mode_t> *mode);
    // Writes every byte to `fd` and flushes them to the disk: 0, or the error number.
    static int writeAndSync(int fd, const QByteArray &bytes);
    // Writes every byte to `fd`: 0, or the error number.
    static int writeAll(int fd, QByteArrayView bytes);
    // 0666 less the process's umask: the mode any editor gives a new document.
    static mode_t documentMode();

    // Whether `name` is one these files are given: ".vastel-", six letters or digits,
    // ".tmp".
    static bool isTemporaryName(QByteArrayView name);
    // Removes every temporary file of this process that has not been moved into place,
    // for an end that skips the destructors (the display lost, a cancelled export not
    // waited for): the launch sweep covers only the program's own folders, and pages
    // being staged lie in the user's. From then on no such file is made or moved: a
    // thread that tries waits until the process has gone. Called at most once, just
    // before _exit().
    static void removeAllBeforeEnd();
    // Removes from `folder` what writes killed part-way left there (StaleTemporaries),
    // changed more than `olderThanSeconds` ago, or of any age without one: only for a
    // folder where no write of ours can be under way. The number removed.
    static int removeLeftovers(const QString &folder, std::optional<qint64> olderThanSeconds);

    // From now on every temporary file is recorded in `folder` (one of the program's own,
    // private) before it is made, and struck off once it is moved into place or removed:
    // a run killed part-way through an export leaves the record, and the next launch
    // removes the file wherever it is (removeRecorded()). Set once at start, before any
    // write; without it (tests, a folder that cannot be made) nothing is recorded.
    static void setRecordFolder(const QString &folder);
    // Removes the temporary files that the records of earlier runs name, and those
    // records: only a regular file named by its own record's name (".vastel-" and the
    // record's name, ".tmp"), so that a record can never name anything else; with
    // `olderThanSeconds`, only files unchanged that long (another run may be writing).
    // The number of files removed.
    static int removeRecorded(std::optional<qint64> olderThanSeconds);

private:
    // Makes the file (and its record, when records are kept); the lock is held.
    void create(const QByteArray &folder);

    QByteArray m_path;
    QByteArray m_record;
    int m_fd = -1;
    int m_error = 0;
};
