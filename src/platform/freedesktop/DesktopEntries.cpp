/*
 * Reads .desktop files from the given folders into a list, with an index from id to list position,
 * and looks entries up in both. Each lookup first goes through refreshIfChanged(), which reads
 * everything again when a folder's modification time differs. The text of a file goes through
 * parse(), which picks the localised name and works out the program name that match() compares
 * last. List and index must be rebuilt together, as the index holds positions in the list.
 */
#include "platform/freedesktop/DesktopEntries.h"

#include "support/SecureFile.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {

constexpr qint64 maximumEntryBytes = 256 * 1024;

QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out.append(u' '); break;
        case 'n': out.append(u'\n'); break;
        case 't': out.append(u'\t'); break;
        case 'r': out.append(u'\r'); break;
        // Any other escape just loses its backslash, so a doubled backslash gives a single one.
        default: out.append(next); break;
        }
    }
    return out;
}

// The program an Exec line starts: its first word that is not "env" or a VAR=value.
QString programOf(const QString &exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Quotes are dropped and only stop spaces from splitting: "/opt/My App/run" %U gives the
        // words /opt/My App/run and %U. Outside quotes a backslash is an ordinary character.
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            word.append(exec.at(++i));
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    for (const QString &w : words) {
        // In env LANG=C /usr/bin/foo %f the first two words are skipped and the result is foo. A
        // word starting with a slash is taken even if its path contains an equals sign.
        if (w == QStringLiteral("env") || (w.contains(u'=') && !w.startsWith(u'/')))
            continue;
        return QFileInfo(w).fileName();
    }
    return {};
}

// "zh_CN.UTF-8" gives "zh_CN", "zh": the keys of localised values, most specific first.
QStringList userLanguages()
{
    const QString name = QLocale::system().name();
    QStringList languages{name};
    const qsizetype underscore = name.indexOf(u'_');
    if (underscore > 0)
        languages.append(name.first(underscore));
    return languages;
}

} // namespace

DesktopEntries::DesktopEntries(QStringList folders)
    : m_folders(std::move(folders))
{
}

QStringList DesktopEntries::defaultFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

std::optional<DesktopEntries::Entry> DesktopEntries::parse(const QString &id, const QByteArray &text,
                                                           const QStringList &languages)
{
    Entry entry;
    entry.id = id;
    bool inMainGroup = false;
    QString type;
    QString exec;
    QString tryExec;
    bool hidden = false;
    QHash<QString, QString> localisedNames;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Keys of other groups, such as [Desktop Action new-window], are skipped, so their
            // Name and Exec cannot overwrite the entry's own.
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        // Only the first equals sign splits the line, so Exec=env A=b foo keeps env A=b foo as its
        // value.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.first(equals).trimmed();
        const QString value = unescape(line.mid(equals + 1).trimmed());
        if (key == QStringLiteral("Type"))
            type = value;
        else if (key == QStringLiteral("Name"))
            entry.name = value;
        else if (key.startsWith(QStringLiteral("Name[")) && key.endsWith(u']'))
            localisedNames.insert(key.mid(5, key.size() - 6), value);
        else if (key == QStringLiteral("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QStringLiteral("Exec"))
            exec = value;
        else if (key == QStringLiteral("TryExec"))
            tryExec = value;
        else if (key == QStringLiteral("Icon"))
            entry.icon = value;
        else if (key == QStringLiteral("Hidden"))
            hidden = value == QStringLiteral("true");
        else if (key == QStringLiteral("NoDisplay"))
            entry.noDisplay = value == QStringLiteral("true");
    }
    // A missing Type is accepted as an application. Hidden drops the entry, whereas NoDisplay only
    // marks it.
    if (hidden || (!type.isEmpty() && type != QStringLiteral("Application")))
        return std::nullopt;
    // The first language with a non-empty value wins: for zh_CN and zh with only Name[zh] present,
    // that value replaces the plain Name.
    for (const QString &language : languages) {
        const auto localised = localisedNames.constFind(language);
        if (localised != localisedNames.constEnd() && !localised->isEmpty()) {
            entry.name = *localised;
            break;
        }
    }
    entry.program = !tryExec.isEmpty() ? QFileInfo(tryExec).fileName() : programOf(exec);
    return entry;
}

void DesktopEntries::refreshIfChanged()
{
    // A missing folder gives an invalid time, and invalid times compare equal, so it causes no new
    // reading until it appears.
    QList<QDateTime> stamps;
    for (const QString &folder : m_folders)
        stamps.append(QFileInfo(folder).lastModified());
    if (m_loaded && stamps == m_stamps)
        return;
    m_loaded = true;
    // These stamps were taken before the scan, so a folder whose time changes during it differs at
    // the next call and is read again.
    m_stamps = stamps;
    m_entries.clear();
    m_byId.clear();
    const QStringList languages = userLanguages();
    for (const QString &folder : m_folders) {
        const QString base = QDir(folder).absolutePath() + u'/';
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // "kde/foo.desktop" in an applications folder has the id "kde-foo".
            QString id = path.mid(base.size());
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            if (m_byId.contains(id))
                continue; // an earlier folder's entry of the same id wins
            QByteArray text;
            if (!SecureFile::readRegularFile(path, maximumEntryBytes, &text))
                continue;
            if (std::optional<Entry> entry = parse(id, text, languages)) {
                // The size before the append is the position the entry is about to get, so these
                // two steps cannot be swapped.
                m_byId.insert(id, m_entries.size());
                m_entries.append(*entry);
            }
        }
    }
}

