#pragma once

#include "clips/ClipItem.h"
#include "sync/Deletion.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// The tombstones of deleted clips in memory: one per clip id, with the deletion's date
// and, when known, the deleted content. A tombstone covers its id and its content: a
// clip of either is deleted when the tombstone is dated at or after the clip's own
// date (its last copy), so that a deletion also removes the same text copied on another
// computer under another id, while a copy made after the deletion stays.
//
// Uniting is a join: the later date wins for each id, a known content fills in an
// unknown one (of two, the smaller), so every computer ends with the same tombstones
// whatever the order they met in. Plain value; any thread.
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
    static Deletion clamped(Deletion deletion, const QDateTime &now, const Tombstones &held = {});
    // These tombstones with every one beyond the horizon clamped.
    Tombstones clamped(const QDateTime &now) const;

    // The latest deletion of this id or this content; invalid when there is none.
    QDateTime deletedAt(const QUuid &id, const QString &content) const;
    bool covers(const ClipItem &clip) const;
    // Whether a clip copied at `copiedAt` with this id or content is deleted.
    bool covers(const QUuid &id, const QString &content, const QDateTime &copiedAt) const;

    std::optional<Deletion> value(const QUuid &id) const;
    bool contains(const QUuid &id) const { return m_byID.contains(id); }
    qsizetype size() const { return m_byID.size(); }
    bool isEmpty() const { return m_byID.isEmpty(); }
    // As files hold them: sorted by id, so that the same tombstones write the same bytes.
    QList<Deletion> toDeletions() const;

    bool operator==(const Tombstones &other) const { return m_byID == other.m_byID; }

private:
    void index(const Deletion &deletion);

    QHash<QUuid, Deletion> m_byID;
    // The latest date per content; follows m_byID.
    QHash<QString, QDateTime> m_byContent;
};
