#include "office/XmlBuffer.h"

#include "support/MemoryAdvice.h"
#include "documents/XmlEscape.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <new>

void XmlBuffer::Free::operator()(char *p) const
{
    std::free(p);
}

void XmlBuffer::grow(size_t needed)
{
    const size_t capacity = std::max({needed, m_capacity * 2, size_t(4096)});
    void *memory = std::malloc(capacity);
    if (!memory)
        throw std::bad_alloc();
    MemoryAdvice::preferHugePages(memory, capacity);
    std::unique_ptr<char[], Free> data(static_cast<char *>(memory));
    if (m_size > 0)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

XmlBuffer &XmlBuffer::appendNumber(qint64 value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return appendBytes(digits, size_t(result.ptr - digits));
}

XmlBuffer &XmlBuffer::appendEscaped(QStringView text)
{
    // Most texts hold nothing xmlEscape would change; those skip the copy. Anything
    // outside this plain range goes through xmlEscape itself.
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0xD800 || u == '&' || u == '<' || u == '>' || u == '"' || u == '\'') {
            plain = false;
            break;
        }
    }
    if (plain)
        return appendUtf8(text);
    m_escaped.resize(0); // keeps the allocation, unlike clear()
    appendXmlEscaped(m_escaped, text);
    return appendUtf8(m_escaped);
}

XmlBuffer &XmlBuffer::appendUtf8(QStringView text)
{
    // Encoded here rather than through QStringEncoder: most cells and runs are a few
    // characters, for which a converter call costs more than the conversion.
    reserve(m_size + size_t(text.size()) * 3);
    char *out = m_data.get() + m_size;
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char32_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(char16_t(c), *p++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate (only markup callers can pass one; xmlEscape drops
            // them) becomes U+FFFD, as every UTF-8 encoder does.
            const char32_t u = QChar::isSurrogate(c) ? 0xFFFD : c;
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    m_size = size_t(out - m_data.get());
    return *this;
}
