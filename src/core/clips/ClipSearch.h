#pragma once

#include <QString>
#include <QStringView>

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

    // The query as matches() compares it: trimmed, composed and case-folded. Callers
    // that test many clips against one query prepare it once.
    static QString prepared(const QString &query);
    // A text as matches() compares it: composed (NFC), then each character replaced by
    // its simple case folding, which keeps the length of every character, so that
    // containment of folded texts is containment ignoring case. Returns the text itself
    // (shared, no copy) when that changes nothing, as for most Chinese text.
    static QString searchable(const QString &text);
    // Whether `haystack` contains the prepared, non-empty `needle` by the rule above.
    static bool containsPrepared(const QString &haystack, const QString &needle);
    // Whether searchable(haystack) contains the prepared, non-empty `needle`, for a
    // composed (NFC) haystack: the scan of a keystroke, which folds the text as it
    // compares instead of keeping a folded copy of every clip. Looks for the units that
    // may fold to the needle's first and last units at sixteen positions at a time
    // before comparing the rest.
    static bool containsFolded(QStringView haystack, QStringView needle);
    // matches() for a clip's title, text and source with a prepared query. A clip whose
    // prepared form is made (ClipItem::prepare) is only scanned; any other is
    // folded on the spot.
    static bool matches(const ClipItem &clip, const QString &preparedQuery);
};
