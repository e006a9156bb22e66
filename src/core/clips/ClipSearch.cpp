#include "clips/ClipSearch.h"

#include "clips/ClipItem.h"
#include "clips/ClipSourceName.h"
#include "clips/PreparedClip.h"

#include <algorithm>
#include <array>
#include <vector>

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

// The unit at `p` of searchable(text) for a composed text, worked out from the text
// itself: a unit of a surrogate pair folds with its partner, as searchable() folds it.
inline char16_t foldedUnitAt(const char16_t *h, qsizetype size, qsizetype p)
{
    const char16_t u = h[p];
    if (u < 0x80)
        return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
    if (QChar::isHighSurrogate(u) && p + 1 < size && QChar::isLowSurrogate(h[p + 1])) {
        const char32_t c = QChar::surrogateToUcs4(u, h[p + 1]);
        const char32_t f = QChar::toCaseFolded(c);
        return QChar::highSurrogate(f > 0xFFFF ? f : c);
    }
    if (QChar::isLowSurrogate(u) && p > 0 && QChar::isHighSurrogate(h[p - 1])) {
        const char32_t c = QChar::surrogateToUcs4(h[p - 1], u);
        const char32_t f = QChar::toCaseFolded(c);
        return QChar::lowSurrogate(f > 0xFFFF ? f : c);
    }
    const char32_t f = QChar::toCaseFolded(char32_t(u));
    return f <= 0xFFFF ? char16_t(f) : u;
}

// The units of a text that may fold to one folded unit, in any context: the unit
// itself and those that fold to it, as ClipSearch::searchable() folds them (worked out
// once from Qt's case folding). Most units have none besides themselves; a Latin,
// Greek or Cyrillic letter has its capital, a few have two or three more (k, K and the
// Kelvin sign; three sigmas).
struct FoldingUnits {
    static constexpr int most = 4;
    // The unused places repeat the first.
    std::array<char16_t, most> units{};
    int count = 1;
    // More than `most` units fold to it (none in Unicode 15 does).
    bool many = false;
};

class FoldingTable {
public:
    FoldingTable()
    {
        std::vector<std::pair<char16_t, char16_t>> pairs; // (folded, unit)
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            if (QChar::isSurrogate(u))
                continue;
            const char32_t f = QChar::toCaseFolded(u);
            if (f != u && f <= 0xFFFF)
                pairs.emplace_back(char16_t(f), char16_t(u));
        }
        for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
            const char32_t f = QChar::toCaseFolded(c);
            if (f == c || f <= 0xFFFF)
                continue;
            if (QChar::highSurrogate(f) != QChar::highSurrogate(c))
                pairs.emplace_back(QChar::highSurrogate(f), QChar::highSurrogate(c));
            if (QChar::lowSurrogate(f) != QChar::lowSurrogate(c))
                pairs.emplace_back(QChar::lowSurrogate(f), QChar::lowSurrogate(c));
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        m_sets.emplace_back(); // index 0: nothing folds to the unit but itself
        for (size_t i = 0; i < pairs.size();) {
            const char16_t folded = pairs[i].first;
            FoldingUnits set;
            set.units.fill(folded);
            for (; i < pairs.size() && pairs[i].first == folded; ++i) {
                if (set.count == FoldingUnits::most)
                    set.many = true;
                else
                    set.units[size_t(set.count++)] = pairs[i].second;
            }
            auto &page = m_pages[folded >> 8];
            if (!page)
                page = std::make_unique<std::array<quint16, 256>>();
            (*page)[folded & 0xFF] = quint16(m_sets.size());
            m_sets.push_back(set);
        }
    }

    FoldingUnits of(char16_t folded) const
    {
        const auto &page = m_pages[folded >> 8];
        const quint16 index = page ? (*page)[folded & 0xFF] : 0;
        if (index != 0)
            return m_sets[index];
        FoldingUnits alone;
        alone.units.fill(folded);
        return alone;
    }

