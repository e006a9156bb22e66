/*
 * Works out the file names of saved page images, from the name first proposed, through a change of
 * format in the dialog, to one path for each page. The extensions come from the ImageExportFormat
 * functions.
 */
#include "office/PageImageFiles.h"

#include "office/ExportFileName.h"
#include "support/FileNameExtension.h"

#include <QDir>
#include <QFileInfo>

QString PageImageFiles::proposedName(const QString &title, ImageExportFormat format)
{
    return ExportFileName::baseName(title, "Vastel图片") + QLatin1Char('.') + fileExtension(format);
}

QString PageImageFiles::renamedForFormat(const QString &name, ImageExportFormat format)
{
    return FileNameExtension::replaced(name, fileExtension(format));
}

bool PageImageFiles::extensionMatches(const QString &extension, ImageExportFormat format)
{
    return fileExtensions(format).contains(extension.toLower());
}

QStringList PageImageFiles::pagePaths(const QString &chosenPath, ImageExportFormat format, int count)
{
    const QFileInfo chosen(chosenPath);
    const QString name = chosen.fileName();
    const QString own = FileNameExtension::of(name);
    QString stem = name;
    QString extension = fileExtension(format);
    // Keeps the user's own spelling, case included: "Photo.JPG" saved as JPEG gives "Photo-2.JPG".
    // With no matching extension the whole name stays the stem.
    if (!own.isEmpty() && extensionMatches(own, format)) {
        stem = FileNameExtension::stem(name);
        extension = own;
    }
    const QDir folder = chosen.dir();
    QStringList paths;
    // A count of zero or less gives an empty list.
    for (int page = 1; page <= count; ++page) {
        const QString suffix = page == 1 ? QString() : QStringLiteral("-%1").arg(page);
        paths.append(folder.filePath(stem + suffix + QLatin1Char('.') + extension));
    }
    return paths;
}
