/*
 * Splits a name at its last dot; the other functions all take the position from dot(), so they
 * agree on what an extension is.
 */
#include "support/FileNameExtension.h"

qsizetype FileNameExtension::dot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "archive.tar.gz" gives 11, ".png" has its dot at 0 and gives -1.
    return dot > 0 ? dot : -1;
}

QString FileNameExtension::of(const QString &name)
{
    const qsizetype at = dot(name);
    return at < 0 ? QString() : name.mid(at + 1);
}

QString FileNameExtension::stem(const QString &name)
{
    const qsizetype at = dot(name);
    return at < 0 ? name : name.left(at);
}

QString FileNameExtension::replaced(const QString &name, const QString &extension)
{
    return name.isEmpty() ? name : stem(name) + QLatin1Char('.') + extension;
}
