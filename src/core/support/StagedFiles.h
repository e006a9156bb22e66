#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TemporaryFile;

// A set of files the user asked for (the pages of an image export), each written beside
// its destination as a hidden temporary file and moved into place only when all of
// them are written and commit() is called. Until then nothing the user has is touched,
// so a cancel, a failure half-way or an answer of "no" to replacing existing files
// leaves the folder as it was; the temporary files go with the object.
//
// New files get a new document's permissions (0666 less the umask), a replaced file
// keeps its own, and a symbolic link's target is written, as DocumentFile does.
// Staging may run on any one thread, committing on another, never both at once.
class StagedFiles {
public:
    StagedFiles();
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    // Writes `bytes` for `target` and flushes them to the disk. False with the reason
    // in the program's words (FileErrorText) when the folder, the target or the disk
    // refuses; nothing is then left of this file.
    bool stage(const QString &target, const QByteArray &bytes, QString *error = nullptr);

    // The destinations staged so far, in order.
    QStringList targets() const;
    // The destinations that exist now (files or links), in order.
    QStringList existingTargets() const;

    // Moves every staged file over its destination, in order. At the first failure the
    // files already moved stay in place, the rest are dropped, and `error` says why.
    bool commit(QString *error = nullptr);
    // Removes every staged file now, rather than with the last reference, which a worker
    // that staged them may hold a moment longer: once the user said no, the folder is as
    // it was when the answer is given.
    void discard();

private:
    struct Entry;
    QList<std::shared_ptr<Entry>> m_entries;
};
