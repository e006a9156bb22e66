#include "clips/ClipListReader.h"

#include "clips/ClipListEvents.h"

#include <rapidjson/error/en.h>

#include <QSet>

ClipListReader::InPlace ClipListReader::readInPlace(char *data, qsizetype size, bool release)
{
    InPlace answer;
    JsonListDecoding<ClipItem> &result = answer.result;
    // Qt's reader skips a byte-order mark.
    if (size >= 3 && data[0] == '\xEF' && data[1] == '\xBB' && data[2] == '\xBF') {
        data += 3;
        size -= 3;
    }
    rapidjson::InsituStringStream stream(data); // the buffer always ends in a NUL
    ClipListEvents events(result, stream, data, release);
    rapidjson::Reader reader;
    const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag
                                                       | rapidjson::kParseNumbersAsStringsFlag>(stream, events);

    bool askQt = events.ambiguous();
    if (events.notAnArray()) {
        result.error = QStringLiteral("not a JSON array");
    } else if (parsed.IsError()) {
        result.error = events.tooDeep() ? QStringLiteral("nested too deeply at byte %1").arg(parsed.Offset())
                                        : QStringLiteral("%1 at byte %2")
                                              .arg(QLatin1String(rapidjson::GetParseError_En(parsed.Code())))
                                              .arg(parsed.Offset());
        // A document that simply ends too soon is refused by every reader; anything
        // else may be syntax only Qt's reader tolerates.
        askQt = askQt || qsizetype(parsed.Offset()) < size;
    } else if (qsizetype(stream.Tell()) < size) {
        // A NUL byte ended the reading before the file did.
        result.error = QStringLiteral("unexpected bytes after the list at byte %1").arg(stream.Tell());
        askQt = true;
    } else {
        result.readable = true;
    }
    answer.askQt = askQt;
    return answer;
}

JsonListDecoding<ClipItem> ClipListReader::read(QByteArray json, const std::function<QByteArray()> &reread)
{
    const bool release = bool(reread);
    // Strings are unescaped where they stand, so the buffer must be ours alone: moved in,
    // or copied here when the caller keeps it (it is then also there for Qt's reader).
    const QByteArray original = release ? QByteArray() : json;
    InPlace fast = readInPlace(json.data(), json.size(), release);
    if (fast.askQt) {
        json = QByteArray(); // its pages are no longer needed
        JsonListDecoding<ClipItem> qt = JsonList::decode<ClipItem>(release ? reread() : original);
        if (qt.readable)
            return qt;
    }
    return std::move(fast.result);
}

JsonListDecoding<ClipItem> ClipListReader::read(char *data, qsizetype size, const std::function<QByteArray()> &reread)
{
    InPlace fast = readInPlace(data, size, true);
    if (fast.askQt) {
        JsonListDecoding<ClipItem> qt = JsonList::decode<ClipItem>(reread());
        if (qt.readable)
            return qt;
    }
    return std::move(fast.result);
}

int ClipListReader::renewRepeatedIds(QList<ClipItem> &items)
{
    QSet<QUuid> seen;
    seen.reserve(items.size());
    int renewed = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (seen.contains(items.at(i).id)) {
            // A fresh id cannot be one of the list's: 122 random bits.
            items[i].id = QUuid::createUuid();
            ++renewed;
        }
        seen.insert(items.at(i).id);
    }
    return renewed;
}
