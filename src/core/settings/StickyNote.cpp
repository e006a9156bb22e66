/*
 * Stores sticky notes in the preferences as one JSON array and reads them back, tolerating damage.
 * store() sorts and encodes the whole list and replaces the old value; loadStored() decodes it
 * note by note and, when something could not be read faithfully, has UserDefaults keep the old
 * value before the next store() replaces it. Loading therefore has to come before storing, or a
 * damaged value is overwritten without a copy.
 */
#include "settings/StickyNote.h"

#include "settings/UserDefaults.h"
#include "support/JsonFields.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcStickyNotes, "app.vastel.clipboard.sticky")

QJsonObject StickyNote::toJson() const
{
    QJsonObject object{
        {QLatin1String("id"), UuidText::toString(id)},
        {QLatin1String("text"), text},
        {QLatin1String("createdAt"), ReferenceDate::toSeconds(createdAt)},
        {QLatin1String("source"), source},
    };
    if (frame)
        object.insert(QLatin1String("frame"), *frame);
    if (colorIndex)
        object.insert(QLatin1String("colorIndex"), *colorIndex);
    if (fontSize)
        object.insert(QLatin1String("fontSize"), *fontSize);
    // Pointers to the members let one loop write the six flags. The test below asks whether a flag
    // has a value, not whether it is true: a stored false is written, and an unset flag is left
    // out.
    const std::pair<const char *, const std::optional<bool> *> flags[] = {
        {"bold", &bold}, {"italic", &italic}, {"underline", &underline}, {"strikethrough", &strikethrough},
        {"floating", &floating}, {"translucent", &translucent},
    };
    for (const auto &[key, flag] : flags) {
        if (*flag)
            object.insert(QLatin1String(key), **flag);
    }
    return object;
}

std::optional<StickyNote> StickyNote::fromJson(const QJsonObject &object, QString *error)
{
    JsonFields fields(object);
    StickyNote note;
    // The new note already holds a random id and the current time from its member initialisers, so
    // these are replaced only when the object supplies them. A note stored without an id thus gets
    // a different one at each load.
    if (const std::optional<QUuid> id = fields.optionalUuid(QLatin1String("id")))
        note.id = *id;
    note.text = fields.optionalString(QLatin1String("text")).value_or(QString());
    if (const std::optional<double> seconds = fields.optionalNumber(QLatin1String("createdAt")))
        note.createdAt = ReferenceDate::fromSeconds(*seconds);
    note.source = fields.optionalString(QLatin1String("source")).value_or(QString());
    note.frame = fields.optionalString(QLatin1String("frame"));
    note.colorIndex = fields.optionalInteger(QLatin1String("colorIndex"));
    note.fontSize = fields.optionalNumber(QLatin1String("fontSize"));
    note.bold = fields.optionalBoolean(QLatin1String("bold"));
    note.italic = fields.optionalBoolean(QLatin1String("italic"));
    note.underline = fields.optionalBoolean(QLatin1String("underline"));
    note.strikethrough = fields.optionalBoolean(QLatin1String("strikethrough"));
    note.floating = fields.optionalBoolean(QLatin1String("floating"));
    note.translucent = fields.optionalBoolean(QLatin1String("translucent"));
    if (!fields.finish(error))
        return std::nullopt;
    return note;
}

QByteArray StickyNote::encodeList(QList<StickyNote> notes)
{
    // Sorts the by-value copy, so the caller's list keeps its order. Notes created at 5, 3 and 5
    // come out as 3, 5, 5, with the two fives in their former order.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const StickyNote &a, const StickyNote &b) { return a.createdAt < b.createdAt; });
    return JsonList::encode(notes);
}

JsonListDecoding<StickyNote> StickyNote::decodeList(const QByteArray &json)
{
    return JsonList::decode<StickyNote>(json);
}

QList<StickyNote> StickyNote::loadStored(UserDefaults &defaults)
{
    // Without this test a first start, with no notes stored yet, would be taken for a value that
    // is not data and logged as damage.
    if (!defaults.isStored(defaultsKey))
        return {};
    const std::optional<QByteArray> bytes = defaults.data(defaultsKey);
    // A stored value that is not data is decoded as empty bytes; the missing `bytes` is what marks
    // it as damaged below.
    const JsonListDecoding<StickyNote> decoded = decodeList(bytes.value_or(QByteArray()));
    QSet<QUuid> ids;
    bool repeated = false;
    // Repeated ids are only detected here. The returned list still contains every decoded note, so
    // the caller has to deal with the copies.
    for (const StickyNote &note : decoded.items) {
        if (ids.contains(note.id))
            repeated = true;
        ids.insert(note.id);
    }
    if (!bytes || decoded.lossy() || repeated) {
        qCWarning(lcStickyNotes).noquote() << "stored sticky notes partly unreadable, skipped" << decoded.skipped
                                           << "entries:" << (bytes ? decoded.error : QStringLiteral("not data"))
                                           << "defaulted" << decoded.defaulted << decoded.defaultedNote
                                           << (repeated ? "(repeated ids)" : "");
        // Only marks the key. The stored value stays as it is until store() writes the list again.
        defaults.preserveBeforeOverwrite(defaultsKey);
    }
    return decoded.items;
}

void StickyNote::store(UserDefaults &defaults, const QList<StickyNote> &notes)
{
    defaults.setData(defaultsKey, encodeList(notes));
}
