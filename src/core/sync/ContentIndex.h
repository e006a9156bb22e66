#pragma once

#include "clips/ClipItem.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Positions of clips by content (kind and fingerprint, the de-duplication key that
// SyncMerge::contentKey() spells as text), for the joins of a sync pass. It holds only
// the positions, in an open table of 8 bytes a slot, and reads each clip's content
// from where the caller keeps the clips (`clipAt`): a pass indexes tens of thousands of
// clips twice while it holds them, and a table of keys took about as much memory as
// their records. The clip at a recorded position must keep its content while the
// index is used (a joined copy of the same content may take its place).
class ContentIndex {
public:
    using ClipAt = std::function<const ClipItem &(qsizetype position)>;

    explicit ContentIndex(ClipAt clipAt);

    void reserve(qsizetype count);
    std::optional<qsizetype> find(const ClipItem &clip) const;
    // By the key text (none when it is not one).
    std::optional<qsizetype> find(const QString &contentKey) const;
    // Records the clip's content at `position`, in place of one recorded before.
    void insert(const ClipItem &clip, qsizetype position);
    // Lets go of the table.
    void release();

private:
    struct Slot {
        quint32 hash = 0;
        qint32 position = -1; // -1: empty
    };
    static quint32 hashOf(ClipItem::Kind kind, const ClipFingerprint &fingerprint);
    // The slot holding this content, or the empty slot where it would go.
    size_t slotOf(ClipItem::Kind kind, const ClipFingerprint &fingerprint, quint32 hash) const;
    void grow(size_t capacity);

    ClipAt m_clipAt;
    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};
