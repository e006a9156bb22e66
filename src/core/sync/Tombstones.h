#pragma once

#include "clips/ClipItem.h"
#include "sync/Deletion.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// The tombstones of deleted clips in memory: one per clip id, with the deletion's date
// and, when known, the deleted content. A tombstone covers its id and its content: a
// clip of either is deleted when the tombstone is dated at or after the clip's own
// date (its last copy), so that a deletion also removes the same text copied on another
// computer under another id, while a copy made after the deletion stays.
//
// Uniting is a join: the later date wins for each id, a known content fills in an
// unknown one (of two, the smaller), so every computer ends with the same tombstones
// whatever the order they met in.
//
// Plain value; any thread. Copies are cheap and made often (the file thread saving them,
// a sync pass merging them), so the bulk of the marks sits in a base shared by the
// copies and changed in place only while no other copy holds it; a mark added while it
// is shared goes into a small layer of recent marks, looked up first, which is folded
// into the base once the base is this copy's alone again. So a deletion never copies a
// hundred thousand marks on the main thread because the saver still holds them.
class Tombstones {
public:
    // A tombstone lives 30 days: while its date is strictly later than 30 days before now.
    static constexpr qint64 lifetimeSeconds = 2'592'000;

    Tombstones() = default;
    static Tombstones fromDeletions(const QList<Deletion> &deletions);

    // Records one deletion: the later date for the id wins.
    void add(const Deletion &deletion);
    void unite(const Tombstones &other);
    // Gives an entry known only by id its content (a copy of that clip has been seen).
    void learnContent(const QUuid &id, const QString &content);

    // And at most this many are kept, the latest: a history holds a few hundred clips,
    // while a million tombstones make every pass and every deletion seconds long.
    static constexpr qsizetype maximumCount = 100'000;

    static bool isLive(const QDateTime &at, const QDateTime &now);
    // The tombstones that live at `now`, the latest maximumCount of them (of equal
    // dates the smaller ids), so that every computer keeps the same ones.
    Tombstones live(const QDateTime &now) const;

    // A deletion dated beyond this computer's horizon (ClipMarks::horizon) is no clock's:
    // it is dated when it reached this computer instead, so that it never removes a copy
    // made here after it arrived. `held` are the tombstones that had arrived before: a
    // deletion clamped then keeps that date, so the computers agree on one.
    static Deletion clamped(Deletion deletion, const QDateTime &now, const Tombstones &held);
    static Deletion clamped(Deletion deletion, const QDateTime &now) { return clamped(std::move(deletion), now, {}); }
    // These tombstones with every one beyond the horizon clamped.
    Tombstones clamped(const QDateTime &now) const;

    // The latest deletion of this id or this content; invalid when there is none.
    QDateTime deletedAt(const QUuid &id, const QString &content) const;
    bool covers(const ClipItem &clip) const;
    // Whether a clip copied at `copiedAt` with this id or content is deleted.
    bool covers(const QUuid &id, const QString &content, const QDateTime &copiedAt) const;

    std::optional<Deletion> value(const QUuid &id) const;
    bool contains(const QUuid &id) const { return find(id) != nullptr; }
    qsizetype size() const { return (m_base ? m_base->byID.size() : 0) + m_recentOnly; }
    bool isEmpty() const { return size() == 0; }
    // As files hold them: sorted by id, so that the same tombstones write the same bytes.
    QList<Deletion> toDeletions() const;

    // How many marks wait in the recent layer (added while the base was shared).
    qsizetype recentCount() const { return m_recent.byID.size(); }

    bool operator==(const Tombstones &other) const;

private:
    struct Layer {
        QHash<QUuid, Deletion> byID;
        // The latest date per content; follows byID.
        QHash<QString, QDateTime> byContent;

        void index(const Deletion &deletion);
        // Takes `deletion` in (joined with the entry of its id, or as it is).
        void put(const Deletion &deletion);
        // Takes a layer's entries over this one's: a recent entry already holds its
        // base entry joined in.
        void fold(const Layer &recent);
    };

    const Deletion *find(const QUuid &id) const;
    // Calls `visit` with every mark once (a recent one instead of its base entry) until it
    // returns false; whether it never did.
    template <typename Visit>
    bool every(Visit visit) const;
    // The base, to change in place: made when there is none, with the recent layer folded
    // in; none while another copy shares it.
    Layer *ownBase();
    // Copies the shared base with the recent layer folded in: the layer grew too large to
    // stay beside it.
    void detach();

    std::shared_ptr<Layer> m_base;
    Layer m_recent;
    // The ids of m_recent that the base lacks.
    qsizetype m_recentOnly = 0;
};
