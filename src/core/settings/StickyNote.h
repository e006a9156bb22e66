#pragma once

#include "support/Clock.h"
#include "support/JsonList.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class UserDefaults;

// One sticky note as it is stored: its text, where it came from, and the look of its
// panel. The open notes are kept as one JSON array under "stickyNotes" in the
// preferences (as data), oldest first. Every field but `id`, `text`, `createdAt` and
// `source` is optional and left out when absent; the note's model fills in defaults.
struct StickyNote {
    static inline const QString defaultsKey = QStringLiteral("stickyNotes");

    QUuid id = QUuid::createUuid();
    QString text;
    QDateTime createdAt = Clock::now();
    // The application the text was copied from; may be empty.
    QString source;
    // The panel's frame on the screen: "x,y,width,height" in the desktop's coordinates
    // (origin at the top-left of the virtual screen, y downwards).
    std::optional<QString> frame;
    std::optional<qint64> colorIndex;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    // Above ordinary windows.
    std::optional<bool> floating;
    // Drawn partly transparent.
    std::optional<bool> translucent;

    bool operator==(const StickyNote &other) const = default;

    // Always id (upper-case UUID text), text, createdAt (seconds since 2001-01-01) and
    // source, then the optional fields that have a value, under the field names.
    QJsonObject toJson() const;
    // Every key may be missing or null: a missing id is a new random one, a missing
    // createdAt is now, missing texts are empty. A value of the wrong type (or an id that
    // is no UUID) reads as if it were missing, noted in `error` beside the note.
    static std::optional<StickyNote> fromJson(const QJsonObject &object, QString *error = nullptr);

    // The stored value: the notes sorted by createdAt, oldest first (equal times keep
    // their order), as a compact JSON array.
    static QByteArray encodeList(QList<StickyNote> notes);
    // Element by element: a note that cannot be read costs only itself.
    static JsonListDecoding<StickyNote> decodeList(const QByteArray &json);

    // The notes stored in `defaults`, in stored order. Stored notes that cannot all be
    // read back (a damaged element, a value that is not data, a repeated id, whose
    // later copies are not opened) are marked to be copied aside before the list is
    // next written, so nothing stored is lost.
    static QList<StickyNote> loadStored(UserDefaults &defaults);
    static void store(UserDefaults &defaults, const QList<StickyNote> &notes);
};
