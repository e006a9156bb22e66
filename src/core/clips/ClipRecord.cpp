/*
 * Turns the stored JSON fields of a clip into a ClipItem in two stages. fromJson() only sorts
 * values by key and type and judges nothing, while toClip() passes each field through a Checks
 * object that applies the rules. A broken rule either ends in no clip at all or costs one field,
 * which is noted and replaced by a default. After the first failure the remaining checks return
 * nothing, so toClip() runs on to its end and discards the half-filled clip there.
 */
#include "clips/ClipRecord.h"

#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// Indexed by the number of the Key, so the order must be that of the enum. A name put in the wrong
// place would still compile, and would read one field as another.
constexpr std::array<const char *, ClipRecord::keyCount> keyNames{
    "id", "createdAt", "kind", "text", "image", "filePaths", "originalHTML", "originalRTF", "source", "pinned",
    "favorite", "groupID", "fingerprint", "pinnedChangedAt", "favoriteChangedAt", "groupChangedAt"};

// Applies the rules key by key, as JsonFields does for every other stored record: the
// first failure is kept and ends the checks; a value that cannot be read as its field
// costs only that field, which reads as its default and is noted.
class Checks {
public:
    // Only a reference is kept, so the record must outlive the checks.
    explicit Checks(const ClipRecord &record) : m_record(record) {}

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const QStringList &defaulted() const { return m_defaulted; }

    // The value when it may be read: false when absent or null (a failure when
    // required) or of another type than `type` (the field is defaulted, or the record
    // fails when `strict`).
    const ClipRecord::Value *get(ClipRecord::Key key, bool required, ClipRecord::Type type, const char *what,
                                 bool strict = false)
    {
        // Once a check has failed nothing more is read or noted, which keeps the reported error
        // the first one in the order of the calls.
        if (!ok())
            return nullptr;
        const ClipRecord::Value &value = m_record[key];
        // An optional key holding null reads as if it were absent and is not noted as defaulted.
        if (value.type == ClipRecord::Type::absent || value.type == ClipRecord::Type::null) {
            if (required)
                fail(key, QStringLiteral("missing"));
            return nullptr;
        }
        if (value.type != type) {
            const QString reason = QStringLiteral("expected %1").arg(QLatin1String(what));
            if (strict)
                fail(key, reason);
            else
                defaultField(key, reason);
            return nullptr;
        }
        return &value;
    }

    void fail(ClipRecord::Key key, const QString &reason)
    {
        if (ok())
            m_error = QStringLiteral("\"%1\": %2").arg(ClipRecord::name(key), reason);
    }

    void defaultField(ClipRecord::Key key, const QString &reason)
    {
        m_defaulted.append(QStringLiteral("\"%1\": %2").arg(ClipRecord::name(key), reason));
    }

    // The key is always required: when missing it fails the record, but a value of another type
    // fails it only when `strict`, and otherwise reads as an empty string.
    QString string(ClipRecord::Key key, bool strict = false)
    {
        const ClipRecord::Value *value = get(key, true, ClipRecord::Type::string, "a string", strict);
        return value ? value->string : QString();
    }

    std::optional<QString> optionalString(ClipRecord::Key key)
    {
        const ClipRecord::Value *value = get(key, false, ClipRecord::Type::string, "a string");
        return value ? std::optional<QString>(value->string) : std::nullopt;
    }

    // The clip's own id is its identity: without it there is no clip. Another id (its
    // group) only costs that link.
    std::optional<QUuid> uuid(ClipRecord::Key key, bool required)
    {
        // `required` is passed as `strict` too, so a required id of the wrong type fails the
        // record instead of being defaulted.
        const ClipRecord::Value *value = get(key, required, ClipRecord::Type::string, "a UUID", required);
        if (!value)
            return std::nullopt;
        const std::optional<QUuid> id = UuidText::parse(value->string);
        if (!id && required)
            fail(key, QStringLiteral("expected a UUID"));
        else if (!id)
            defaultField(key, QStringLiteral("expected a UUID"));
        return id;
    }

    std::optional<QByteArray> optionalData(ClipRecord::Key key)
    {
        const ClipRecord::Value *value = get(key, false, ClipRecord::Type::string, "a string");
        if (!value)
            return std::nullopt;
        if (!value->dataValid) {
            defaultField(key, QStringLiteral("expected Base64 data"));
            return std::nullopt;
        }
        return value->data;
    }

    std::optional<QDateTime> date(ClipRecord::Key key, bool required)
    {
        const ClipRecord::Value *seconds = get(key, required, ClipRecord::Type::number, "a number");
        if (!seconds)
            return std::nullopt;
        // Even a required date is only defaulted here, so the caller must have a value ready for
        // it.
        if (!seconds->numberValid) {
            defaultField(key, QStringLiteral("expected a number"));
            return std::nullopt;
        }
        return ReferenceDate::fromSeconds(seconds->number);
    }

    std::optional<bool> boolean(ClipRecord::Key key, bool required)
    {
        const ClipRecord::Value *value = get(key, required, ClipRecord::Type::boolean, "a boolean");
        return value ? std::optional<bool>(value->boolean) : std::nullopt;
    }

private:
    const ClipRecord &m_record;
    // Empty means that no check has failed; fail() always writes at least the key's name, so a
    // failure cannot leave it empty.
    QString m_error;
    QStringList m_defaulted;
};

} // namespace

std::optional<ClipRecord::Key> ClipRecord::key(QByteArrayView name)
{
    // Names are compared byte for byte, so one that differs only in case counts as unknown and is
    // kept among the unknown fields.
    for (int i = 0; i < keyCount; ++i) {
        if (name == QByteArrayView(keyNames[size_t(i)]))
            return Key(i);
    }
    return std::nullopt;
}

