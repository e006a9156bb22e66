#pragma once

#include "clips/ClipItem.h"
#include "clips/ClipListReader.h"
#include "clips/ClipRecord.h"
#include "support/JsonFields.h"
#include "support/JsonList.h"
#include "support/JsonRecordCopy.h"
#include "support/JsonValueBuilder.h"
#include "support/MemoryAdvice.h"

#include <QHash>

#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/reader.h>

// Pages of the buffer are given back in steps of this size.
inline constexpr qsizetype clipListReleaseStep = 4 << 20;

// The JSON reader's events for one list of clips: the array, its clip objects with
// their known keys, and whatever nested values they hold. The history file is such an
// array at its root; a document that holds a list of clips as one of its values (the
// shared sync file) hands it the events of that value, from the array's opening to its
// closing (depth() back at 0). Reads in place (RapidJSON's in-situ stream).
class ClipListEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ClipListEvents> {
public:
    using SizeType = rapidjson::SizeType;

    ClipListEvents(JsonListDecoding<ClipItem> &result, rapidjson::InsituStringStream &stream, char *buffer,
                   bool release)
        : m_result(result)
        , m_stream(stream)
        , m_buffer(buffer)
        , m_release(release)
        , m_released(buffer)
    {
    }

    // Records that do not make a clip (a kind of a newer version, a field this version
    // cannot read) go to `kept` as they were written, instead of being skipped.
    void keepUnreadable(QList<QByteArray> *kept) { m_unreadable = kept; }

    bool notAnArray() const { return m_notAnArray; }
    // 0 before the list opens and after it closes.
    int depth() const { return m_depth; }
    bool tooDeep() const { return m_tooDeep; }
    // A string held what may be an escaped unpaired surrogate, which Qt's reader keeps
    // and ours cannot tell from invalid bytes.
    bool ambiguous() const { return m_ambiguous; }

    bool Null()
    {
        if (copying())
            m_copy.null();
        keepUnknown(QJsonValue(QJsonValue::Null));
        return scalar(ClipRecord::Type::null, [](ClipRecord::Value &) {});
    }
    bool Bool(bool b)
    {
        if (copying())
            m_copy.boolean(b);
        keepUnknown(QJsonValue(b));
        return scalar(ClipRecord::Type::boolean, [b](ClipRecord::Value &value) { value.boolean = b; });
    }
    bool RawNumber(const char *text, SizeType length, bool)
    {
        if (copying())
            m_copy.number(text, length);
        if (m_keeping) {
            const QByteArray number = QByteArray::fromRawData(text, qsizetype(length));
            bool whole = false;
            const qlonglong integer = number.toLongLong(&whole);
            keepUnknown(whole ? QJsonValue(integer) : QJsonValue(number.toDouble()));
        }
        return scalar(ClipRecord::Type::number, [text, length](ClipRecord::Value &value) {
            // Converted as Qt's reader converts: a whole number in 64 bits first.
            const QByteArray number = QByteArray::fromRawData(text, qsizetype(length));
            bool ok = false;
            const qlonglong whole = number.toLongLong(&ok);
            value.number = ok ? double(whole) : number.toDouble(&ok);
            value.numberValid = ok;
        });
    }
    bool String(const char *text, SizeType length, bool)
    {
        if (copying())
            m_copy.string(text, length);
        const QByteArrayView bytes(text, qsizetype(length));
        if (m_keeping && m_depth >= 2) {
            keepUnknown(QJsonValue(decode(bytes)));
            return scalar(ClipRecord::Type::string, [](ClipRecord::Value &) {});
        }
        if (m_depth == 3 && m_collecting) {
            ClipRecord::Value &value = m_record[*m_key];
            value.strings.append(decode(bytes));
            return true;
        }
        // A value that is not kept (an unknown key's, or a damaged key's) still tells
        // that the file holds bytes that are not UTF-8.
        const bool kept = m_depth == 2 && m_inRecord && m_key;
        if (!kept && !bytes.isValidUtf8())
            decode(bytes);
        return scalar(ClipRecord::Type::string, [this, bytes](ClipRecord::Value &value) {
            if (ClipRecord::isData(*m_key))
                value.data = JsonFields::decodeBase64(bytes, &value.dataValid);
            else if (*m_key == ClipRecord::Key::source)
                value.string = source(bytes);
            else
                value.string = decode(bytes);
        });
    }
    bool Key(const char *text, SizeType length, bool)
    {
        if (copying())
            m_copy.key(text, length);
        const QByteArrayView name(text, qsizetype(length));
        if (m_depth == 2 && m_inRecord) {
            m_key = ClipRecord::key(name);
            // A damaged name hides its value: the file has lost something.
            if (!m_key && !name.isValidUtf8())
                decode(name);
            // A key of a newer version: its value is kept as it is.
            m_keeping = !m_key && name.isValidUtf8();
            if (m_keeping)
                m_unknownName = QString::fromUtf8(name);
        } else if (m_keeping && m_depth >= 3) {
            m_unknown.key(decode(name));
        }
        return true;
    }

