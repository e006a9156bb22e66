#pragma once

#include <QByteArray>
#include <QString>

// Writes a new file under the first free name of a series ("Note.md", "Note 2.md",
// "Note 3.md", ...) without ever replacing a file, also one that another program or
// thread creates in the same moment: the content goes to a temporary file in the
// folder, which is then moved to a name with a move that fails instead of replacing. A
// reader never sees a partial file, and a failed write leaves nothing behind.
class UniqueFile {
public:
    // The names tried before giving up: the base name, then counters 2 ... maximumCounter.
    static constexpr int maximumCounter = 9999;

    // A document the user names ("Note.md", "Note 2.md", ...), with the permissions of a
    // new document (0666 less the umask): it is the user's, meant for other programs to
    // read and sync. The path written, or an empty string with the system's reason in
    // `error`. `extension` is without the dot.
    static QString write(const QString &folder, const QString &baseName, const QString &extension,
                         const QByteArray &bytes, QString *error = nullptr);
    // A file of the program's own named by the time it was written (a copy aside, a draft
    // kept at an end nobody was asked about), 0600: `stem` + `suffix`, else `stem`-2 +
    // `suffix`, -3, ...: the stamp repeats when the clock is set back, a time zone or
    // summer time ends, or two writes fall in one tick, and an earlier file of that name
    // must not be replaced. `stem` holds the folder.
    static QString writeStamped(const QString &stem, const QString &suffix, const QByteArray &bytes,
                                QString *error = nullptr);

    // The n-th name of each series: n 1 is the base name or the stem alone.
    static QString candidateName(const QString &baseName, const QString &extension, int n);
    static QString stampedName(const QString &stem, const QString &suffix, int n);
};
