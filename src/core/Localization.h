#pragma once

#include <QString>

// Interface texts are Chinese literals that double as their own lookup keys; the
// English table is a Qt translation under the context "Vastel".
class Localization {
public:
    // The text for the current interface language (the key itself when no table has it).
    static QString text(const char *chineseKey);
    static QString text(const QString &chineseKey);

    // Looks the key up, then replaces the first "%@" of the result by `argument`.
    // A plain text replacement, not a printf-style format.
    static QString format(const char *chineseKey, const QString &argument);
    static QString format(const char *chineseKey, qint64 number);

    // Replaces the "%@" placeholders of `pattern` left to right by the arguments.
    static QString substitute(const QString &pattern, const QStringList &arguments);
};