std::optional<DesktopEntries::Entry> DesktopEntries::find(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    refreshIfChanged();
    // Displayed names need not be unique: the earliest entry wins, and a name match anywhere in
    // the list comes before an id match.
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.name == name)
            return entry;
    }
    if (const auto byId = m_byId.constFind(name); byId != m_byId.constEnd())
        return m_entries.at(*byId);
    return std::nullopt;
}

std::optional<DesktopEntries::Entry> DesktopEntries::entry(const QString &id)
{
    refreshIfChanged();
    if (const auto found = m_byId.constFind(id); found != m_byId.constEnd())
        return m_entries.at(*found);
    return std::nullopt;
}

std::function<QList<DesktopEntries::Entry>()> DesktopEntries::reading() const
{
    // Captures a copy of the folder list instead of this object, so the function can outlive it
    // and shares none of its cache. Each call reads the folders afresh.
    return [folders = m_folders] { return DesktopEntries(folders).entries(); };
}

QList<DesktopEntries::Entry> DesktopEntries::entries()
{
    refreshIfChanged();
    return m_entries;
}

std::optional<DesktopEntries::Entry> DesktopEntries::match(const QString &applicationId, const QString &wmInstance,
                                                           const QString &wmClass, const QString &program)
{
    refreshIfChanged();
    const auto findFirst = [this](const std::function<bool(const Entry &)> &test) -> std::optional<Entry> {
        for (const Entry &entry : std::as_const(m_entries)) {
            if (test(entry))
                return entry;
        }
        return std::nullopt;
    };
    const auto same = [](const QString &a, const QString &b) {
        // Without the check for empty, an entry that has no StartupWMClass would match a window
        // that reports no class.
        return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };

    QString hinted = applicationId;
    if (hinted.endsWith(QStringLiteral(".desktop")))
        hinted.chop(8);
    // The exact id is tried before the scan that ignores case, so with both Foo and foo installed
    // the right one is found.
    if (!hinted.isEmpty()) {
        if (const auto exact = m_byId.constFind(hinted); exact != m_byId.constEnd())
            return m_entries.at(*exact);
        if (auto entry = findFirst([&](const Entry &e) { return same(e.id, hinted); }))
            return entry;
    }
    // The exact comparison covers both names before case is ignored: an entry whose StartupWMClass
    // equals the instance exactly beats one that matches the class only when case is ignored.
    for (const QString &name : {wmClass, wmInstance}) {
        if (auto entry = findFirst([&](const Entry &e) { return !name.isEmpty() && e.startupWMClass == name; }))
            return entry;
    }
    for (const QString &name : {wmClass, wmInstance}) {
        if (auto entry = findFirst([&](const Entry &e) { return same(e.startupWMClass, name); }))
            return entry;
    }
    for (const QString &name : {wmClass, wmInstance}) {
        // "org.kde.dolphin" for the class "dolphin".
        if (auto entry = findFirst([&](const Entry &e) {
                return same(e.id, name) || same(e.id.section(u'.', -1), name);
            }))
            return entry;
    }
    for (const QString &name : {program, wmInstance}) {
        // An entry that names a StartupWMClass has already failed on it above, so sharing a
        // program, as web applications started by one browser do, must not select it.
        if (auto entry = findFirst([&](const Entry &e) { return e.startupWMClass.isEmpty() && same(e.program, name); }))
            return entry;
    }
    return std::nullopt;
}