    bool StartObject()
    {
        if (copying())
            m_copy.startObject();
        return open(ClipRecord::Type::object);
    }
    bool StartArray()
    {
        if (copying())
            m_copy.startArray();
        return open(ClipRecord::Type::array);
    }
    bool EndObject(SizeType)
    {
        if (m_unreadable && m_depth >= 2)
            m_copy.endObject();
        return close();
    }
    bool EndArray(SizeType)
    {
        if (m_unreadable && m_depth >= 2) // not the list's own end
            m_copy.endArray();
        return close();
    }

private:
    // Whether the current event belongs to an element of the list, which is copied while
    // it is read in case it makes no clip. A new element starts a new copy.
    bool copying()
    {
        if (!m_unreadable || m_depth < 1)
            return false;
        if (m_depth == 1)
            m_copy.start();
        return true;
    }

    template <typename Fill>
    bool scalar(ClipRecord::Type type, Fill fill)
    {
        switch (m_depth) {
        case 0:
            m_notAnArray = true;
            return false;
        case 1:
            unreadable(QStringLiteral("not an object"));
            return true;
        case 2:
            if (m_inRecord && m_key) {
                ClipRecord::Value &value = m_record[*m_key];
                value = ClipRecord::Value(); // a repeated key: the last one counts
                value.type = type;
                fill(value);
            }
            return true;
        default:
            // An element of an array that must hold only strings.
            if (m_depth == 3 && m_collecting)
                m_record[*m_key].onlyStrings = false;
            return true;
        }
    }

    bool open(ClipRecord::Type type)
    {
        if (m_depth == 0 && type != ClipRecord::Type::array) {
            m_notAnArray = true;
            return false;
        }
        if (m_depth >= ClipListReader::maximumDepth) {
            m_tooDeep = true;
            return false;
        }
        if (m_keeping && m_depth >= 2)
            m_unknown.open(type == ClipRecord::Type::object);
        if (m_depth == 1) {
            m_inRecord = type == ClipRecord::Type::object;
            m_record = ClipRecord();
            m_key.reset();
            m_keeping = false;
        } else if (m_depth == 2 && m_inRecord && m_key) {
            ClipRecord::Value &value = m_record[*m_key];
            value = ClipRecord::Value();
            value.type = type;
            m_collecting = type == ClipRecord::Type::array;
        } else if (m_depth == 3 && m_collecting) {
            m_record[*m_key].onlyStrings = false;
        }
        ++m_depth;
        return true;
    }

    bool close()
    {
        --m_depth;
        if (m_keeping && m_depth >= 2) {
            m_unknown.close();
            if (m_depth == 2)
                keepUnknown(std::nullopt);
        }
        if (m_depth == 2)
            m_collecting = false;
        if (m_depth != 1)
            return true;
        if (!m_inRecord) {
            unreadable(QStringLiteral("not an object"));
            return true;
        }
        QString why;
        std::optional<ClipItem> clip = m_record.toClip(&why);
        // Where records are kept as written, one that needed defaults is kept so too:
        // taken with defaults, it would be written back changed.
        if (clip && m_unreadable && !why.isEmpty())
            clip.reset();
        if (clip) {
            // A note beside a clip: some of its fields were defaulted.
            if (!why.isEmpty() && m_result.defaulted++ == 0)
                m_result.defaultedNote
                    = QStringLiteral("element %1: %2").arg(m_result.items.size() + m_result.skipped).arg(why);
            m_result.items.append(std::move(*clip));
        } else {
            unreadable(why);
        }
        m_record = ClipRecord();
        m_inRecord = false;
        releaseRead();
        return true;
    }

