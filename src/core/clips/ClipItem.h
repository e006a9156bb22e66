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
#include <QSharedData>
#include <QSharedDataPointer>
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
    std::optional<QString> text;
    std::optional<QByteArray> originalHTML;
    QString source;
    ClipFingerprint fingerprint;
    Kind kind = Kind::text;
    bool pinned = false;

    // What most clips never have (a picture, file paths, RTF, a favourite or group mark,
    // the dates of the user's decisions, fields of a newer version) is held in one block
    // apart, shared by the clip's copies and copied only when a copy changes it: a history
    // holds tens of thousands of clips, and a pass of sync holds both computers' at once,
    // so each field held in every record counted even where it was empty. HTML comes with
    // most text copied from a browser and stays in the record.
    const std::optional<QByteArray> &image() const { return rare().image; } // PNG
    void setImage(std::optional<QByteArray> image) { setRare(&Rare::image, std::move(image)); }
    const std::optional<QStringList> &filePaths() const { return rare().filePaths; }
    void setFilePaths(std::optional<QStringList> paths) { setRare(&Rare::filePaths, std::move(paths)); }
    const std::optional<QByteArray> &originalRTF() const { return rare().originalRTF; }
    void setOriginalRTF(std::optional<QByteArray> rtf) { setRare(&Rare::originalRTF, std::move(rtf)); }
    const std::optional<bool> &favorite() const { return rare().favorite; }
    void setFavorite(std::optional<bool> favorite) { setRare(&Rare::favorite, favorite); }
    const std::optional<QUuid> &groupID() const { return rare().groupID; }
    void setGroupID(std::optional<QUuid> group) { setRare(&Rare::groupID, group); }
    // When the user last set or took away each mark, on whichever computer: of two
    // copies of a clip, the later decision about a mark wins (see ClipMarks). Absent on
    // clips whose mark was never changed since these dates were kept.
    const std::optional<QDateTime> &pinnedChangedAt() const { return rare().pinnedChangedAt; }
    void setPinnedChangedAt(std::optional<QDateTime> at) { setRare(&Rare::pinnedChangedAt, std::move(at)); }
    const std::optional<QDateTime> &favoriteChangedAt() const { return rare().favoriteChangedAt; }
    void setFavoriteChangedAt(std::optional<QDateTime> at) { setRare(&Rare::favoriteChangedAt, std::move(at)); }
    // When the user last moved the clip into or out of a group (see ClipMarks).
    const std::optional<QDateTime> &groupChangedAt() const { return rare().groupChangedAt; }
    void setGroupChangedAt(std::optional<QDateTime> at) { setRare(&Rare::groupChangedAt, std::move(at)); }
    // Fields written by a newer version that this one does not know: kept as they were
    // and written back, so that rewriting a file loses nothing of them.
    const QJsonObject &unknownFields() const { return rare().unknownFields; }
    void setUnknownFields(QJsonObject fields) { setRare(&Rare::unknownFields, std::move(fields)); }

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

    struct Rare : QSharedData {
        std::optional<QByteArray> image;
        std::optional<QStringList> filePaths;
        std::optional<QByteArray> originalRTF;
        std::optional<bool> favorite;
        std::optional<QUuid> groupID;
        std::optional<QDateTime> pinnedChangedAt;
        std::optional<QDateTime> favoriteChangedAt;
        std::optional<QDateTime> groupChangedAt;
        QJsonObject unknownFields;
    };
    const Rare &rare() const { return m_rare ? *m_rare : none(); }
    static const Rare &none();
    static bool isAbsent(const QJsonObject &value) { return value.isEmpty(); }
    template <typename T>
    static bool isAbsent(const std::optional<T> &value)
    {
        return !value;
    }
    // Makes the block only for a value that is there, and leaves a block shared with
    // copies alone when the value is what it holds.
    template <typename T>
    void setRare(T Rare::*field, T value)
    {
        if (rare().*field == value || (!m_rare && isAbsent(value)))
            return;
        if (!m_rare)
            m_rare = new Rare;
        m_rare.data()->*field = std::move(value); // copies a block that copies share
    }

    static qint64 utf8Length(const QString &text);
    CaptureType computeCaptureType() const;
    bool computeIsMarkdown() const;

    QSharedDataPointer<Rare> m_rare;
    std::shared_ptr<const PreparedClip> m_prepared;
};

// Its members hold no pointers into themselves, so lists may move clips with memcpy.
Q_DECLARE_TYPEINFO(ClipItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(ClipItem)
