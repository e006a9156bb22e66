/*
 * Answers reads from one stored content; setContent() and a write() that is not refused both
 * replace it, raise the change count and forget the unreadable marks. types(), data() and
 * fileURLs() pass through countRead() before they look at the content, so a hook set for the next
 * read can replace it first. string() is counted through data(), while offers() is not counted.
 */
#include "platform/fake/FakePasteboard.h"

void FakePasteboard::setContent(const PasteboardContent &content)
{
    m_content = content;
    m_unreadable.clear();
    ++m_count;
}

bool FakePasteboard::write(const PasteboardContent &content)
{
    if (m_refusesWrites)
        return false;
    m_content = content;
    m_unreadable.clear();
    m_writes.append(content);
    ++m_count;
    return true;
}

void FakePasteboard::countRead()
{
    ++m_reads;
    // The exchange empties the hook before running it, so a read made inside the hook does not run
    // it again.
    if (m_beforeNextRead)
        std::exchange(m_beforeNextRead, nullptr)();
}

// The names under which an X11 owner would offer the same content.
QStringList FakePasteboard::types()
{
    countRead();
    QStringList names;
    if (offers(Type::plainText))
        names << QStringLiteral("UTF8_STRING") << QStringLiteral("text/plain;charset=utf-8");
    if (offers(Type::html))
        names << QStringLiteral("text/html");
    if (offers(Type::rtf))
        names << QStringLiteral("text/rtf");
    if (offers(Type::png))
        names << QStringLiteral("image/png");
    if (offers(Type::tiff))
        names << QStringLiteral("image/tiff");
    if (m_content.fileURLs)
        names << QStringLiteral("text/uri-list");
    if (offers(Type::url))
        names << QStringLiteral("text/x-moz-url");
    names << m_content.otherTypes.keys();
    if (m_content.hiddenFromOtherManagers)
        names << kdePasswordManagerHint;
    return names;
}

bool FakePasteboard::offers(Type type)
{
    // A type marked unreadable is announced even when the content holds no such value; data() then
    // reports it as unreadable.
    if (m_unreadable.contains(type))
        return true;
    switch (type) {
    case Type::plainText:
        return m_content.text.has_value();
    case Type::html:
        return m_content.html.has_value();
    case Type::rtf:
        return m_content.rtf.has_value();
    case Type::url:
        return m_content.url.has_value();
    case Type::png:
        return m_content.png.has_value();
    case Type::tiff:
        return m_content.tiff.has_value();
    }
    return false;
}

std::optional<QByteArray> FakePasteboard::data(Type type, qint64 maxBytes, ReadFailure *failure)
{
    countRead();
    ReadFailure ignored;
    ReadFailure &why = failure ? *failure : ignored;
    // Set before the lookup, so an absent value returns with this reason. It stays set on success
    // too, so it has a meaning only when nothing is returned.
    why = ReadFailure::notOffered;
    if (m_unreadable.contains(type)) {
        why = ReadFailure::unreadable;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    switch (type) {
    case Type::plainText:
        if (m_content.text)
            bytes = m_content.text->toUtf8();
        break;
    case Type::html:
        bytes = m_content.html;
        break;
    case Type::rtf:
        bytes = m_content.rtf;
        break;
    case Type::url:
        if (m_content.url)
            bytes = m_content.url->toUtf8();
        break;
    case Type::png:
        bytes = m_content.png;
        break;
    case Type::tiff:
        bytes = m_content.tiff;
        break;
    }
    // The limit is on encoded bytes, not characters: "é" counts as 2 in UTF-8. A larger maxBytes
    // is cut to maximumReadBytes, and a value exactly at the limit passes.
    if (bytes && bytes->size() > std::min(maxBytes, maximumReadBytes)) {
        why = ReadFailure::tooLarge;
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> FakePasteboard::string(Type type, qint64 maxBytes, ReadFailure *failure)
{
    if (const std::optional<QByteArray> bytes = data(type, maxBytes, failure))
        return QString::fromUtf8(*bytes);
    return std::nullopt;
}

QList<QUrl> FakePasteboard::fileURLs()
{
    countRead();
    QList<QUrl> files;
    for (const QUrl &url : m_content.fileURLs.value_or(QList<QUrl>())) {
        // Other URLs are dropped, so the result can be empty although types() announced
        // text/uri-list.
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}
