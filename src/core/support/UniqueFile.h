#pragma once

#include <QByteArray>
#include <QString>

// Writes a new file under the first free name of a series ("Note.md", "Note 2.md",
// "Note 3.md", ...) without ever replacing a file, also one that another program
// creates in the same moment: the content goes to a temporary file in the folder,
// which is then moved to a name with a move that fails instead of replacing. A reader
// never sees a partial file, and a failed write leaves nothing behind.
//
// The file gets the permissions of a new document (0666 less the umask): it is the
// user's, meant for other programs to read and sync.
class UniqueFile {
public:
    // The names tried before giving up: the base name, then counters 2 ... maximumCounter.
    static constexpr int maximumCounter = 9999;

    // The path written, or an empty string with the system's reason in `error`.
    // `extension` is without the dot.
    static QString write(const QString &folder, const QString &baseName, const QString &extension,
                         const QByteArray &bytes, QString *error = nullptr);

    // The n-th name of the series: n 1 is the base name alone.
    static QString candidateName(const QString &baseName, const QString &extension, int n);
};
