#include "documents/XmlEscape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Whether a character goes through unchanged without a closer look.
bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0xD800 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
}

// How many characters from `data` go through unchanged, checked eight at a time where
// the processor can (the renderers escape whole documents, nearly all of it plain).
qsizetype plainLength(const char16_t *data, qsizetype n)
{
    qsizetype i = 0;
#if defined(__SSE2__)
    // SSE2 compares signed 16-bit values: flipping the top bit orders them as unsigned.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i belowSpace = _mm_set1_epi16(short(0x20 ^ 0x8000));
    const __m128i lastPlain = _mm_set1_epi16(short(0xD7FF ^ 0x8000));
    const __m128i amp = _mm_set1_epi16('&');
    const __m128i lt = _mm_set1_epi16('<');
    const __m128i gt = _mm_set1_epi16('>');
    const __m128i quot = _mm_set1_epi16('"');
    const __m128i apos = _mm_set1_epi16('\'');
    for (; i + 8 <= n; i += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const __m128i ordered = _mm_xor_si128(c, flip);
        __m128i bad = _mm_or_si128(_mm_cmplt_epi16(ordered, belowSpace), _mm_cmpgt_epi16(ordered, lastPlain));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(c, amp), _mm_cmpeq_epi16(c, lt)));
        bad = _mm_or_si128(bad, _mm_or_si128(_mm_cmpeq_epi16(c, gt), _mm_or_si128(_mm_cmpeq_epi16(c, quot),
                                                                                   _mm_cmpeq_epi16(c, apos))));
        if (const int mask = _mm_movemask_epi8(bad))
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (i < n && isPlain(data[i]))
        ++i;
    return i;
}

} // namespace

QString xmlEscape(QStringView text)
{
    QString out;
    appendXmlEscaped(out, text);
    return out;
}

void appendXmlEscaped(QString &out, QStringView text, QLatin1String lineBreak)
{
    out.reserve(out.size() + text.size() + text.size() / 8);
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype plainFrom = 0; // start of the pending stretch that needs no change
    auto flush = [&](qsizetype upTo) {
        if (upTo > plainFrom)
            out.append(reinterpret_cast<const QChar *>(data) + plainFrom, upTo - plainFrom);
    };
    for (qsizetype i = 0; i < n; ++i) {
        i += plainLength(data + i, n - i);
        if (i >= n)
            break;
        const char16_t c = data[i];
        QLatin1String entity;
        bool drop = false;
        switch (c) {
        case '&': entity = QLatin1String("&amp;"); break;
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        case '\'': entity = QLatin1String("&apos;"); break;
        case '\n':
            if (lineBreak.isEmpty())
                continue;
            entity = lineBreak;
            break;
        case '\t': case '\r': continue;
        default:
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
                drop = true;
            } else if (QChar::isHighSurrogate(c)) {
                if (i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
                    ++i; // a valid pair stays as it is
                    continue;
                }
                drop = true;
            } else if (QChar::isLowSurrogate(c)) {
                drop = true; // a low surrogate without its high half
            } else {
                continue;
            }
        }
        flush(i);
        if (!drop)
            out.append(entity);
        plainFrom = i + 1;
    }
    flush(n);
}
