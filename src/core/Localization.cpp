/*
 * Looks interface texts up through Qt's translation and fills their "%@" placeholders.
 */
#include "Localization.h"

#include <QCoreApplication>
#include <QStringList>

QString Localization::text(const char *chineseKey)
{
    return QCoreApplication::translate("Vastel", chineseKey);
}

QString Localization::text(const QString &chineseKey)
{
    // The temporary UTF-8 bytes live until the call has returned, so the pointer stays valid.
    return QCoreApplication::translate("Vastel", chineseKey.toUtf8().constData());
}

QString Localization::format(const char *chineseKey, const QString &argument)
{
    return substitute(text(chineseKey), {argument});
}

QString Localization::format(const char *chineseKey, qint64 number)
{
    return format(chineseKey, QString::number(number));
}

QString Localization::substitute(const QString &pattern, const QStringList &arguments)
{
    QString result;
    result.reserve(pattern.size());
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        // The search runs over the pattern only, so a "%@" inside an argument stays literal:
        // "%@-%@" with "%@" and "b" gives "%@-b". Surplus arguments are dropped and surplus
        // placeholders remain.
        const qsizetype at = pattern.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        result += QStringView(pattern).mid(from, at - from);
        result += argument;
        from = at + 2;
    }
    result += QStringView(pattern).mid(from);
    return result;
}
