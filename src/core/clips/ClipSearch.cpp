#include "clips/ClipSearch.h"

#include "clips/ClipItem.h"

#include <algorithm>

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

bool ClipSearch::matches(const ClipItem &clip, const QString &preparedQuery)
{
    if (preparedQuery.isEmpty())
        return true;
    // A text clip's title is a piece of its first non-blank line, so whatever the title
    // contains the text contains too; only a blank text has a title of its own.
    // Skipping it spares building a title for every clip of a long history.
    const bool titleInText = clip.kind == ClipItem::Kind::text && clip.text
        && std::any_of(clip.text->cbegin(), clip.text->cend(), [](QChar c) { return !c.isSpace(); });
    return (!titleInText && containsPrepared(clip.title(), preparedQuery))
        || (clip.text && containsPrepared(*clip.text, preparedQuery)) || containsPrepared(clip.source, preparedQuery);
}
