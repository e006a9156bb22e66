/*
 * Keeps the program's login start as a desktop entry on disk and holds no copy of its state, so
 * each question is answered from the files as they are then. Reading takes the user's entry if
 * there is one, else the first desktop-wide one, and looks for the keys that switch it off.
 * Switching on writes a full entry for the program; switching off writes a hiding entry when a
 * desktop-wide one exists and otherwise deletes the user's. Failures come back as a translated
 * message, success as no value.
 */
#include "platform/freedesktop/XdgAutostartEntry.h"

#include "settings/Localization.h"
#include "support/AppPaths.h"
#include "support/FileErrorText.h"
#include "support/PathText.h"
#include "support/SecureFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>

namespace {
constexpr qint64 maximumEntryBytes = 64 * 1024;

QString inFolder(const QString &folder)
{
    return QDir(folder).filePath(XdgAutostartEntry::fileName);
}

// The value of `key` in the [Desktop Entry] group, or none.
std::optional<QString> valueOf(const QByteArray &entry, const QString &key)
{
    // Keys count only while the last header seen is the main group, so a `Hidden` under an action
    // group further down changes nothing.
    bool inMainGroup = false;
    std::optional<QString> found;
    for (const QByteArray &raw : entry.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup || line.startsWith(u'#'))
            continue;
        // The first `=` splits the line, so a value may hold more of them. A line without one, or
        // with nothing before it, is skipped.
        const qsizetype equals = line.indexOf(u'=');
        // The whole key has to match: "Name[zh_CN]" is not "Name". Spaces around `=` are dropped,
        // so "Hidden = true" gives "true", and of repeated keys the last one wins.
        if (equals > 0 && line.left(equals).trimmed() == key)
            found = line.mid(equals + 1).trimmed();
    }
    return found;
}
} // namespace

XdgAutostartEntry::XdgAutostartEntry(QString program, QString userFolder, QStringList systemFolders)
    : m_program(std::move(program))
    , m_userFolder(std::move(userFolder))
    , m_systemFolders(std::move(systemFolders))
{
}

QString XdgAutostartEntry::defaultProgram()
{
    // Needs the QCoreApplication to exist already, and so does constructing the entry with its
    // default program.
    return QCoreApplication::applicationFilePath();
}

QString XdgAutostartEntry::defaultUserFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

QStringList XdgAutostartEntry::defaultSystemFolders()
{
    QStringList folders;
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The first location is the user's own.
    for (qsizetype i = 1; i < locations.size(); ++i)
        folders.append(QDir(locations[i]).filePath(QStringLiteral("autostart")));
    return folders;
}

QString XdgAutostartEntry::userEntryPath() const
{
    return inFolder(m_userFolder);
}

QString XdgAutostartEntry::systemEntryPath() const
{
    // Earlier folders win. A directory that happens to have the entry's name is passed over, and
    // an empty result means there is no desktop-wide entry.
    for (const QString &folder : m_systemFolders) {
        if (QFileInfo(inFolder(folder)).isFile())
            return inFolder(folder);
    }
    return {};
}

bool XdgAutostartEntry::switchesOff(const QByteArray &entry)
{
    // The values are compared exactly, so "True" or "1" does not count. A missing key equals
    // neither value, which leaves an entry with neither key switched on.
    return valueOf(entry, QStringLiteral("Hidden")) == QLatin1String("true")
        || valueOf(entry, QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
}

bool XdgAutostartEntry::isEnabled() const
{
    // The user's entry decides over a desktop-wide one of the same name.
    QString path = userEntryPath();
    // A user entry that says Hidden=true still exists, so it is the one read, and a desktop-wide
    // entry behind it stays out of force.
    if (!QFileInfo::exists(path))
        path = systemEntryPath();
    if (path.isEmpty())
        return false;
    QByteArray entry;
    // An entry that cannot be read counts as off; there is no second try with the desktop-wide
    // one.
    if (!SecureFile::readRegularFile(path, maximumEntryBytes, &entry))
        return false;
    return !switchesOff(entry);
}

QString XdgAutostartEntry::execArgument(const QString &argument)
{
    // Reserved characters need the argument quoted; inside quotes `"`, `` ` ``, `$` and
    // `\` are escaped with a backslash, and a field code's `%` is doubled.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        quote = quote || reserved.contains(c);
    QString text;
    for (QChar c : argument) {
        if (c == u'%')
            text += QStringLiteral("%%");
        else if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            text += QLatin1Char('\\') + c;
        else
            text += c;
    }
    if (quote)
        text = QLatin1Char('"') + text + QLatin1Char('"');
    // The value is also a string, whose own escape doubles every backslash again.
    text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    // This has to come after the quoting, so that the backslashes added there are doubled as well:
    // `/a b$` becomes `"/a b\$"` and then `"/a b\\$"`, and a single backslash in a path ends up as
    // four.
    return text;
}

std::optional<QByteArray> XdgAutostartEntry::entryText(const QString &program)
{
    // A line break in the path would end the Exec line and let the rest be read as further keys.
    for (QChar c : program) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Version=1.4\n"
                                  "Name=Vastel\n"
                                  "Comment=Clipboard manager\n"
                                  "Comment[zh_CN]=剪贴板管理器\n");
    text += QStringLiteral("Exec=") + execArgument(program) + QLatin1Char('\n');
    text += QStringLiteral("Icon=vastel\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

std::optional<QString> XdgAutostartEntry::setEnabled(bool enabled)
{
    const QString path = userEntryPath();
    const bool systemWide = !systemEntryPath().isEmpty();
    // Left without a value, this means that the user's entry is to be deleted.
    std::optional<QByteArray> entry;
    if (enabled) {
        entry = entryText(m_program);
        if (!entry)
            return Localization::format(QT_TRANSLATE_NOOP("Vastel", "程序所在的路径无法写入自启动项：%@"), PathText::shown(m_program));
    } else if (systemWide) {
        // Removing ours would leave the desktop-wide entry in force.
        entry = QByteArrayLiteral("[Desktop Entry]\nType=Application\nName=Vastel\nHidden=true\n");
    }
    if (entry) {
        QString error;
        // Only a missing folder is created; one that exists is used as it is.
        if (!QFileInfo::exists(m_userFolder) && !AppPaths::ensurePrivateDirectory(m_userFolder, &error))
            return Localization::format(QT_TRANSLATE_NOOP("Vastel", "无法写入自启动项：%@"), error);
        if (!SecureFile::writeAtomically(path, *entry, &error))
            return Localization::format(QT_TRANSLATE_NOOP("Vastel", "无法写入自启动项：%@"), error);
        return std::nullopt;
    }
    const QByteArray native = QFile::encodeName(path);
    // An entry that is already gone is as good as removed, so switching off twice succeeds.
    if (std::remove(native.constData()) != 0 && errno != ENOENT)
        return Localization::format(QT_TRANSLATE_NOOP("Vastel", "无法删除自启动项：%@"), FileErrorText::fromErrno(errno));
    return std::nullopt;
}
