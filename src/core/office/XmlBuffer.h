#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstring>
#include <memory>
#include <string_view>

// A growing UTF-8 buffer for the large XML parts of office packages (a worksheet of
// 200,000 cells, the body of a long Word document): markup goes in as it stands,
// user text through xmlEscape and encoded on the way in, with no intermediate
// UTF-16 document and no copy at the end. Appends are inline: a part is built from
// millions of short pieces.
class XmlBuffer {
public:
    XmlBuffer &append(const char *ascii) { return appendBytes(ascii, std::strlen(ascii)); }
    XmlBuffer &append(std::string_view ascii) { return appendBytes(ascii.data(), ascii.size()); }
    XmlBuffer &append(const QByteArray &bytes) { return appendBytes(bytes.constData(), size_t(bytes.size())); }
    XmlBuffer &appendNumber(qint64 value);
    // Escaped as xmlEscape does, then encoded as UTF-8.
    XmlBuffer &appendEscaped(QStringView text);
    // Text that is already markup (built as a QString), encoded as UTF-8.
    XmlBuffer &appendUtf8(QStringView text);

    void reserve(size_t bytes)
    {
        if (bytes > m_capacity)
            grow(bytes);
    }
    size_t size() const { return m_size; }
    // The bytes without a copy; valid while the buffer lives and is not changed.
    QByteArray view() const { return QByteArray::fromRawData(m_data.get(), qsizetype(m_size)); }

private:
    XmlBuffer &appendBytes(const char *bytes, size_t count)
    {
        if (m_size + count > m_capacity)
            grow(m_size + count);
        std::memcpy(m_data.get() + m_size, bytes, count);
        m_size += count;
        return *this;
    }
    void grow(size_t needed);

    struct Free {
        void operator()(char *p) const;
    };
    std::unique_ptr<char[], Free> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
    QString m_escaped; // scratch of appendEscaped, kept to reuse its allocation
};
