#pragma once

#include <QString>
#include <QStringList>

// Where Vastel keeps its files on a Linux desktop (XDG base directories through
// QStandardPaths). Every folder handed out exists and is private to the user (0700).
class AppPaths {
public:
    // $XDG_DATA_HOME/Vastel: history.json, deletions.json, ExportTemplates/, ...
    //
    // With `readOnly`, a folder that exists but cannot be made private (a read-only
    // disk, another user's folder) is handed out too, for reading only: `*readOnly` is
    // then the error number of the refusal (0 for a folder of our own). Without it such
    // a folder is refused like one that cannot be made.
    static QString dataDirectory(QString *error = nullptr, int *readOnly = nullptr);
    // $XDG_CONFIG_HOME/Vastel: preferences.json. `readOnly` as for dataDirectory.
    static QString configDirectory(QString *error = nullptr, int *readOnly = nullptr);
    // A sub-folder of the data directory ("ExportTemplates"), created 0700.
    static QString dataSubdirectory(const QString &name, QString *error = nullptr);

    // The longest path a Linux file system call takes, in UTF-8 bytes (PATH_MAX without
    // its NUL): no file or folder has a longer one.
    static constexpr qsizetype longestPathBytes = 4095;
    static bool fitsPathLength(const QString &path)
    {
        // A UTF-16 unit is at least one UTF-8 byte: a text too long in units is too long.
        return path.size() <= longestPathBytes && path.toUtf8().size() <= longestPathBytes;
    }

    // The folders Vastel writes its own files into, those that exist (none is made
    // here): the data folder, each folder directly in it, and the config folder.
    static QStringList ownFolders();

    // Creates the folder with its parents if needed and tightens it to 0700 (an
    // existing folder too). Returns false with a message in our words (FileErrorText)
    // when that is refused; `tightenError` is then the error number of a refused
    // tightening of a folder that is there (0 when the folder could not be made).
    static bool ensurePrivateDirectory(const QString &path, QString *error = nullptr, int *tightenError = nullptr);
};
