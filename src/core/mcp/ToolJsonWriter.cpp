/*
 * Serializes flat objects of booleans, integers, strings and string lists straight into a byte
 * array. array() and object() hand their members to appendObject(), which sorts them and writes
 * the values through appendValue(), while strings end in appendString(). The nesting level is
 * passed down so that the closing brackets line up with the line that opened them. toJsonObject()
 * takes the same members to Qt's own type instead.
 */
#include "mcp/ToolJsonWriter.h"

#include <QJsonArray>

#include <algorithm>

namespace {

void indent(QByteArray &out, int level)
{
    out.append(4 * level, ' ');
}

// Sorts in place, which is why array() and object() take their arguments by value. Duplicate keys
// are not merged: both would be written, whereas toJsonObject() keeps the last.
void sortByKey(ToolJsonWriter::Object &members)
{
    std::sort(members.begin(), members.end(),
              [](const ToolJsonWriter::Member &a, const ToolJsonWriter::Member &b) { return a.key < b.key; });
}

// level is that of the line the value stands on: list items go one step deeper and the closing
// bracket returns to it. An empty list still takes two lines.
void appendValue(QByteArray &out, const ToolJsonWriter::Value &value, int level)
{
    if (const bool *b = std::get_if<bool>(&value)) {
        out.append(*b ? "true" : "false");
    } else if (const qint64 *n = std::get_if<qint64>(&value)) {
        out.append(QByteArray::number(*n));
    } else if (const QString *s = std::get_if<QString>(&value)) {
        ToolJsonWriter::appendString(out, *s);
    } else {
        const QStringList &list = std::get<QStringList>(value);
        out.append("[\n");
        for (qsizetype i = 0; i < list.size(); ++i) {
            indent(out, level + 1);
            ToolJsonWriter::appendString(out, list[i]);
            out.append(i + 1 < list.size() ? ",\n" : "\n");
        }
        indent(out, level);
        out.append(']');
    }
}

// An object whose opening brace is already placed, at nesting `level`.
void appendObject(QByteArray &out, ToolJsonWriter::Object &members, int level)
{
    sortByKey(members);
    out.append("{\n");
    for (size_t i = 0; i < members.size(); ++i) {
        indent(out, level + 1);
        // Keys are copied as they are, without escaping, so they must be ASCII with no quotes,
        // backslashes or control characters.
        out.append('"').append(members[i].key.data(), members[i].key.size()).append("\": ");
        appendValue(out, members[i].value, level + 1);
        out.append(i + 1 < members.size() ? ",\n" : "\n");
    }
    indent(out, level);
    out.append('}');
}

} // namespace

void ToolJsonWriter::appendString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    // Written through a pointer into room for the worst case (six bytes a unit).
    const qsizetype start = out.size();
    // The two extra bytes are the quotes. No resize happens until the end, so the pointer stays
    // valid throughout the loop.
    out.resize(start + 6 * text.size() + 2);
    char *o = out.data() + start;
    const auto escape = [&o](char16_t u) {
        *o++ = '\\';
        *o++ = 'u';
        *o++ = hex[(u >> 12) & 0xf];
        *o++ = hex[(u >> 8) & 0xf];
        *o++ = hex[(u >> 4) & 0xf];
        *o++ = hex[u & 0xf];
    };
    *o++ = '"';
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            // Printable ASCII is the usual case and goes out as one byte.
            if (u >= 0x20 && u != '"' && u != '\\') {
                *o++ = char(u);
                continue;
            }
            *o++ = '\\';
            switch (u) {
            case '"': *o++ = '"'; break;
            case '\\': *o++ = '\\'; break;
            case '\b': *o++ = 'b'; break;
            case '\f': *o++ = 'f'; break;
            case '\n': *o++ = 'n'; break;
            case '\r': *o++ = 'r'; break;
            case '\t': *o++ = 't'; break;
            default:
                // The backslash is already written and escape() writes its own, so step back over
                // the first one.
                --o;
                escape(u);
            }
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p < end && QChar::isLowSurrogate(*p)) {
            // Takes both halves at once: D83D and DE00 give U+1F600, written as F0 9F 98 80. The
            // bounds test before reading the second half covers text that ends in a high one.
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            escape(u); // an unpaired half has no UTF-8 form
        } else {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    *o++ = '"';
    // Cuts the unused room off. For "a" and a line feed, 14 bytes are reserved and 5 are used.
    out.resize(o - out.constData());
}

QByteArray ToolJsonWriter::array(std::vector<Object> objects)
{
    QByteArray out;
    out.reserve(1024);
    out.append("[\n");
    for (size_t i = 0; i < objects.size(); ++i) {
        indent(out, 1);
        appendObject(out, objects[i], 1);
        out.append(i + 1 < objects.size() ? ",\n" : "\n");
    }
    // With no objects the result is an opening bracket, a line break and the closing bracket.
    out.append("]\n");
    return out;
}

QByteArray ToolJsonWriter::object(Object members)
{
    QByteArray out;
    appendObject(out, members, 0);
    out.append('\n');
    return out;
}

QJsonObject ToolJsonWriter::toJsonObject(const Object &members)
{
    QJsonObject object;
    for (const Member &member : members) {
        const QString key(member.key);
        if (const bool *b = std::get_if<bool>(&member.value))
            object.insert(key, *b);
        else if (const qint64 *n = std::get_if<qint64>(&member.value))
            object.insert(key, *n);
        else if (const QString *s = std::get_if<QString>(&member.value))
            object.insert(key, *s);
        else
            object.insert(key, QJsonArray::fromStringList(std::get<QStringList>(member.value)));
    }
    return object;
}
