/*
 * Builds TOML fragments as strings, from single keys and values up to headers and inline tables.
 * The larger pieces are put together from key() and string(), so quoting and escaping are decided
 * in those two.
 */
#include "mcp/TOMLWriter.h"

#include <algorithm>

QString TOMLWriter::string(const QString &value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QLatin1String("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString TOMLWriter::key(const QString &name)
{
    // An empty name has to be quoted, and all_of alone would let it pass as bare.
    const bool bare = !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    });
    return bare ? name : string(name);
}

QString TOMLWriter::tableHeader(const QStringList &path)
{
    QStringList keys;
    for (const QString &name : path)
        keys << key(name);
    // Quoted parts keep their dots apart from the separators: a and b.c give [a."b.c"].
    return u'[' + keys.join(u'.') + u']';
}

QString TOMLWriter::stringEntry(const QString &name, const QString &value)
{
    return key(name) + QLatin1String(" = ") + string(value);
}

QString TOMLWriter::inlineTable(const QList<QPair<QString, QString>> &entries)
{
    QStringList parts;
    for (const auto &[name, value] : entries)
        parts << stringEntry(name, value);
    return QLatin1String("{ ") + parts.join(QLatin1String(", ")) + QLatin1String(" }");
}
