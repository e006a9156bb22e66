#pragma once

#include <QString>

// The last extension of a file name, as users and file managers see it: what follows
// the last dot, unless that dot begins the name (".png" is a hidden file's whole name,
// without extension).
class FileNameExtension {
public:
    // The position of the dot before the extension, or -1.
    static qsizetype dot(const QString &name);
    // The extension without the dot; empty when there is none.
    static QString of(const QString &name);
    // The name without its extension.
    static QString stem(const QString &name);
    // The name without its extension, then "." and `extension`; an empty name stays
    // empty.
    static QString replaced(const QString &name, const QString &extension);
};