private:
    // By the high byte of the folded unit; pages where no unit has others folding to it
    // are absent (a few dozen of the 256 are present).
    std::array<std::unique_ptr<std::array<quint16, 256>>, 256> m_pages;
    std::vector<FoldingUnits> m_sets;
};

const FoldingTable &foldingTable()
{
    static const FoldingTable table;
    return table;
}

// How a scan's vectors spot the units that may fold to one end of the needle: one
// comparison after setting a bit where one bit tells them apart (a letter and its
// capital), otherwise one comparison per unit.
struct End {
    FoldingUnits units;
    char16_t bit = 0;
    bool oneComparison = false;

    explicit End(char16_t folded)
        : units(foldingTable().of(folded))
    {
        const char16_t apart = units.units[0] ^ units.units[1];
        if (units.count == 1 || (units.count == 2 && (apart & (apart - 1)) == 0)) {
            oneComparison = true;
            bit = units.count == 1 ? 0 : apart;
        }
    }

    // Whether a unit of the text may fold to this end (one unit at a time, as the
    // vectors tell it for many).
    bool admits(char16_t u) const
    {
        if (oneComparison)
            return char16_t(u | bit) == char16_t(units.units[0] | bit);
        return units.many || u == units.units[0] || u == units.units[1] || u == units.units[2] || u == units.units[3];
    }
};

// Looks for the folded needle (of `m` units) at the positions [from, end) of a text
// `h` of `size` units, compared as folded: first by the units of the text that may
// fold to the needle's first and last units, at a vector of positions at once, then
// unit by unit folded. Returns whether it was found; `from` ends where the vector loop
// stopped.
struct Scan {
    const char16_t *h;
    qsizetype size;
    const char16_t *n;
    qsizetype m;
    End first;
    End last;

    bool at(qsizetype p) const
    {
        for (qsizetype i = 0; i < m; ++i) {
            // A unit equal to the needle's folds to it, since the needle is folded; only
            // halves of surrogate pairs fold with their partner.
            const char16_t u = h[p + i];
            if (u == n[i] && !QChar::isSurrogate(u))
                continue;
            if (foldedUnitAt(h, size, p + i) != n[i])
                return false;
        }
        return true;
    }

    // The candidates are a byte mask, two bits a position.
    bool check(unsigned candidates, qsizetype base) const
    {
        while (candidates) {
            const int byte = __builtin_ctz(candidates);
            if (at(base + byte / 2))
                return true;
            candidates &= ~(3u << byte);
        }
        return false;
    }

#ifdef __SSE2__
    // The units that may fold to one end of the needle, in every lane.
    template <bool OneComparison>
    struct Sse2End {
        __m128i units[OneComparison ? 2 : FoldingUnits::most];

        explicit Sse2End(const End &end)
        {
            if constexpr (OneComparison) {
                units[0] = _mm_set1_epi16(short(end.bit));
                units[1] = _mm_set1_epi16(short(end.units.units[0] | end.bit));
            } else {
                for (int i = 0; i < FoldingUnits::most; ++i)
                    units[i] = _mm_set1_epi16(short(end.units.units[size_t(i)]));
            }
        }

        __m128i hits(__m128i text) const
        {
            if constexpr (OneComparison)
                return _mm_cmpeq_epi16(_mm_or_si128(text, units[0]), units[1]);
            else
                return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(text, units[0]), _mm_cmpeq_epi16(text, units[1])),
                                    _mm_or_si128(_mm_cmpeq_epi16(text, units[2]), _mm_cmpeq_epi16(text, units[3])));
        }
    };

    template <bool OneComparison>
    bool sse2(qsizetype &from, qsizetype end) const
    {
        const Sse2End<OneComparison> atFirst(first);
        const Sse2End<OneComparison> atLast(last);
        // The inner loop calls nothing, so that its vectors stay in registers.
        for (;;) {
            unsigned candidates = 0;
            for (; from + 8 <= end; from += 8) {
                const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + from));
                const __m128i lasts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + from + m - 1));
                candidates = unsigned(_mm_movemask_epi8(_mm_and_si128(atFirst.hits(firsts), atLast.hits(lasts))));
                if (candidates != 0)
                    break;
            }
            if (candidates == 0)
                return false;
            if (check(candidates, from))
                return true;
            from += 8;
        }
    }
