#pragma once

#include <QByteArray>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

// Writes one JSON value again from a streaming reader's events, so that a record a
// reader cannot use (a kind of a newer version, a damaged field) can be kept as it was
// and written back. The reader reads in place, so the record's own bytes are gone by
// the time it knows: the copy is made as the events come. Compact, numbers as written.
class JsonRecordCopy {
public:
    using SizeType = rapidjson::SizeType;

    // Starts a new value; what was written before is dropped.
    void start()
    {
        m_buffer.Clear();
        m_writer.Reset(m_buffer);
    }
    void null() { m_writer.Null(); }
    void boolean(bool b) { m_writer.Bool(b); }
    void number(const char *text, SizeType length) { m_writer.RawValue(text, length, rapidjson::kNumberType); }
    void string(const char *text, SizeType length) { m_writer.String(text, length); }
    void key(const char *text, SizeType length) { m_writer.Key(text, length); }
    void startObject() { m_writer.StartObject(); }
    void endObject() { m_writer.EndObject(); }
    void startArray() { m_writer.StartArray(); }
    void endArray() { m_writer.EndArray(); }

    // The value as written so far.
    QByteArray take() const { return QByteArray(m_buffer.GetString(), qsizetype(m_buffer.GetSize())); }

private:
    rapidjson::StringBuffer m_buffer;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer{m_buffer};
};
