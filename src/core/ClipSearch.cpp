#include "ClipSearch.h"

QString ClipSearch::prepared(const QString &query)
{
    return query.trimmed().normalized(QString::NormalizationForm_C);
}

bool ClipSearch::containsPrepared(const QString &haystack, const QString &needle)
{
    // Composing costs nothing for text that is already composed (nearly all text), and
    // it keeps a decomposed accent from letting the bare letter match.
    return haystack.normalized(QString::NormalizationForm_C).contains(needle, Qt::CaseInsensitive);
}

bool ClipSearch::matches(const QString &title, const std::optional<QString> &text, const QString &source,
                         const QString &query)
{
    const QString needle = prepared(query);
    if (needle.isEmpty())
        return true;
    return containsPrepared(title, needle) || (text && containsPrepared(*text, needle))
        || containsPrepared(source, needle);
}
