/*
 * Finds an application's icon by name and remembers the answer. find() asks the cache, then
 * acceptable(), then resolve(), which tries the installed entry first and the icon theme second.
 * The static icon() and install() work on one shared lookup.
 */
#include "appearance/AppIconLookup.h"

#include <QFileInfo>

AppIconLookup::AppIconLookup(ApplicationEntries *entries)
    : m_entries(entries)
{
}

namespace {
AppIconLookup &sharedLookup()
{
    static AppIconLookup lookup(nullptr);
    return lookup;
}
} // namespace

QIcon AppIconLookup::icon(const QString &name)
{
    return sharedLookup().find(name);
}

void AppIconLookup::install(ApplicationEntries *entries)
{
    // Assigning a new lookup replaces the cache along with the entries, so earlier misses are
    // tried again.
    sharedLookup() = AppIconLookup(entries);
}

bool AppIconLookup::acceptable(const QString &name)
{
    if (name.trimmed().isEmpty() || name.size() > 256)
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name) {
        // Refuses control characters such as line breaks and tabs.
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QIcon AppIconLookup::find(const QString &name)
{
    if (const auto known = m_cache.constFind(name); known != m_cache.constEnd())
        return *known;
    const QIcon found = acceptable(name) ? resolve(name) : QIcon();
    // Refused names are stored as null as well. The key is the exact name, so "Gimp" and "gimp"
    // are separate answers.
    m_cache.insert(name, found);
    return found;
}

QIcon AppIconLookup::entryIcon(const QString &iconName)
{
    // An installed entry may name its icon by an absolute file; that path comes from
    // the entry on this machine, not from the clip.
    if (QFileInfo(iconName).isAbsolute()) {
        const QFileInfo file(iconName);
        if (file.isFile() && file.isReadable()) {
            QIcon icon(file.absoluteFilePath());
            // A QIcon made from a file is not null even if the image cannot be read, so it has to
            // offer a size or yield a pixmap.
            if (!icon.availableSizes().isEmpty() || !icon.pixmap(16, 16).isNull())
                return icon;
        }
    } else if (!iconName.isEmpty() && acceptable(iconName) && QIcon::hasThemeIcon(iconName)) {
        return QIcon::fromTheme(iconName);
    }
    return {};
}

QIcon AppIconLookup::resolve(const QString &name)
{
    if (const std::optional<ApplicationEntry> entry = m_entries ? m_entries->find(name) : std::nullopt) {
        // An entry without a usable icon does not end the search; the theme is still asked.
        if (const QIcon icon = entryIcon(entry->icon); !icon.isNull())
            return icon;
    }
    // Many programs' icons carry the program's own name ("firefox", "gimp").
    const QString themeName = name.toLower().simplified().replace(u' ', u'-');
    // "Text  Editor" is asked for as "text-editor": lower case, runs of spaces reduced to one,
    // then hyphens.
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return {};
}
