#pragma once

#include <QString>

class ClipItem;

#include <optional>

// The one rule by which the history window, the shelf and the agents' search find
// clips. Pure and stateless; safe on any thread.
class ClipSearch {
public:
    // Whether the clip with this title, text and source name matches the query. The
    // query is trimmed of white space and line breaks at both ends; an empty query
    // matches everything. Otherwise the whole query must occur as one substring of
    // the title, the text or the source name, ignoring case (Unicode case folding),
    // with canonically equivalent forms equal (a precomposed letter and its decomposed
    // form) while accents and full-width forms stay significant.
    static bool matches(const QString &title, const std::optional<QString> &text, const QString &source,
                        const QString &query);

    // The query as matches() compares it: trimmed and composed. Callers that test many
    // clips against one query prepare it once and use containsPrepared().
    static QString prepared(const QString &query);
    // Whether `haystack` contains the prepared, non-empty `needle` by the rule above.
    static bool containsPrepared(const QString &haystack, const QString &needle);
    // matches() for a clip's title, text and source with a prepared query.
    static bool matches(const ClipItem &clip, const QString &preparedQuery);
};
