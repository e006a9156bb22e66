#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Edits one member of a JSON document (RFC 8259) in its text, leaving every other byte
// as it was: numbers keep their digits (12345678901234567890123 and 1.0 stay as
// written), duplicate keys stay, and so do layout and escapes. Inserted text follows the
// layout around it (indentation, line ends, the spacing around colons).
//
// A path names a member through nested objects from the top-level object. Where a key
// occurs more than once, the last occurrence is the one in effect, as most readers
// take it. The document must be a valid JSON text whose top level is an object;
// anything else is refused rather than guessed at.
class JSONEditor {
public:
    explicit JSONEditor(const QByteArray &utf8);

    bool isValid() const { return m_error.isEmpty(); }
    // Byte offset and what was expected there, for the log; never the file's content.
    QString error() const { return m_error; }

    // Makes `value` the one member at `path`: the member in effect has its value
    // replaced in place, other occurrences of it are removed, and a missing member is
    // added after the last member of its object. An object on the way that is missing is
    // added; one that is not an object has its value replaced by an object.
    void set(const QStringList &path, const QJsonValue &value);
    // Removes every occurrence of the member at `path`. Returns whether there was one.
    bool remove(const QStringList &path);

    QByteArray text() const { return m_text; }

private:
    QByteArray m_text;
    QString m_error;
};
