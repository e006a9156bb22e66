#pragma once

#include "support/ByteSink.h"

#include <QByteArray>
#include <QString>

// Writes files the way every Vastel file is written: atomically (a reader sees the
// old or the new content, never a partial one) and readable by the owner only.
class SecureFile {
public:
    // Writes `bytes` to `path` through a temporary file in the same folder that is
    // renamed over the target, with mode 0600. On failure the previous file is left
    // intact and `error` says why in the program's words (FileErrorText).
    static bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
    // The same with the content written as `produce` makes it, never held whole. When
    // `produce` gives up on its own, nothing is replaced and `error` is left to it.
    static bool writeAtomically(const QString &path, const ByteProducer &produce, QString *error = nullptr);

    // Reads a regular file of at most `maxBytes` bytes. Refuses FIFOs, devices and
    // folders so that a crafted path never blocks or maps something unexpected.
    static bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray *out, QString *error = nullptr);

    // Copies an unreadable file aside as "<path>.corrupt-<timestamp>" (0600) so that a
    // later overwrite does not lose it. Returns the new path, or an empty string.
    static QString preserveCorrupt(const QString &path);

    // The first name of UniqueFile::stampedName's series that nothing holds now (not even
    // a dangling link), for a copy or a move that itself refuses to replace a file; a
    // write goes through UniqueFile::writeStamped, which takes the name and writes in one.
    static QString unusedPath(const QString &stem, const QString &suffix = QString());
};
