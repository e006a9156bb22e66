#pragma once

#include "clips/ClipItem.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>

// Positions of clips by content (kind and fingerprint, the de-duplication key that
// SyncMerge::contentKey() spells as text), for the joins of a sync pass. Keyed by the
// clips' own fingerprints: a table of tens of thousands of clips makes no key text of
// its own.
class ContentIndex {
public:
    void reserve(qsizetype count);
    std::optional<qsizetype> find(const ClipItem &clip) const;
    // By the key text (none when it is not one).
    std::optional<qsizetype> find(const QString &contentKey) const;
    // Records the clip's content at `position`.
    void insert(const ClipItem &clip, qsizetype position);

private:
    std::array<QHash<ClipFingerprint, qsizetype>, 3> m_byKind;
};
