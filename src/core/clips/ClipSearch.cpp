#include "clips/ClipSearch.h"

#include "clips/ClipItem.h"
#include "clips/ClipSourceName.h"
#include "clips/PreparedClip.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

QString ClipSearch::prepared(const QString &query)
{
    return searchable(query.trimmed());
}

QString ClipSearch::searchable(const QString &text)
{
    // Composing costs nothing for text that is already composed (nearly all text), and
    // it keeps a decomposed accent from letting the bare letter match.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    const char16_t *units = reinterpret_cast<const char16_t *>(composed.utf16());
    const qsizetype size = composed.size();
    // The first character that folding changes; most text has none past a capital or two.
    qsizetype i = 0;
    for (; i < size; ++i) {
        const char16_t u = units[i];
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t c = QChar::surrogateToUcs4(u, units[i + 1]);
            if (QChar::toCaseFolded(c) != c)
                break;
            ++i;
        } else if (QChar::toCaseFolded(char32_t(u)) != u) {
            break;
        }
    }
    if (i == size)
        return composed;
    QString folded(size, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(folded.data());
    std::copy(units, units + i, out);
    for (; i < size; ++i) {
        const char16_t u = units[i];
        if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            // Simple case folding never moves a character between planes, so a pair
            // stays a pair and every position keeps its meaning.
            const char32_t c = QChar::surrogateToUcs4(u, units[i + 1]);
            const char32_t f = QChar::toCaseFolded(c);
            out[i] = QChar::highSurrogate(f > 0xFFFF ? f : c);
            out[i + 1] = QChar::lowSurrogate(f > 0xFFFF ? f : c);
            ++i;
        } else {
            const char32_t f = QChar::toCaseFolded(char32_t(u));
            out[i] = f <= 0xFFFF ? char16_t(f) : u;
        }
    }
    return folded;
}

bool ClipSearch::containsPrepared(const QString &haystack, const QString &needle)
{
    // Qt's case-insensitive comparison folds both sides as searchable() does; it
    // spares folding a copy of a text that is searched once.
    return haystack.normalized(QString::NormalizationForm_C).contains(needle, Qt::CaseInsensitive);
}

namespace {

// Looks for the needle (of `m` >= 2 units) at the positions [from, end) of `h`, first
// by its first and last units at a vector of positions at once, then by the rest.
// Returns whether it was found; `from` ends where the vector loop stopped.
struct Scan {
    const char16_t *h;
    const char16_t *n;
    qsizetype m;

    bool rest(qsizetype at) const { return std::memcmp(h + at + 1, n + 1, size_t(m - 2) * sizeof(char16_t)) == 0; }

    // The candidates are a byte mask, two bits a position.
    bool check(unsigned candidates, qsizetype base) const
    {
        while (candidates) {
            const int byte = __builtin_ctz(candidates);
            if (rest(base + byte / 2))
                return true;
            candidates &= ~(3u << byte);
        }
        return false;
    }

#ifdef __SSE2__
    bool sse2(qsizetype &from, qsizetype end) const
    {
        const __m128i firsts = _mm_set1_epi16(short(n[0]));
        const __m128i lasts = _mm_set1_epi16(short(n[m - 1]));
        for (; from + 8 <= end; from += 8) {
            const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + from));
            const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + from + m - 1));
            const __m128i both = _mm_and_si128(_mm_cmpeq_epi16(atFirst, firsts), _mm_cmpeq_epi16(atLast, lasts));
            if (check(unsigned(_mm_movemask_epi8(both)), from))
                return true;
        }
        return false;
    }
#endif

#if defined(__x86_64__) && defined(__GNUC__)
    __attribute__((target("avx2"))) bool avx2(qsizetype &from, qsizetype end) const
    {
        const __m256i firsts = _mm256_set1_epi16(short(n[0]));
        const __m256i lasts = _mm256_set1_epi16(short(n[m - 1]));
        for (; from + 16 <= end; from += 16) {
            const __m256i atFirst = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + from));
            const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + from + m - 1));
            const __m256i both = _mm256_and_si256(_mm256_cmpeq_epi16(atFirst, firsts), _mm256_cmpeq_epi16(atLast, lasts));
            if (check(unsigned(_mm256_movemask_epi8(both)), from))
                return true;
        }
        return false;
    }
#endif
};

#if defined(__x86_64__) && defined(__GNUC__)
const bool hasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

bool ClipSearch::containsSearchable(QStringView haystack, QStringView needle)
{
    const qsizetype m = needle.size();
    if (m == 0)
        return true;
    if (m > haystack.size())
        return false;
    if (m == 1)
        return haystack.contains(needle.front());
    const Scan scan{haystack.utf16(), needle.utf16(), m};
    const qsizetype end = haystack.size() - m + 1; // positions where the needle fits
    qsizetype i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (hasAvx2 && scan.avx2(i, end))
        return true;
#endif
#ifdef __SSE2__
    if (scan.sse2(i, end))
        return true;
#endif
    for (; i < end; ++i) {
        if (scan.h[i] == scan.n[0] && scan.h[i + m - 1] == scan.n[m - 1] && scan.rest(i))
            return true;
    }
    return false;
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
    if (const PreparedClip *form = clip.prepared())
        return form->matches(preparedQuery);
    return (!PreparedClip::titleIsInText(clip) && containsPrepared(clip.title(), preparedQuery))
        || (clip.text && containsPrepared(*clip.text, preparedQuery))
        || containsPrepared(ClipSourceName::shown(clip.source), preparedQuery);
}
