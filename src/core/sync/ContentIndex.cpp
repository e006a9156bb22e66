#include "sync/ContentIndex.h"

namespace {

size_t slot(ClipItem::Kind kind)
{
    switch (kind) {
    case ClipItem::Kind::text: return 0;
    case ClipItem::Kind::image: return 1;
    case ClipItem::Kind::files: return 2;
    }
    return 0;
}

std::optional<qsizetype> lookUp(const QHash<ClipFingerprint, qsizetype> &table, const ClipFingerprint &fingerprint)
{
    const auto found = table.constFind(fingerprint);
    return found == table.cend() ? std::nullopt : std::optional<qsizetype>(*found);
}

} // namespace

void ContentIndex::reserve(qsizetype count)
{
    // Almost all clips are text.
    m_byKind[slot(ClipItem::Kind::text)].reserve(count);
}

std::optional<qsizetype> ContentIndex::find(const ClipItem &clip) const
{
    return lookUp(m_byKind[slot(clip.kind)], clip.fingerprint);
}

std::optional<qsizetype> ContentIndex::find(const QString &contentKey) const
{
    const qsizetype bar = contentKey.lastIndexOf(QLatin1Char('|'));
    const std::optional<ClipItem::Kind> kind = bar < 0 ? std::nullopt : ClipItem::kindFromRawValue(contentKey.mid(bar + 1));
    if (!kind)
        return std::nullopt;
    return lookUp(m_byKind[slot(*kind)], ClipFingerprint(contentKey.left(bar)));
}

void ContentIndex::insert(const ClipItem &clip, qsizetype position)
{
    m_byKind[slot(clip.kind)].insert(clip.fingerprint, position);
}
