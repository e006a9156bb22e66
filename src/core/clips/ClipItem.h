#pragma once

#include "clips/CaptureType.h"
#include "clips/ClipFingerprint.h"
#include "support/ByteSink.h"
#include "support/Clock.h"
#include "support/JsonList.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

class PreparedClip;

// One entry of the clipboard history: what was copied (text, a PNG image or a list of
// file paths), where it came from, when, and how the user has marked it. A plain value:
// copied freely (the byte data is shared), compared field by field.
//
// The builders keep the content consistent with the kind (text only for text, image only
// for image, file paths only for files, HTML and RTF only with text); the record itself
// does not enforce it, and every derived value treats a missing optional as empty.
class ClipItem {
public:
    enum class Kind { text, image, files };

    QUuid id = QUuid::createUuid();
    QDateTime createdAt = Clock::now();
    Kind kind = Kind::text;
    std::optional<QString> text;
    std::optional<QByteArray> image; // PNG
    std::optional<QStringList> filePaths;
    std::optional<QByteArray> originalHTML;
    std::optional<QByteArray> originalRTF;
    QString source;
    bool pinned = false;
    std::optional<bool> favorite;
    std::optional<QUuid> groupID;
    ClipFingerprint fingerprint;
    // When the user last set or took away each mark, on whichever computer: of two
    // copies of a clip, the later decision about a mark wins (see ClipMarks). Absent on
    // clips whose mark was never changed since these dates were kept.
    std::optional<QDateTime> pinnedChangedAt;
    std::optional<QDateTime> favoriteChangedAt;
    // When the user last moved the clip into or out of a group (see ClipMarks).
    std::optional<QDateTime> groupChangedAt;
    // Fields written by a newer version that this one does not know: kept as they were
    // and written back, so that rewriting a file loses nothing of them.
    QJsonObject unknownFields;

    static QString kindRawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);

    // The one-line label shown in lists and menus.
    QString title() const;
    // Whether the title stops short of its line (a text's first line longer than a title
    // holds), so that where it is shown whole a reader is told that more follows.
    bool isTitleCut() const;
    CaptureType captureType() const;
    bool isMarkdown() const;
    // The size counted against the history limits: text (UTF-8), image, HTML and RTF;
    // file paths and the files they name are not counted.
    qint64 bytes() const;

    // What is derived from the content once (see PreparedClip): the fields the shared
    // search scans, the capture type and the Markdown test. Made by prepare() and shared
    // by the clip's copies; null when it was never made, or when the kind, text,
    // source or file paths changed since (the derived values are then worked out anew
    // at every call).
    const PreparedClip *prepared() const;
    // Makes the prepared form for the current content (a no-op while it still fits).
    // The clip store calls it once for every clip it takes in, so that a search is a
    // scan and lists redraw without reclassifying.
    void prepare();
    // Takes a form made from a copy of this clip (on another thread) when it still fits
    // the clip; a form that no longer does is dropped.
    void takePrepared(std::shared_ptr<const PreparedClip> form);

    // All fields equal; texts by Unicode canonical equivalence.
    bool operator==(const ClipItem &other) const;

    // SHA-256 of the bytes as 64 lower-case hexadecimal digits: the fingerprint that
    // every clip builder sets, and that de-duplication compares.
    static QString digest(const QByteArray &bytes);

    // The stored form: upper-case UUIDs, seconds since 2001-01-01, Base64 data, absent
    // optionals left out.
    QJsonObject toJson() const;
    // Fails as a whole (with a reason in `error`, for the log) when a required key is
    // missing, the id is no UUID or the kind is unknown. Any other value of the wrong type
    // or invalid costs only its field, which reads as its default (a date as now, the
    // fingerprint made again from the content); `error` then names those fields.
    static std::optional<ClipItem> fromJson(const QJsonObject &object, QString *error = nullptr);

    // A JSON array of clips, compact, in list order.
    static QByteArray encodeList(const QList<ClipItem> &items);
    // The same bytes handed to `sink` in pieces of about a mebibyte; false when the
    // sink stopped it.
    // `kept` are elements written as they were read (records this version could not
    // read), after the clips.
    static bool writeList(const QList<ClipItem> &items, const ByteSink &sink, const QList<QByteArray> &kept = {});

    // Decodes element by element: one bad clip costs only itself, never the others.
    static JsonListDecoding<ClipItem> decodeList(const QByteArray &json);

private:
    friend class PreparedClip;
    static qint64 utf8Length(const QString &text);
    CaptureType computeCaptureType() const;
    bool computeIsMarkdown() const;

    std::shared_ptr<const PreparedClip> m_prepared;
};

// Its members hold no pointers into themselves, so lists may move clips with memcpy.
Q_DECLARE_TYPEINFO(ClipItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ClipItem)
