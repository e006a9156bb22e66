#pragma once

#include "clips/ClipItem.h"
#include "clips/HistoryLimits.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

// One computer's statement in the shared file of what it keeps of the shared history:
// its limits (count, retention, the groups that exist there), and when it last wrote the
// file. Its history keeps exactly what these limits keep of the merged list (nothing
// else weighs in: see HistoryLimits), so that the collection and every computer's own
// trim agree; were they to disagree, one pass would take a clip out and the next put it
// back, for ever. The shared file keeps only the clips
// some computer keeps (collect()); without it, the file would hold every clip any
// computer ever copied.
//
// In the file: the key "computers", an array of {"id": upper-case UUID, "limit": a
// count or null, "retentionDays": 0 for ever, "groups": [UUIDs], "at": seconds since
// 2001-01-01}, sorted by id. Other keys a newer version writes on a
// statement are kept. Plain value; any thread.
class SyncComputer {
public:
    static inline const QString fileKey = QStringLiteral("computers");
    // A computer that has not written the file for this long no longer counts (the
    // tombstones' lifetime: it would bring back deleted clips anyway).
    static constexpr qint64 lifetimeSeconds = 2'592'000;

    QUuid id;
    HistoryLimits limits;
    QDateTime at;
    QJsonObject unknownFields;

    bool operator==(const SyncComputer &other) const = default;

    QJsonObject toJson() const;
    static std::optional<SyncComputer> fromJson(const QJsonObject &object);

    struct Statements {
        QList<SyncComputer> computers;
        // Entries this version cannot read: kept as they are, and with them no clip is
        // collected (a computer it cannot understand may keep anything).
        QJsonArray unreadable;
    };
    // The statements a shared file holds among its other keys.
    static Statements read(const QJsonObject &fileFields);
    static void write(QJsonObject &fileFields, const Statements &statements);

    // Takes this computer's own statement (`own`, dated `now`) into `statements` and
    // drops the statements of computers gone for a lifetime. The date of the own
    // statement is kept while its limits are as stated, so that an idle computer's
    // statement stays as written. True when the statements
    // changed.
    static bool state(Statements &statements, SyncComputer own, const QDateTime &now);

    // Drops from `merged` (newest first) the clips no stated computer keeps, each
    // computer's limits applied to the whole list as its own pass applies them (the
    // retention with a day to spare, for clocks that differ). Nothing is dropped
    // without statements or with one that cannot be read. Gives how many went.
    static qsizetype collect(QList<ClipItem> &merged, const Statements &statements, const QDateTime &now);
};