QLatin1StringView ClipRecord::name(Key key)
{
    return QLatin1StringView(keyNames[size_t(key)]);
}

ClipRecord ClipRecord::fromJson(const QJsonObject &object)
{
    ClipRecord record;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!key(it.key().toUtf8()))
            record.unknownFields.insert(it.key(), it.value());
    }
    // Walks the known keys rather than the object's, so a key the object lacks is visited too and
    // keeps its type `absent`.
    for (int i = 0; i < keyCount; ++i) {
        const Key key = Key(i);
        const QJsonValue json = object.value(name(key));
        Value &value = record[key];
        switch (json.type()) {
        case QJsonValue::Undefined:
            break;
        case QJsonValue::Null:
            value.type = Type::null;
            break;
        case QJsonValue::String:
            value.type = Type::string;
            // The string of a data key goes into `data` alone; `string` stays empty for it, so
            // such a key has to be read through optionalData().
            if (isData(key))
                value.data = JsonFields::decodeBase64(json.toString(), &value.dataValid);
            else
                value.string = json.toString();
            break;
        case QJsonValue::Double:
            value.type = Type::number;
            value.number = json.toDouble();
            value.numberValid = true;
            break;
        case QJsonValue::Bool:
            value.type = Type::boolean;
            value.boolean = json.toBool();
            break;
        case QJsonValue::Array:
            value.type = Type::array;
            for (const QJsonValue element : json.toArray()) {
                if (!element.isString()) {
                    value.onlyStrings = false;
                    // Leaves the loop only. Strings gathered before this element stay in the list,
                    // so `strings` may be used only while `onlyStrings` is true.
                    break;
                }
                value.strings.append(element.toString());
            }
            break;
        // Only the type is noted: no known key takes an object, and the type alone is enough for
        // the check to refuse it.
        case QJsonValue::Object:
            value.type = Type::object;
            break;
        }
    }
    return record;
}

std::optional<ClipItem> ClipRecord::toClip(QString *error) const
{
    Checks checks(*this);
    ClipItem clip;
    clip.id = checks.uuid(Key::id, true).value_or(QUuid());
    // A date that cannot be read makes the clip new rather than old enough for the
    // retention to delete it.
    clip.createdAt = checks.date(Key::createdAt, true).value_or(QDateTime::currentDateTimeUtc());
    // Strict, because the kind has no default: a clip of unknown kind is refused rather than
    // guessed at.
    const QString kind = checks.string(Key::kind, true);
    if (checks.ok()) {
        if (const std::optional<ClipItem::Kind> parsed = ClipItem::kindFromRawValue(kind))
            clip.kind = *parsed;
        else
            checks.fail(Key::kind, QStringLiteral("unknown kind"));
    }
    clip.text = checks.optionalString(Key::text);
    clip.setImage(checks.optionalData(Key::image));
    // Two checks are needed: get() knows only that the value is an array, and an array with one
    // number among its paths must cost the whole field, not leave a shortened list.
    if (const Value *paths = checks.get(Key::filePaths, false, Type::array, "an array of strings")) {
        if (paths->onlyStrings)
            clip.setFilePaths(paths->strings);
        else
            checks.defaultField(Key::filePaths, QStringLiteral("expected an array of strings"));
    }
    clip.originalHTML = checks.optionalData(Key::originalHTML);
    clip.setOriginalRTF(checks.optionalData(Key::originalRTF));
    clip.source = checks.string(Key::source);
    // A missing pin fails the record, while one of another type reads as not pinned.
    clip.pinned = checks.boolean(Key::pinned, true).value_or(false);
    clip.setFavorite(checks.boolean(Key::favorite, false));
    clip.setGroupID(checks.uuid(Key::groupID, false));
    clip.fingerprint = checks.string(Key::fingerprint);
    // A missing fingerprint has already failed the record, so this is reached only when the value
    // had another type. A stored string is kept as it is, without being compared with the content.
    if (checks.ok() && (*this)[Key::fingerprint].type != Type::string) {
        // Made again from the content as a copy makes it, so that two clips whose
        // fingerprint could not be read are not taken for the same content.
        if (clip.kind == ClipItem::Kind::image && clip.image())
            clip.fingerprint = ClipItem::digest(*clip.image());
        else if (clip.kind == ClipItem::Kind::files && clip.filePaths())
            clip.fingerprint = ClipItem::digest(clip.filePaths()->join(u'\n').toUtf8());
        else
            clip.fingerprint = ClipItem::digest(clip.text.value_or(QString()).toUtf8());
    }
    clip.setPinnedChangedAt(checks.date(Key::pinnedChangedAt, false));
    clip.setFavoriteChangedAt(checks.date(Key::favoriteChangedAt, false));
    clip.setGroupChangedAt(checks.date(Key::groupChangedAt, false));
    clip.setUnknownFields(unknownFields);
    // Tested after all fields, since any of the checks above may have failed; no partly filled
    // clip gets out.
    if (!checks.ok()) {
        if (error)
            *error = checks.error();
        return std::nullopt;
    }
    // `error` can be set although a clip is returned, so callers must tell failure by the missing
    // clip. A pin stored as the string "yes" gives an unpinned clip and the text: defaulted
    // "pinned": expected a boolean. When nothing was defaulted, `error` is left untouched.
    if (error && !checks.defaulted().isEmpty())
        *error = QStringLiteral("defaulted ") + checks.defaulted().join(QStringLiteral(", "));
    return clip;
}
