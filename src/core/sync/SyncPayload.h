#pragma once

#include "clips/ClipItem.h"
#include "support/ByteSink.h"
#include "sync/Deletion.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The content of the shared sync file: one JSON object, written compactly with its
// keys in this order:
//   "version": 1, "items": the merged history newest first (each clip as in the
//   history file), "deletions": the live tombstones, "savedAt": seconds since
//   2001-01-01.
// The file comes from other computers, so reading it trusts nothing: every key must
// be there with its type, every clip must be one the history file could hold and
// every tombstone must name a UUID and a plausible date. A record that breaks these is
// kept unread and written back as it was (a newer version's kind of clip, a damaged
// field); a file whose structure breaks them does not decode at all (nothing of it is
// used, and it must not be replaced); one written by a newer version says so instead.
// Pure; safe on any thread.
class SyncPayload {
public:
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    QList<ClipItem> items;
    QList<Deletion> deletions;
    QDateTime savedAt;
    // Keys written by a newer version that this one does not know, kept as they were
    // and written back after the four.
    QJsonObject unknownFields;
    // Clips and tombstones this version cannot read (a kind of a newer version, a field
    // it cannot take), kept as JSON as they were and written back after the others: one
    // such record costs only itself, and a newer version loses nothing by our writes.
    QList<QByteArray> unreadableItems;
    QList<QByteArray> unreadableDeletions;

    QByteArray encode() const;
    // The same bytes handed to `sink` in pieces, for a file written as it is made;
    // false when the sink stopped it.
    bool write(const ByteSink &sink) const;

    enum class Problem { none, damaged, newerFormat };
    struct Decoding;
    // Reads in place (the bytes are moved in and consumed).
    static Decoding decode(QByteArray json);
};

struct SyncPayload::Decoding {
    std::optional<SyncPayload> payload;
    Problem problem = Problem::none;
    // What was wrong, for the log; names keys and positions, never content. Also why
    // records were kept unread.
    QString detail;
};
