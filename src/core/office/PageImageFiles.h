#pragma once

#include "office/ImageExportFormat.h"

#include <QString>
#include <QStringList>

// The names of page images. A clip of several pages is saved as a series beside the
// name the user chose: "Notes.png", "Notes-2.png", "Notes-3.png", ... The user's own
// extension is kept when it names the format ("photo.jpg" gives "photo-2.jpg");
// otherwise the format's is added, so that every page's name says what it holds
// ("Notes 1.5" as PNG gives "Notes 1.5.png").
class PageImageFiles {
public:
    // The name a save dialog proposes for a clip's pages: the clip's title as every
    // export name is made (ExportFileName), the localised "Vastel图片" when it leaves
    // nothing, then the format's extension.
    static QString proposedName(const QString &title, ImageExportFormat format);
    // The dialog's name field after the user picked another format: the name without
    // its last extension, then the new format's. An empty field stays empty.
    static QString renamedForFormat(const QString &name, ImageExportFormat format);
    // Whether `extension` (without the dot, any case) names the format.
    static bool extensionMatches(const QString &extension, ImageExportFormat format);
    // The files of `count` pages saved under `chosenPath`, page 1 first.
    static QStringList pagePaths(const QString &chosenPath, ImageExportFormat format, int count);
};
