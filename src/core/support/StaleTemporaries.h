#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Temporary files that a write killed part-way left behind beside its target (a write
// is a temporary file renamed over the target; a process killed in between leaves the
// temporary file, as large as the file it was writing). They are removed by the name
// rule of the writer that makes them, so that no other file is ever touched: only
// regular files directly in the folder, never a link, a folder or anything else, and
// never one changed more recently than the caller allows (a write may be running in
// another process, which the caller knows of or not). The sync folder and the program's
// own folders use this one sweep.
class StaleTemporaries {
public:
    using NameRule = bool (*)(QByteArrayView name);

    // Removes from the folder open as `directory` the files named by `isOurs` that were
    // last changed more than `olderThanSeconds` ago, or of any age without one. The
    // number removed.
    static int remove(int directory, NameRule isOurs, std::optional<qint64> olderThanSeconds);
    // The same for a folder by its path, opened without following a link (a missing
    // folder holds none).
    static int remove(const QString &folder, NameRule isOurs, std::optional<qint64> olderThanSeconds);
};