    // A scalar of an unknown key's value, or (none) the end of one that was nested.
    void keepUnknown(const std::optional<QJsonValue> &value)
    {
        if (!m_keeping || m_depth < 2)
            return;
        if (value)
            m_unknown.scalar(*value);
        if (m_unknown.building())
            return;
        if (std::optional<QJsonValue> done = m_unknown.take())
            m_record.unknownFields.insert(m_unknownName, *done);
        m_keeping = false;
    }

    // An element that makes no clip: kept as written when the caller keeps them,
    // otherwise skipped.
    void unreadable(const QString &why)
    {
        if (!m_unreadable) {
            skip(why);
            return;
        }
        m_unreadable->append(m_copy.take());
        if (m_unreadableWhy.isEmpty())
            m_unreadableWhy = why;
    }

    void skip(const QString &why)
    {
        if (m_result.skipped == 0)
            m_result.error = QStringLiteral("element %1: %2").arg(m_result.items.size() + m_result.skipped).arg(why);
        ++m_result.skipped;
    }

    QString decode(QByteArrayView bytes)
    {
        if (bytes.isValidUtf8())
            return fitted(QString::fromUtf8(bytes));
        ++m_result.repaired;
        // ED A0..BF is how an escaped unpaired surrogate ("\udc00") reaches us.
        for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
            if (uchar(bytes[i]) == 0xED && uchar(bytes[i + 1]) >= 0xA0 && uchar(bytes[i + 1]) <= 0xBF)
                m_ambiguous = true;
        }
        return fitted(QString::fromUtf8(bytes)); // each invalid sequence becomes U+FFFD
    }

    // Qt makes room for one character per UTF-8 byte: a Chinese text would keep three
    // times the room it fills for as long as the history holds it.
    static QString fitted(QString text)
    {
        if (text.capacity() - text.size() > 8)
            text.squeeze();
        return text;
    }

    // A source name: the few applications a history comes from name most of its clips,
    // so each name is made once and shared by its clips instead of copied into each.
    QString source(QByteArrayView bytes)
    {
        const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
        if (const auto found = m_sources.constFind(key); found != m_sources.cend())
            return *found;
        const QString name = decode(bytes);
        if (m_sources.size() < maximumSharedSources && bytes.isValidUtf8())
            m_sources.insert(QByteArray(bytes.data(), bytes.size()), name);
        return name;
    }
    static constexpr qsizetype maximumSharedSources = 4096;

    // The bytes before the current position are never looked at again.
    void releaseRead()
    {
        if (!m_release)
            return;
        char *position = m_buffer + m_stream.Tell();
        if (position - m_released < clipListReleaseStep)
            return;
        m_released = MemoryAdvice::releasePages(m_released, position);
    }

    JsonListDecoding<ClipItem> &m_result;
    rapidjson::InsituStringStream &m_stream;
    char *m_buffer;
    bool m_release;
    // Everything before this has been given back.
    char *m_released;

    int m_depth = 0;
    bool m_inRecord = false;
    bool m_collecting = false;
    std::optional<ClipRecord::Key> m_key;
    ClipRecord m_record;
    QHash<QByteArray, QString> m_sources;
    bool m_notAnArray = false;
    bool m_tooDeep = false;
    bool m_ambiguous = false;
    // Reading the value of a key this version does not know, to keep it.
    bool m_keeping = false;
    QString m_unknownName;
    JsonValueBuilder m_unknown;
    QList<QByteArray> *m_unreadable = nullptr;
    JsonRecordCopy m_copy;

public:
    // Why the first kept element made no clip (for the log).
    QString unreadableWhy() const { return m_unreadableWhy; }

private:
    QString m_unreadableWhy;
};
