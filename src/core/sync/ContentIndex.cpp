/*
 * Maps a clip's content to a position through a hash table with linear probing, whose slots keep a
 * hash and a position but no key. insert() makes room first; then it and both find() calls go
 * through slotOf(), which reads a clip back through `m_clipAt` only when the full hash matches.
 * Single entries are never removed, so a search may end at the first empty slot.
 */
#include "sync/ContentIndex.h"

#include <QHash>

#include <bit>
#include <limits>

ContentIndex::ContentIndex(ClipAt clipAt)
    : m_clipAt(std::move(clipAt))
{
}

quint32 ContentIndex::hashOf(ClipItem::Kind kind, const ClipFingerprint &fingerprint)
{
    // The kind goes into the seed, so equal fingerprints of different kinds normally start at
    // different slots.
    const size_t hash = qHash(fingerprint, size_t(kind) * 0x9E3779B97F4A7C15ULL + 1);
    return quint32(hash ^ (quint64(hash) >> 32));
}

size_t ContentIndex::slotOf(ClipItem::Kind kind, const ClipFingerprint &fingerprint, quint32 hash) const
{
    // Needs a table that is not empty, which the callers see to. The size is a power of two, so
    // the mask does the work of a modulo, and the walk ends because grow() leaves empty slots.
    const size_t mask = m_slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.position < 0)
            return at;
        if (slot.hash != hash)
            continue;
        const ClipItem &held = m_clipAt(slot.position);
        if (held.kind == kind && held.fingerprint == fingerprint)
            return at;
    }
}

// 11 entries ask for 11 + 3 + 1 = 15 and get 16 slots; 12 ask for 12 + 4 + 1 = 17 and get 32. The
// table never shrinks here.
void ContentIndex::grow(size_t capacity)
{
    // A power of two, at most three quarters full.
    size_t wanted = std::bit_ceil(std::max<size_t>(16, capacity + capacity / 3 + 1));
    if (wanted <= m_slots.size())
        return;
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(wanted));
    const size_t mask = wanted - 1;
    for (const Slot &slot : old) {
        if (slot.position < 0)
            continue;
        // The entries differ from each other already, so the stored hash is enough to place them
        // and no clip is read.
        size_t at = slot.hash & mask;
        while (m_slots[at].position >= 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

void ContentIndex::reserve(qsizetype count)
{
    grow(size_t(std::max<qsizetype>(count, 0)));
}

std::optional<qsizetype> ContentIndex::find(const ClipItem &clip) const
{
    // Without entries there may be no table at all, and slotOf() cannot search that.
    if (m_count == 0)
        return std::nullopt;
    const Slot &slot = m_slots[slotOf(clip.kind, clip.fingerprint, hashOf(clip.kind, clip.fingerprint))];
    return slot.position < 0 ? std::nullopt : std::optional<qsizetype>(slot.position);
}

std::optional<qsizetype> ContentIndex::find(const QString &contentKey) const
{
    // Splits at the last bar, so the kind is what follows it; a text without a bar or with an
    // unknown kind finds nothing.
    const qsizetype bar = contentKey.lastIndexOf(QLatin1Char('|'));
    const std::optional<ClipItem::Kind> kind = bar < 0 ? std::nullopt : ClipItem::kindFromRawValue(contentKey.mid(bar + 1));
    if (!kind || m_count == 0)
        return std::nullopt;
    const ClipFingerprint fingerprint(contentKey.left(bar));
    const Slot &slot = m_slots[slotOf(*kind, fingerprint, hashOf(*kind, fingerprint))];
    return slot.position < 0 ? std::nullopt : std::optional<qsizetype>(slot.position);
}

void ContentIndex::insert(const ClipItem &clip, qsizetype position)
{
    Q_ASSERT(position >= 0 && position <= std::numeric_limits<qint32>::max());
    // Must come before the slot is looked up, because growing replaces the table that the
    // reference below points into.
    grow(size_t(m_count + 1));
    const quint32 hash = hashOf(clip.kind, clip.fingerprint);
    Slot &slot = m_slots[slotOf(clip.kind, clip.fingerprint, hash)];
    // Content recorded before keeps its slot and only gets the new position, so the count stays.
    if (slot.position < 0)
        ++m_count;
    slot = Slot{hash, qint32(position)};
}

void ContentIndex::release()
{
    m_slots = {};
    m_count = 0;
}
