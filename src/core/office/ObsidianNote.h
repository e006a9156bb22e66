#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class ClipItem;

// A text clip as a note of an Obsidian vault (a folder of Markdown files): the file
// name from the clip's local time and title, the front matter, and the folder inside
// the vault. The time is written in the Gregorian calendar with ASCII digits whatever
// the desktop's locale, so that names sort and Obsidian reads the date.
//
// Pure functions, safe on any thread.
class ObsidianNote {
public:
    static constexpr qsizetype maximumTitleCharacters = 60;
    // Room kept in the 255 bytes of a file name for " 9999" and ".md".
    static constexpr qsizetype maximumBaseNameBytes = 255 - 8;

    // "yyyy-MM-dd HHmmss" and the cleaned title (separators become "-"), or the
    // localised "剪贴板" when the title leaves nothing.
    static QString baseName(const ClipItem &clip);
    // The front matter (created, source, app) and the text, ending in one line feed.
    static QString markdown(const ClipItem &clip, const QString &text);
    // A front-matter value: as it is when YAML reads it back as that same text,
    // otherwise double-quoted with escapes.
    static QString yamlValue(const QString &value);
    // The folder for notes: the vault, and the folder setting's parts below it. Empty
    // and "." parts are skipped; a ".." part would leave the vault and gives none
    // with the reason in `error`.
    static std::optional<QString> folderPath(const QString &vault, const QString &folderSetting, QString *error);
};
