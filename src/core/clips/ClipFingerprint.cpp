/*
 * Turns a fingerprint's text into one of two held forms and back. The constructor picks the form
 * once: 64 lower-case hex digits become 32 bytes, other text stays a string. Reading, hashing and
 * comparing rely on that choice, since equal texts land in the same form and so compare and hash
 * alike.
 */
#include "clips/ClipFingerprint.h"

#include <QByteArray>
#include <QHashFunctions>

#include <algorithm>

ClipFingerprint::ClipFingerprint(const QString &text)
{
    // Upper-case digits too are kept as written: the text comes back exactly.
    const auto lowerHex = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); };
    Digest digest{};
    if (text.size() != qsizetype(2 * digest.size()) || !std::all_of(text.cbegin(), text.cend(), lowerHex)) {
        m_value = text;
        return;
    }
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    std::copy_n(bytes.cbegin(), digest.size(), digest.begin());
    m_value = digest;
}

QString ClipFingerprint::toString() const
{
    if (const QString *text = std::get_if<QString>(&m_value))
        return *text;
    const Digest &digest = std::get<Digest>(m_value);
    // The raw-data array borrows the digest without copying it; toHex() makes its own bytes before
    // that borrow ends.
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char *>(digest.data()), qsizetype(digest.size())).toHex());
}

bool ClipFingerprint::isEmpty() const
{
    const QString *text = std::get_if<QString>(&m_value);
    return text && text->isEmpty();
}

size_t qHash(const ClipFingerprint &fingerprint, size_t seed)
{
    if (const QString *text = std::get_if<QString>(&fingerprint.m_value))
        return qHash(*text, seed);
    const ClipFingerprint::Digest &digest = std::get<ClipFingerprint::Digest>(fingerprint.m_value);
    return qHashBits(digest.data(), digest.size(), seed);
}