#endif

#if defined(__x86_64__) && defined(__GNUC__)
    template <bool OneComparison>
    struct Avx2End {
        __m256i units[OneComparison ? 2 : FoldingUnits::most];

        __attribute__((target("avx2"))) explicit Avx2End(const End &end)
        {
            if constexpr (OneComparison) {
                units[0] = _mm256_set1_epi16(short(end.bit));
                units[1] = _mm256_set1_epi16(short(end.units.units[0] | end.bit));
            } else {
                for (int i = 0; i < FoldingUnits::most; ++i)
                    units[i] = _mm256_set1_epi16(short(end.units.units[size_t(i)]));
            }
        }

        __attribute__((target("avx2"))) __m256i hits(__m256i text) const
        {
            if constexpr (OneComparison)
                return _mm256_cmpeq_epi16(_mm256_or_si256(text, units[0]), units[1]);
            else
                return _mm256_or_si256(
                    _mm256_or_si256(_mm256_cmpeq_epi16(text, units[0]), _mm256_cmpeq_epi16(text, units[1])),
                    _mm256_or_si256(_mm256_cmpeq_epi16(text, units[2]), _mm256_cmpeq_epi16(text, units[3])));
        }
    };

    template <bool OneComparison>
    __attribute__((target("avx2"))) bool avx2(qsizetype &from, qsizetype end) const
    {
        const Avx2End<OneComparison> atFirst(first);
        const Avx2End<OneComparison> atLast(last);
        for (;;) {
            unsigned candidates = 0;
            for (; from + 16 <= end; from += 16) {
                const __m256i firsts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + from));
                const __m256i lasts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + from + m - 1));
                candidates =
                    unsigned(_mm256_movemask_epi8(_mm256_and_si256(atFirst.hits(firsts), atLast.hits(lasts))));
                if (candidates != 0)
                    break;
            }
            if (candidates == 0)
                return false;
            if (check(candidates, from))
                return true;
            from += 16;
        }
    }
#endif

    // Runs the vector loop that fits the needle's ends.
    bool vectors(qsizetype &from, qsizetype end) const
    {
        // A unit more than four units fold to is looked for unit by unit.
        if (first.units.many || last.units.many)
            return false;
        const bool one = first.oneComparison && last.oneComparison;
#if defined(__x86_64__) && defined(__GNUC__)
        if (hasAvx2() && (one ? avx2<true>(from, end) : avx2<false>(from, end)))
            return true;
#endif
#ifdef __SSE2__
        if (one ? sse2<true>(from, end) : sse2<false>(from, end))
            return true;
#endif
        return false;
    }

#if defined(__x86_64__) && defined(__GNUC__)
    static bool hasAvx2()
    {
        static const bool has = __builtin_cpu_supports("avx2");
        return has;
    }
#endif
};

} // namespace

bool ClipSearch::containsFolded(QStringView haystack, QStringView needle)
{
    const qsizetype m = needle.size();
    if (m == 0)
        return true;
    if (m > haystack.size())
        return false;
    const char16_t *n = needle.utf16();
    const Scan scan{haystack.utf16(), haystack.size(), n, m, End(n[0]), End(n[m - 1])};
    const qsizetype end = haystack.size() - m + 1; // positions where the needle fits
    qsizetype i = 0;
    if (scan.vectors(i, end))
        return true;
    for (; i < end; ++i) {
        if (scan.first.admits(scan.h[i]) && scan.last.admits(scan.h[i + m - 1]) && scan.at(i))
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
