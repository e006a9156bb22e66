#include "office/ExportFileName.h"

#include "settings/Localization.h"
#include "support/TextCut.h"

namespace {
// The longest extension ("xmind") and its dot always fit after the base name.
constexpr qsizetype extensionRoom = 6;

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'/': case u':': case u'\\': case u'?': case u'*': case u'"': case u'<': case u'>': case u'|':
    case u'\n': case u'\r':
        return true;
    default:
        return false;
    }
}
} // namespace

QString ExportFileName::baseName(const QString &title)
{
    return baseName(title, "Vastel文档");
}

QString ExportFileName::baseName(const QString &title, const char *fallbackKey)
{
    // Every separator becomes one space, as splitting at each and joining with spaces.
    QString joined = title;
    for (QChar &c : joined) {
        if (isSeparator(c))
            c = QLatin1Char(' ');
    }
    // A leading dot would hide the file in the folder it is saved to ("." and ".." are
    // no file names at all).
    QStringView trimmed = QStringView(joined).trimmed();
    while (!trimmed.isEmpty() && trimmed.front() == QLatin1Char('.'))
        trimmed = trimmed.mid(1).trimmed();
    if (trimmed.isEmpty())
        return Localization::text(fallbackKey);
    return TextCut::prefixUtf8(TextCut::prefix(trimmed.toString(), maximumCharacters), maximumBytes - extensionRoom);
}

QString ExportFileName::fileName(const QString &title, ExportFormat format)
{
    return baseName(title) + QLatin1Char('.') + fileExtension(format);
}
