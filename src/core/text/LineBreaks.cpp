#include "text/LineBreaks.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

QList<qsizetype> LineBreaks::positions(QStringView text)
{
    // Making an iterator costs far more than a text of a table cell does to cut.
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    QList<qsizetype> result;
    if (!iterator || text.isEmpty())
        return result;
    // A read-only alias: the iterator reads the text in place.
    const icu::UnicodeString alias(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    iterator->setText(alias);
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next())
        result.append(at);
    // Lets go of the text, which the iterator must not outlive.
    static const icu::UnicodeString nothing;
    iterator->setText(nothing);
    return result;
}
