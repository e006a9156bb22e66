#include "office/ObsidianNote.h"

#include "clips/ClipItem.h"
#include "settings/Localization.h"
#include "support/TextCut.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The C locale formats in the Gregorian calendar with ASCII digits.
QString localTime(const QDateTime &time, const QString &format)
{
    return QLocale::c().toString(time.toLocalTime(), format);
}

bool isNameSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'/': case u'\\': case u':': case u'?': case u'%': case u'*': case u'|': case u'"': case u'<': case u'>':
        return true;
    default:
        // Control characters have no place in a file name either.
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    }
}

bool isLineBreakOrControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029 || u == 0xFEFF;
}

// Would a YAML reader take this plain text for something other than that text?
bool needsQuotes(const QString &value)
{
    if (value.isEmpty() || value.front().isSpace() || value.back().isSpace())
        return true;
    static const QString indicators = QStringLiteral("-?:,[]{}#&*!|>'\"%@`");
    if (indicators.contains(value.front()))
        return true;
    for (QChar c : value) {
        if (isLineBreakOrControl(c))
            return true;
    }
    if (value.contains(QLatin1String(": ")) || value.contains(QLatin1String(" #")) || value.endsWith(QLatin1Char(':')))
        return true;
    // Booleans, nulls and numbers of YAML 1.1 and 1.2; anything starting like a number
    // is quoted, which is harmless for a text that only looks like one.
    static const QRegularExpression special(
        QStringLiteral("^(?:true|false|yes|no|y|n|on|off|null|~|[-+.]?[0-9].*|[-+]?\\.(?:inf|nan))$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return special.match(value).hasMatch();
}

} // namespace

QString ObsidianNote::baseName(const ClipItem &clip)
{
    QString title = clip.title();
    // Each separator is replaced by "-", as splitting at them and joining with "-".
    for (QChar &c : title) {
        if (isNameSeparator(c))
            c = QLatin1Char('-');
    }
    title = TextCut::prefix(title.trimmed(), maximumTitleCharacters);
    // A title made only of separators would leave a row of hyphens.
    const bool onlySeparators = std::all_of(title.cbegin(), title.cend(),
                                            [](QChar c) { return c == QLatin1Char('-') || c.isSpace(); });
    if (onlySeparators)
        title = Localization::text("剪贴板");
    return TextCut::prefixUtf8(localTime(clip.createdAt, QStringLiteral("yyyy-MM-dd HHmmss")) + QLatin1Char(' ') + title,
                               maximumBaseNameBytes);
}

QString ObsidianNote::yamlValue(const QString &value)
{
    if (!needsQuotes(value))
        return value;
    QString out = QStringLiteral("\"");
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'"': out += QLatin1String("\\\""); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        case 0x85: out += QLatin1String("\\N"); break;
        case 0x2028: out += QLatin1String("\\L"); break;
        case 0x2029: out += QLatin1String("\\P"); break;
        case 0xFEFF: out += QLatin1String("\\uFEFF"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else if (c.isSurrogate() && !(c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate())
                     && !(c.isLowSurrogate() && i > 0 && value[i - 1].isHighSurrogate()))
                out += QLatin1String("\\uFFFD"); // half of a character: not writable as UTF-8
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString ObsidianNote::markdown(const ClipItem &clip, const QString &text)
{
    QString out;
    out.reserve(text.size() + 100);
    out += QLatin1String("---\ncreated: ");
    out += localTime(clip.createdAt, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    out += QLatin1String("\nsource: ");
    out += yamlValue(clip.source);
    out += QLatin1String("\napp: Vastel\n---\n\n");
    out += text;
    if (!text.endsWith(QLatin1Char('\n')))
        out += QLatin1Char('\n');
    return out;
}

std::optional<QString> ObsidianNote::folderPath(const QString &vault, const QString &folderSetting, QString *error)
{
    QString path = QDir::cleanPath(vault);
    for (const QString &part : folderSetting.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (error)
                *error = Localization::text("Obsidian 文件夹设置不能包含“..”");
            return std::nullopt;
        }
        path = QDir(path).filePath(part);
    }
    return path;
}
