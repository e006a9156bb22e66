/*
 * Reads and writes the JSON text of the shared sync file. For reading, decode() runs RapidJSON
 * over the buffer and PayloadEvents takes the events: the clip list is passed on to
 * ClipListEvents, tombstones are built one by one, and keys it does not know are kept for writing
 * back. Most faults are only noted while parsing, and decode() judges them afterwards in a fixed
 * order, the format version first. For writing, write() hands the sink the head, the clips and
 * then everything else, and encode() collects those pieces in one byte array.
 */
#include "sync/SyncPayload.h"

#include "clips/ClipListEvents.h"
#include "clips/ClipListReader.h"
#include "support/JsonRecordCopy.h"
#include "support/JsonValueBuilder.h"
#include "support/ReferenceDate.h"
#include "support/UuidText.h"

#include <rapidjson/error/en.h>

#include <QJsonDocument>
#include <QLocale>

namespace {

// The clip reader's own limit, applied by open() to whatever lies outside the clip list.
constexpr int maximumDepth = ClipListReader::maximumDepth;

// Members written by Qt's writer as one object, without its braces, after others.
void appendMembers(QByteArray &json, const QJsonObject &members)
{
    // An empty object must add nothing at all: the comma below would otherwise stand before a
    // closing brace and make the JSON invalid.
    if (members.isEmpty())
        return;
    const QByteArray text = QJsonDocument(members).toJson(QJsonDocument::Compact);
    // Cuts off both braces and puts a comma in front: {"a":1} is 7 bytes long, so the 5 bytes from
    // offset 1 are appended and the result is ,"a":1.
    if (text.size() > 2)
        json.append(',').append(text.constData() + 1, text.size() - 2);
}

// Writes the shortest digits that read back as the same double, so a date's number does not drift
// when the file is read and written again and again.
QByteArray number(double seconds)
{
    return QByteArray::number(seconds, 'g', QLocale::FloatingPointShortest);
}

// A JSON number as Qt's reader converts it: a whole number in 64 bits first.
std::optional<double> toDouble(const char *text, rapidjson::SizeType length, std::optional<qint64> *whole = nullptr)
{
    // Only a view of the parser's text, without a copy; it must not outlive this call.
    const QByteArray digits = QByteArray::fromRawData(text, qsizetype(length));
    bool ok = false;
    // Succeeds only for plain digits within 64 bits. 12 gives whole 12, while 1.5, 1e3 and
    // 9223372036854775808 leave whole empty and are read as doubles below.
    const qlonglong integer = digits.toLongLong(&ok);
    if (whole)
        *whole = ok ? std::optional<qint64>(integer) : std::nullopt;
    if (ok)
        return double(integer);
    // A number too large for a double, such as 1e999, is reported as not ok and gives none rather
    // than infinity.
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// The reading events of the whole file. The clip list ("items") is handed to the
// history reader's events as they come, so that each clip is made as its object
// closes and no JSON tree is built; everything else is small and read here.
class PayloadEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, PayloadEvents> {
public:
    using SizeType = rapidjson::SizeType;

    PayloadEvents(rapidjson::InsituStringStream &stream, char *buffer)
        : m_clips(m_items, stream, buffer, true)
    {
        // Set here and not in the initializer list because m_unreadableItems is declared after
        // m_clips and does not exist until the body runs.
        m_clips.keepUnreadable(&m_unreadableItems);
    }

    // The first thing found wrong; empty when nothing was.
    QString problem() const { return m_problem; }
    std::optional<qint64> version() const { return m_version; }
    std::optional<double> savedAt() const { return m_savedAt; }
    bool sawItems() const { return m_sawItems; }
    bool sawDeletions() const { return m_sawDeletions; }
    JsonListDecoding<ClipItem> &items() { return m_items; }
    QList<Deletion> &deletions() { return m_deletions; }
    bool clipsAmbiguous() const { return m_clips.ambiguous(); }
    bool notAnObject() const { return m_notAnObject; }
    QJsonObject &unknownFields() { return m_unknownFields; }
    QList<QByteArray> &unreadableItems() { return m_unreadableItems; }
    QList<QByteArray> &unreadableDeletions() { return m_unreadableDeletions; }
    QString unreadableWhy() const
    {
        // A clip's reason goes before a tombstone's, whichever of the two came first in the file.
        return !m_clips.unreadableWhy().isEmpty() ? QStringLiteral("items: ") + m_clips.unreadableWhy()
                                                  : m_unreadableDeletionWhy;
    }

    bool Null()
    {
        // The scalar events share this order. The copy of a tombstone is fed first and the event
        // then goes on to be interpreted; an unknown key's value and the clip list each end the
        // handling. m_keeping, m_inItems and m_inDeletion are never true together, since the first
        // two begin only at depth 1 and the last only inside "deletions".
        if (m_inDeletion)
            m_deletionCopy.null();
        if (m_keeping)
            return keep(QJsonValue(QJsonValue::Null));
        return m_inItems ? forward(m_clips.Null()) : scalar("null");
    }
    bool Bool(bool b)
    {
        if (m_inDeletion)
            m_deletionCopy.boolean(b);
        if (m_keeping)
            return keep(QJsonValue(b));
        return m_inItems ? forward(m_clips.Bool(b)) : scalar("a boolean");
    }
    bool RawNumber(const char *text, SizeType length, bool copy)
    {
        if (m_inDeletion)
            m_deletionCopy.number(text, length);
        if (m_keeping) {
            std::optional<qint64> whole;
            const std::optional<double> value = toDouble(text, length, &whole);
            // A whole number stays a 64-bit integer: 9007199254740993 would lose its last digit as
            // a double, and the file would be written back with another value.
            return keep(whole ? QJsonValue(*whole) : QJsonValue(value.value_or(0)));
        }
        if (m_inItems)
            return forward(m_clips.RawNumber(text, length, copy));
        if (m_depth == 1 && m_key == Field::version) {
            std::optional<qint64> whole;
            toDouble(text, length, &whole);
            if (whole)
                m_version = *whole;
            else
                fail(QStringLiteral("\"version\": expected an integer"));
            return true;
        }
        if (m_depth == 1 && m_key == Field::savedAt) {
            m_savedAt = toDouble(text, length);
            if (!m_savedAt)
                fail(QStringLiteral("\"savedAt\": expected a number"));
            return true;
        }
        // Must come before the next test, which takes a number in any other known field as a wrong
        // type. A number that overflows leaves m_deletionAt empty, and closeDeletion() then sets
        // the tombstone aside.
        if (m_depth == 3 && m_inDeletion && m_deletionField == DeletionField::at) {
            m_deletionAt = toDouble(text, length);
            return true;
        }
        if (m_depth == 3 && m_inDeletion && m_deletionField != DeletionField::other) {
            m_deletionBroken = true;
            return true;
        }
        return scalar("a number");
    }
    bool String(const char *text, SizeType length, bool copy)
    {
        if (m_inDeletion)
            m_deletionCopy.string(text, length);
        if (m_keeping) {
            const QByteArrayView bytes(text, qsizetype(length));
            // The parser is not asked to validate the encoding, so it is done here. QString would
            // replace the bad bytes, and the value written back would not be the one that was
            // read.
            if (!bytes.isValidUtf8())
                fail(QStringLiteral("\"%1\": a string that is not UTF-8").arg(m_unknownName));
            return keep(QJsonValue(QString::fromUtf8(bytes)));
        }
        if (m_inItems)
            return forward(m_clips.String(text, length, copy));
        if (m_depth == 3 && m_inDeletion && m_deletionField != DeletionField::other) {
            const QString value = QString::fromUtf8(text, qsizetype(length));
            if (m_deletionField == DeletionField::id)
                m_deletionID = value;
            else if (m_deletionField == DeletionField::fingerprint)
                m_deletionFingerprint = value;
            else if (m_deletionField == DeletionField::kind)
                m_deletionKind = value;
            else
                m_deletionBroken = true;
            return true;
        }
        return scalar("a string");
    }
    bool Key(const char *text, SizeType length, bool copy)
    {
        if (m_inItems)
            return forward(m_clips.Key(text, length, copy));
        if (m_inDeletion)
            m_deletionCopy.key(text, length);
        const QByteArrayView name(text, qsizetype(length));
        if (m_keeping) {
            // A key nested inside a kept value. Returning here keeps it from being matched against
            // the file's own keys, so a "version" in there means nothing.
            m_unknown.key(QString::fromUtf8(name));
            return true;
        }
        if (m_depth == 1) {
            m_key = name == "version" ? Field::version
                : name == "items"     ? Field::items
                : name == "deletions" ? Field::deletions
                : name == "savedAt"   ? Field::savedAt
                                      : Field::other;
            // A key of a newer version: its value is kept as it is, and written back.
            if (m_key == Field::other && name.isValidUtf8()) {
                // Set before the value arrives, so that the next event already goes to m_unknown;
                // keep() resets it when the value is complete. A name that is not valid UTF-8 does
                // not get here, and its value is read past.
                m_keeping = true;
                m_unknownName = QString::fromUtf8(name);
            }
        } else if (m_depth == 3 && m_inDeletion) {
            m_deletionField = name == "id"            ? DeletionField::id
                : name == "at"                        ? DeletionField::at
                : name == "fingerprint"               ? DeletionField::fingerprint
                : name == "kind"                      ? DeletionField::kind
                                                      : DeletionField::other;
            // Remembered so that closeDeletion() parses the copy again only for tombstones that do
            // have other keys.
            if (m_deletionField == DeletionField::other)
                m_deletionUnknown = true;
        }
        return true;
    }

    bool StartObject()
    {
        if (m_keeping) {
            // The builder and m_depth move together: each opening here is matched by a close() and
            // a decrement in EndObject() or EndArray(), and open() applies the depth limit to kept
            // values too.
            m_unknown.open(true);
            return open();
        }
        if (m_inItems)
            return forward(m_clips.StartObject());
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        // True only for an object nested in a tombstone. The tombstone's own opening brace is
        // copied below, after start().
        if (m_inDeletion)
            m_deletionCopy.startObject();
        if (m_depth == 2 && m_inDeletions) {
            m_inDeletion = true;
            m_deletionCopy.start();
            m_deletionCopy.startObject();
            // Each field is emptied so that a tombstone lacking a key does not inherit the value
            // of the one before. m_deletionBroken is reset in closeDeletion() instead.
            m_deletionUnknown = false;
            m_deletionField = DeletionField::other;
            m_deletionID.reset();
            m_deletionAt.reset();
            m_deletionFingerprint.reset();
            m_deletionKind.reset();
        } else if (m_depth == 1 && m_key != Field::other) {
            // Noted, but parsing goes on into the object: m_inDeletions and m_inItems stay false,
            // so its contents have no effect.
            fail(QStringLiteral("\"%1\": expected %2").arg(keyName(), expected()));
        } else if (m_depth == 3 && m_inDeletion && m_deletionField != DeletionField::other) {
            m_deletionBroken = true;
        }
        return open();
    }
    bool StartArray()
    {
        if (m_keeping) {
            m_unknown.open(false);
            return open();
        }
        if (m_inItems)
            return forward(m_clips.StartArray());
        if (m_depth == 0) {
            // Returning false ends the parse; the flag lets decode() name the cause.
            m_notAnObject = true;
            return false;
        }
        if (m_inDeletion)
            m_deletionCopy.startArray();
        if (m_depth == 1 && m_key == Field::items) {
            // A repeated key: the last one counts.
            m_items = JsonListDecoding<ClipItem>();
            // Goes with the reset of m_items above: otherwise the unreadable clips of an earlier
            // "items" would be written back beside the later list.
            m_unreadableItems.clear();
            m_sawItems = true;
            // Set before the bracket is forwarded, as forward() clears it again once the list's
            // own depth is back at 0. m_depth stays 1 for the whole list.
            m_inItems = true;
            return forward(m_clips.StartArray());
        }
        if (m_depth == 1 && m_key == Field::deletions) {
            m_deletions.clear();
            m_unreadableDeletions.clear();
            m_sawDeletions = true;
            m_inDeletions = true;
        } else if (m_depth == 1 && m_key != Field::other) {
            fail(QStringLiteral("\"%1\": expected %2").arg(keyName(), expected()));
        } else if (m_depth == 2 && m_inDeletions) {
            // An entry that is no object makes the whole file damaged, whereas an object with bad
            // values is only set aside by closeDeletion().
            fail(QStringLiteral("deletion %1: not an object").arg(m_deletions.size()));
        } else if (m_depth == 3 && m_inDeletion && m_deletionField != DeletionField::other) {
            m_deletionBroken = true;
        }
        return open();
    }
    bool EndObject(SizeType count)
    {
        if (m_keeping) {
            // The depth comes down before keep(), which finds out from the builder whether this
            // end completed the whole value or just a nested part of it.
            --m_depth;
            m_unknown.close();
            return keep(std::nullopt);
        }
        if (m_inItems)
            return forward(m_clips.EndObject(count));
        // Copied while m_inDeletion still holds, so that the copy has its closing brace when
        // closeDeletion() takes it.
        if (m_inDeletion)
            m_deletionCopy.endObject();
        --m_depth;
        // Going from 3 to 2 is the end of the tombstone itself; objects nested in it end at depth
        // 3 or more and pass by.
        if (m_depth == 2 && m_inDeletion) {
            m_inDeletion = false;
            closeDeletion();
        }
        return true;
    }
    bool EndArray(SizeType count)
    {
        if (m_keeping) {
            --m_depth;
            m_unknown.close();
            return keep(std::nullopt);
        }
        if (m_inItems)
            return forward(m_clips.EndArray(count));
        if (m_inDeletion)
            m_deletionCopy.endArray();
        --m_depth;
        if (m_depth == 1)
            m_inDeletions = false;
        return true;
    }

private:
    enum class Field { version, items, deletions, savedAt, other };
    enum class DeletionField { id, at, fingerprint, kind, other };

    QString keyName() const
    {
        switch (m_key) {
        case Field::version: return QStringLiteral("version");
        case Field::items: return QStringLiteral("items");
        case Field::deletions: return QStringLiteral("deletions");
        case Field::savedAt: return QStringLiteral("savedAt");
        case Field::other: break;
        }
        return {};
    }
    QString expected() const
    {
        switch (m_key) {
        case Field::version: return QStringLiteral("an integer");
        case Field::items:
        case Field::deletions: return QStringLiteral("an array");
        case Field::savedAt: return QStringLiteral("a number");
        case Field::other: break;
        }
        return {};
    }

    // The clip list's events; once its array has closed, the file's own go on.
    bool forward(bool going)
    {
        // The argument has been evaluated by now, so depth() already counts the event just
        // forwarded, and the list's closing bracket ends the forwarding at once.
        if (m_clips.depth() == 0)
            m_inItems = false;
        return going;
    }

    bool open()
    {
        // False stops the parser. decode() then shows this message, as it prefers a noted problem
        // to the parser's own error.
        if (m_depth >= maximumDepth) {
            fail(QStringLiteral("nested too deeply"));
            return false;
        }
        ++m_depth;
        return true;
    }

    bool scalar(const char *what)
    {
        // What a misplaced scalar costs depends on where it stands: as the whole text it ends the
        // parse, as a known key's value or an entry of "deletions" it damages the file, in a known
        // field of a tombstone it spoils that tombstone alone, and anywhere else it is ignored.
        if (m_depth == 0) {
            m_notAnObject = true;
            return false;
        }
        if (m_depth == 1 && m_key != Field::other)
            fail(QStringLiteral("\"%1\": expected %2, found %3").arg(keyName(), expected(), QLatin1String(what)));
        else if (m_depth == 2 && m_inDeletions)
            fail(QStringLiteral("deletion %1: not an object").arg(m_deletions.size()));
        else if (m_depth == 3 && m_inDeletion && m_deletionField != DeletionField::other)
            m_deletionBroken = true;
        return true;
    }

    // A scalar of an unknown key's value, or (none) the end of a nested part of it.
    bool keep(const std::optional<QJsonValue> &value)
    {
        if (value)
            m_unknown.scalar(*value);
        // For "x":[1,2] the builder is still building after 1 and after 2, and done only at the
        // bracket; for "x":1 it is done straight away.
        if (m_unknown.building())
            return true;
        // Inserting replaces, so of a repeated unknown key the last value counts.
        if (std::optional<QJsonValue> done = m_unknown.take())
            m_unknownFields.insert(m_unknownName, *done);
        m_keeping = false;
        return true;
    }

    // A tombstone this version cannot take is kept as it was written, and costs only
    // itself; one it takes keeps the keys it does not know.
    void closeDeletion()
    {
        // Every tombstone read so far is in exactly one of the two lists, so their sum is this
        // one's place counted from 0: after two taken and one set aside, the next is number 3.
        const qsizetype index = m_deletions.size() + m_unreadableDeletions.size();
        const std::optional<QUuid> id = m_deletionID ? UuidText::parse(*m_deletionID) : std::nullopt;
        QString why;
        if (m_deletionBroken) {
            why = QStringLiteral("deletion %1: a value of the wrong type").arg(index);
        } else if (!id) {
            why = QStringLiteral("deletion %1: \"id\": expected a UUID").arg(index);
        } else if (!m_deletionAt) {
            why = QStringLiteral("deletion %1: \"at\": expected a number").arg(index);
        } else {
            const QDateTime at = ReferenceDate::fromSeconds(*m_deletionAt);
            // Either key alone is enough to demand both: the absent one is passed as an empty
            // string, and an empty content is refused below. With neither, the tombstone is valid
            // and covers its id only, until SyncMerge::merge() learns the content from a copy of
            // the clip.
            const bool namesContent = m_deletionFingerprint || m_deletionKind;
            const QString content = namesContent ? Deletion::contentOf(m_deletionFingerprint.value_or(QString()),
                                                                       m_deletionKind.value_or(QString()))
                                                 : QString();
            if (!ReferenceDate::isPlausible(at))
                why = QStringLiteral("deletion %1: \"at\": out of range").arg(index);
            else if (namesContent && content.isEmpty())
                why = QStringLiteral("deletion %1: expected a fingerprint and a kind").arg(index);
            else
                m_deletions.append(Deletion{*id, at, content, m_deletionUnknown ? unknownKeys() : QJsonObject()});
        }
        if (!why.isEmpty()) {
            // unknownKeys() takes the same copy, but only on the branch that leaves the reason
            // empty, so a tombstone ends up in one list or the other.
            m_unreadableDeletions.append(m_deletionCopy.take());
            if (m_unreadableDeletionWhy.isEmpty())
                m_unreadableDeletionWhy = why;
        }
        m_deletionBroken = false;
    }

    // The keys of the tombstone just read that this version does not know (rare: read
    // again from its copy).
    QJsonObject unknownKeys() const
    {
        QJsonObject object = QJsonDocument::fromJson(m_deletionCopy.take()).object();
        // What remains goes into unknownFields, which write() appends after these four; left in,
        // they would appear twice in the object.
        for (const char *known : {"id", "at", "fingerprint", "kind"})
            object.remove(QLatin1String(known));
        return object;
    }

    void fail(const QString &why)
    {
        // Keeps the first problem and lets the caller decide whether to stop. Most go on, so that
        // a "version" further down is still seen and a newer format can be reported instead of
        // damage.
        if (m_problem.isEmpty())
            m_problem = why;
    }

    // Declared before m_clips, whose constructor is given it, and emptied by assignment for a
    // repeated key, so that m_clips goes on filling the same object.
    JsonListDecoding<ClipItem> m_items;
    ClipListEvents m_clips;
    // Also holds "computers", which is no Field here: the statements of SyncComputer pass through
    // as an unknown key.
    QJsonObject m_unknownFields;
    bool m_keeping = false;
    QString m_unknownName;
    JsonValueBuilder m_unknown;
    QList<Deletion> m_deletions;
    std::optional<qint64> m_version;
    std::optional<double> m_savedAt;
    QString m_problem;
    // 0 outside the file's object, 1 among its keys, 2 in the "deletions" array, 3 in a tombstone.
    // Deeper levels matter only for the limit and for finding the way back.
    int m_depth = 0;
    Field m_key = Field::other;
    bool m_notAnObject = false;
    bool m_inItems = false;
    // Tells an empty list, which is valid, from a missing key, which is damage.
    bool m_sawItems = false;
    bool m_inDeletions = false;
    bool m_sawDeletions = false;
    bool m_inDeletion = false;
    bool m_deletionBroken = false;
    DeletionField m_deletionField = DeletionField::other;
    std::optional<QString> m_deletionID;
    std::optional<QString> m_deletionFingerprint;
    std::optional<QString> m_deletionKind;
    std::optional<double> m_deletionAt;
    bool m_deletionUnknown = false;
    // Parsing in place overwrites escaped strings in the buffer, so a tombstone's text could not
    // be cut out of it afterwards; it is put together from the events instead.
    JsonRecordCopy m_deletionCopy;
    QList<QByteArray> m_unreadableItems;
    QList<QByteArray> m_unreadableDeletions;
    QString m_unreadableDeletionWhy;
};

} // namespace

QByteArray SyncPayload::encode() const
{
    QByteArray json;
    write([&json](QByteArrayView bytes) {
        json.append(bytes);
        return true;
    });
    return json;
}

// False as soon as the sink refuses a piece or the clip list fails. What the sink took until then
// is an unfinished object, which the caller must not use as a sync file.
bool SyncPayload::write(const ByteSink &sink) const
{
    // The clips are written by the history file's writer, a piece at a time; the few
    // keys around them are small.
    const QByteArray head = "{\"version\":" + QByteArray::number(version) + ",\"items\":";
    if (!sink(head) || !ClipItem::writeList(items, sink, unreadableItems))
        return false;
    QByteArray json = ",\"deletions\":[";
    for (qsizetype i = 0; i < deletions.size(); ++i) {
        if (i > 0)
            json.append(',');
        json.append("{\"id\":\"")
            .append(UuidText::toString(deletions[i].id).toLatin1())
            .append("\",\"at\":")
            .append(number(ReferenceDate::toSeconds(deletions[i].at)));
        // Letters and digits only (contentParts()): nothing to escape.
        if (const auto parts = deletions[i].contentParts()) {
            json.append(",\"fingerprint\":\"")
                .append(parts->first.toLatin1())
                .append("\",\"kind\":\"")
                .append(parts->second.toLatin1())
                .append('"');
        }
        // Brings its own leading comma, or nothing.
        appendMembers(json, deletions[i].unknownFields);
        json.append('}');
    }
    for (qsizetype i = 0; i < unreadableDeletions.size(); ++i) {
        // The first of these needs a comma only when a readable tombstone stands before it. They
        // come after the readable ones, so a rewrite may change the order of the array.
        if (i > 0 || !deletions.isEmpty())
            json.append(',');
        json.append(unreadableDeletions[i]);
    }
    json.append("],\"savedAt\":").append(number(ReferenceDate::toSeconds(savedAt)));
    if (!unknownFields.isEmpty()) {
        // A copy, since the known keys are taken out of it: each is already written from its own
        // member, and a second one would win when the file is read again.
        QJsonObject others = unknownFields;
        for (const char *known : {"version", "items", "deletions", "savedAt"})
            others.remove(QLatin1String(known));
        appendMembers(json, others);
    }
    json.append('}');
    return sink(json);
}

SyncPayload::Decoding SyncPayload::decode(QByteArray json)
{
    Decoding result;
    const auto damaged = [&result](const QString &why) {
        result.problem = Problem::damaged;
        result.detail = why;
        return result;
    };
    char *data = json.data(); // read in place: the buffer becomes ours alone
    rapidjson::InsituStringStream stream(data); // the buffer always ends in a NUL
    PayloadEvents events(stream, data);
    rapidjson::Reader reader;
    // In place, strings are handed over as pointers into the buffer; iteratively, nesting does not
    // use up the call stack; and numbers arrive as text in RawNumber(), which can tell integers
    // from doubles.
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag
                                                       | rapidjson::kParseNumbersAsStringsFlag>(stream, events);

    // A newer version may have changed anything else: that is what the user learns.
    if (events.version() && *events.version() > currentVersion) {
        result.problem = Problem::newerFormat;
        result.detail = QStringLiteral("version %1").arg(*events.version());
        return result;
    }
    // Asked before IsError(), because the handler stopped the parse itself and the parser would
    // only report that it was terminated.
    if (events.notAnObject())
        return damaged(QStringLiteral("not a JSON object"));
    if (parsed.IsError())
        return damaged(events.problem().isEmpty() ? QStringLiteral("%1 at byte %2")
                                                        .arg(QLatin1String(rapidjson::GetParseError_En(parsed.Code())))
                                                        .arg(parsed.Offset())
                                                  : events.problem());
    // The parser takes a NUL for the end of the text. A file with one after its closing brace,
    // followed by more bytes, parses without an error and is caught only by comparing the position
    // with the size.
    if (qsizetype(stream.Tell()) < json.size())
        return damaged(QStringLiteral("unexpected bytes after the object at byte %1").arg(stream.Tell()));
    // These are the problems that did not stop the parse, such as a known key with a value of the
    // wrong type.
    if (!events.problem().isEmpty())
        return damaged(events.problem());
    for (const auto &[present, key] : {std::pair{events.version().has_value(), "version"},
                                       std::pair{events.sawItems(), "items"},
                                       std::pair{events.sawDeletions(), "deletions"},
                                       std::pair{events.savedAt().has_value(), "savedAt"}}) {
        if (!present)
            return damaged(QStringLiteral("\"%1\": missing").arg(QLatin1String(key)));
    }
    if (*events.version() < 1)
        return damaged(QStringLiteral("\"version\": %1 is no version").arg(*events.version()));
    JsonListDecoding<ClipItem> &items = events.items();
    if (items.skipped > 0)
        return damaged(QStringLiteral("items: ") + items.error);
    // Our writer writes every field with its type: a payload that needed defaults was
    // written by something else, and is not merged into every computer's history.
    if (items.defaulted > 0)
        return damaged(QStringLiteral("items: ") + items.defaultedNote);
    // Our writer writes only valid UTF-8 and never escapes a lone surrogate.
    if (items.repaired > 0 || events.clipsAmbiguous())
        return damaged(QStringLiteral("items: a string that is not UTF-8"));
    const QDateTime savedAt = ReferenceDate::fromSeconds(*events.savedAt());
    if (!ReferenceDate::isPlausible(savedAt))
        return damaged(QStringLiteral("\"savedAt\": out of range"));

    SyncPayload payload;
    // Between 1 and currentVersion by the checks above, before it is narrowed to int.
    payload.version = int(*events.version());
    payload.items = std::move(items.items);
    payload.deletions = std::move(events.deletions());
    payload.savedAt = savedAt;
    payload.unknownFields = std::move(events.unknownFields());
    payload.unreadableItems = std::move(events.unreadableItems());
    payload.unreadableDeletions = std::move(events.unreadableDeletions());
    // Here a detail does not mean failure: the payload is handed over all the same, and the
    // entries set aside travel in it to be written back by write().
    if (!payload.unreadableItems.isEmpty() || !payload.unreadableDeletions.isEmpty())
        result.detail = QStringLiteral("%1 clip(s) and %2 tombstone(s) kept unread; the first: %3")
                            .arg(payload.unreadableItems.size())
                            .arg(payload.unreadableDeletions.size())
                            .arg(events.unreadableWhy());
    result.payload = std::move(payload);
    return result;
}
