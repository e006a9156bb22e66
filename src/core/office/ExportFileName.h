#pragma once

#include "office/ExportFormat.h"

#include <QString>

// The file name the save dialog proposes for an exported clip, made from the clip's
// title: characters that file systems or shells treat specially become spaces, dots
// that would begin the name (and hide the file) go, and the name is cut between
// characters so that, with its extension, it fits the 255 bytes Linux file systems
// allow a name.
class ExportFileName {
public:
    static constexpr qsizetype maximumCharacters = 60;
    static constexpr qsizetype maximumBytes = 255;

    // The name without extension; the localised "Vastel文档" when the title leaves
    // nothing. Also the title of an XMind map.
    static QString baseName(const QString &title);
    // The same with another name for a title that leaves nothing (a localisation key).
    static QString baseName(const QString &title, const char *fallbackKey);
    // baseName, a dot and the format's extension.
    static QString fileName(const QString &title, ExportFormat format);
};
