#pragma once

#include <QByteArray>
#include <QString>

// Writes a file the user asked for (an export) atomically: a reader sees the old file
// or the new one, never a partial one, and a failed write leaves the old file (or no
// file) in place. Unlike Vastel's own files, a new document gets the permissions any
// editor gives one (0666 less the umask); a replaced file keeps its own.
class DocumentFile {
public:
    // False when the file could not be written, with the reason in `error` in the
    // program's words (FileErrorText: "磁盘空间不足", not "Unknown error").
    static bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);
};
