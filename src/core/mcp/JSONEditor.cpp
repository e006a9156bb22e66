/*
 * Changes or removes one member of a JSON text by cutting and inserting bytes, without rebuilding
 * the document. Scanner checks the grammar and reports byte offsets, collect() uses them to find
 * each occurrence of a path, and Edit works out the surrounding layout and alters the text.
 * Offsets hold only until the text changes, so remove() and set() scan again after each removal,
 * and set() makes its one insertion or replacement last. The constructor checks the text first;
 * once m_error is set, both methods do nothing.
 */
#include "mcp/JSONEditor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Byte offsets into the scanned text, with ends exclusive so that a length is end minus start. In
// {"a": 1} the key runs from 1 to 4 and the value from 6 to 7.
struct Member {
    QString key; // decoded
    qsizetype keyStart = 0; // the opening quote
    qsizetype keyEnd = 0; // after the closing quote
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0; // after the value
    char first = 0; // the value's first byte: '{' for an object
};

struct ObjectLayout {
    qsizetype open = 0; // the '{'
    qsizetype close = 0; // the '}'
    QList<Member> members;
};

// Reads JSON text without building values: checks the grammar and reports where
// members and values begin and end. Nesting is followed with a stack of its own, so a
// deeply nested document cannot exhaust the call stack.
class Scanner {
public:
    explicit Scanner(const QByteArray &text)
        : m_text(text)
    {
    }

    // Checks the whole document; the offset of the top-level object, or none with
    // `error` set.
    std::optional<qsizetype> document()
    {
        m_pos = m_text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        skipSpace();
        if (peek() != '{') {
            fail("an object");
            return std::nullopt;
        }
        const qsizetype root = m_pos;
        if (!value())
            return std::nullopt;
        skipSpace();
        if (m_pos != m_text.size()) {
            fail("the end of the document");
            return std::nullopt;
        }
        return root;
    }

    // The object at `at` (a '{') with its members; only on a document already checked.
    ObjectLayout object(qsizetype at)
    {
        ObjectLayout object;
        object.open = at;
        // The position is set anew, so one Scanner can serve several objects in turn. The results
        // of string() and value() are ignored below because the document has already passed
        // document().
        m_pos = at + 1;
        skipSpace();
        if (peek() == '}') {
            object.close = m_pos;
            return object;
        }
        for (;;) {
            skipSpace();
            Member member;
            member.keyStart = m_pos;
            string(&member.key);
            member.keyEnd = m_pos;
            skipSpace();
            ++m_pos; // ':'
            skipSpace();
            member.valueStart = m_pos;
            member.first = peek();
            value();
            member.valueEnd = m_pos;
            object.members.append(member);
            skipSpace();
            if (peek() != ',') {
                object.close = m_pos;
                return object;
            }
            ++m_pos;
        }
    }

    QString error;

private:
    char peek() const { return m_pos < m_text.size() ? m_text[m_pos] : '\0'; }

    void skipSpace()
    {
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
    }

    bool fail(const char *expected)
    {
        if (error.isEmpty())
            error = QStringLiteral("offset %1: expected %2").arg(m_pos).arg(QLatin1String(expected));
        return false;
    }

    // Steps over one value and leaves m_pos right after it. Each turn of the outer loop reads the
    // start of a value, and the inner loop reads the commas and closing brackets behind it. For
    // {"a":[1]} the stack grows to '{' and '[', the 1 completes an item, then ']' and '}' each pop
    // one entry and the empty stack ends the walk.
    bool value()
    {
        std::vector<char> open; // '{' or '[' of every container around the position
        for (;;) {
            skipSpace();
            const char c = peek();
            if (c == '{' || c == '[') {
                ++m_pos;
                skipSpace();
                if (peek() == (c == '{' ? '}' : ']')) {
                    ++m_pos;
                } else {
                    open.push_back(c);
                    if (c == '{' && !memberHead())
                        return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            // A value is complete: close containers until one expects a further item.
            for (;;) {
                // Tested before white space is skipped, so m_pos stays at the value's own end.
                // valueEnd relies on that, and with it replaceValue(), which would otherwise
                // swallow the space behind a value.
                if (open.empty())
                    return true;
                skipSpace();
                const char next = peek();
                const char close = open.back() == '{' ? '}' : ']';
                if (next == ',') {
                    ++m_pos;
                    // After a comma in an object a key must follow, which refuses {"a":1,}. In an
                    // array the outer loop demands a value instead, which refuses [1,].
                    if (open.back() == '{' && !memberHead())
                        return false;
                    break;
                }
                if (next != close)
                    return fail(close == '}' ? "',' or '}'" : "',' or ']'");
                ++m_pos;
                open.pop_back();
            }
        }
    }

    bool memberHead()
    {
        skipSpace();
        if (peek() != '"')
            return fail("a key");
        if (!string(nullptr))
            return false;
        skipSpace();
        if (peek() != ':')
            return fail("':'");
        ++m_pos;
        return true;
    }

    bool scalar()
    {
        const char c = peek();
        if (c == '"')
            return string(nullptr);
        if (c == '-' || isDigit(c))
            return number();
        for (const char *word : {"true", "false", "null"}) {
            if (QByteArrayView(m_text).sliced(m_pos).startsWith(QByteArrayView(word))) {
                m_pos += qsizetype(qstrlen(word));
                return true;
            }
        }
        return fail("a value");
    }

    bool digits()
    {
        if (!isDigit(peek()))
            return fail("a digit");
        while (isDigit(peek()))
            ++m_pos;
        return true;
    }

    bool number()
    {
        if (peek() == '-')
            ++m_pos;
        // A leading zero stands alone: in 012 the 1 is left over and value() then refuses it.
        if (peek() == '0')
            ++m_pos;
        else if (!digits())
            return false;
        if (peek() == '.') {
            ++m_pos;
            if (!digits())
                return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digits())
                return false;
        }
        return true;
    }

    // A string at the position; its text decoded into `decoded` when given.
    bool string(QString *decoded)
    {
        ++m_pos; // the opening quote
        qsizetype runStart = m_pos;
        // Copies the plain bytes since the last escape. It must run before m_pos moves past the
        // backslash or closing quote, or that byte would end up in the key.
        auto flush = [&] {
            if (decoded)
                decoded->append(QString::fromUtf8(m_text.constData() + runStart, m_pos - runStart));
        };
        for (;;) {
            if (m_pos >= m_text.size())
                return fail("'\"'");
            // Unsigned, because where char is signed the bytes of non-ASCII text are negative and
            // would count as control characters.
            const auto c = static_cast<unsigned char>(m_text[m_pos]);
            if (c == '"') {
                flush();
                ++m_pos;
                return true;
            }
            if (c < 0x20)
                return fail("a string without control characters");
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            flush();
            ++m_pos;
            const char escape = peek();
            char16_t unit = 0;
            switch (escape) {
            case '"': case '\\': case '/': unit = char16_t(escape); break;
            case 'b': unit = u'\b'; break;
            case 'f': unit = u'\f'; break;
            case 'n': unit = u'\n'; break;
            case 'r': unit = u'\r'; break;
            case 't': unit = u'\t'; break;
            case 'u':
                for (int i = 1; i <= 4; ++i) {
                    const int digit = m_pos + i < m_text.size() ? hexValue(m_text[m_pos + i]) : -1;
                    if (digit < 0)
                        return fail("four hexadecimal digits");
                    unit = char16_t(unit * 16 + digit);
                }
                m_pos += 4;
                break;
            default:
                return fail("an escape");
            }
            ++m_pos;
            // Surrogate halves arrive one escape at a time and pair up in the string.
            if (decoded)
                decoded->append(QChar(unit));
            runStart = m_pos;
        }
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

struct Occurrence {
    ObjectLayout parent;
    int index = 0;
    bool inEffect = false; // the last occurrence, inside objects that are in effect
};

// Every member at `path` below the object at `at`, in document order, following every
// occurrence of each key on the way.
void collect(Scanner &scanner, qsizetype at, const QStringList &path, int depth, bool inEffect, QList<Occurrence> *out)
{
    // The layout is complete before the recursion moves the shared scanner elsewhere. Recursion
    // goes as deep as the path, not as the document's nesting, and the path must not be empty.
    const ObjectLayout object = scanner.object(at);
    int last = -1;
    for (int i = 0; i < object.members.size(); ++i) {
        if (object.members[i].key == path[depth])
            last = i;
    }
    for (int i = 0; i < object.members.size(); ++i) {
        const Member &member = object.members[i];
        if (member.key != path[depth])
            continue;
        // In {"a":{"x":1},"a":{"x":2}} both x are found for the path a, x, but only the second is
        // in effect, because the flag is handed down from the last a.
        const bool memberInEffect = inEffect && i == last;
        if (depth + 1 == path.size())
            out->append({object, i, memberInEffect});
        else if (member.first == '{')
            collect(scanner, member.valueStart, path, depth + 1, memberInEffect, out);
    }
}

// How text inserted into an object is laid out, taken from what is around it.
struct Layout {
    bool multiline = false;
    QByteArray newline = "\n";
    QByteArray unit = "  "; // one level of indentation
    QByteArray indent; // of the object's members
    QByteArray colon = ": "; // between a key and its value, colon included
    QByteArray space; // after a comma, on one line
};

// QJsonDocument takes only an object or array at its top, so the value is wrapped in an array and
// the brackets are cut off: [true] gives true. Keys come through here too, to be quoted and
// escaped.
QByteArray scalarText(const QJsonValue &value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// `indent` belongs to the line on which the value begins; items go one unit deeper and the closing
// bracket returns to it. With two spaces for both, a multi-line {"b": 1} has "b" at four spaces
// and '}' at two. Keys come out in QJsonObject's sorted order.
QByteArray write(const QJsonValue &value, const Layout &layout, const QByteArray &indent)
{
    if (!value.isObject() && !value.isArray())
        return scalarText(value);
    const bool isObject = value.isObject();
    QList<QByteArray> items;
    if (isObject) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            items << scalarText(it.key()) + layout.colon + write(it.value(), layout, indent + layout.unit);
    } else {
        for (const QJsonValue &item : value.toArray())
            items << write(item, layout, indent + layout.unit);
    }
    const QByteArray open = isObject ? "{" : "[";
    const QByteArray close = isObject ? "}" : "]";
    if (items.isEmpty())
        return open + close;
    if (!layout.multiline)
        return open + items.join("," + layout.space) + close;
    QByteArray text = open;
    for (qsizetype i = 0; i < items.size(); ++i)
        text += (i ? "," : "") + layout.newline + indent + layout.unit + items[i];
    return text + layout.newline + indent + close;
}

// Wraps from the innermost key outwards: the path b, c with the value 1 gives {"b":{"c":1}}. An
// empty path returns the value itself.
QJsonValue nest(const QStringList &path, const QJsonValue &value)
{
    QJsonValue result = value;
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        result = QJsonObject{{path[i], result}};
    return result;
}

class Edit {
public:
    explicit Edit(QByteArray &text)
        : m_text(text)
    {
    }

    // The indentation of the line on which `at` lies.
    QByteArray lineIndent(qsizetype at) const
    {
        qsizetype start = m_text.lastIndexOf('\n', at - 1) + 1;
        qsizetype end = start;
        while (end < m_text.size() && (m_text[end] == ' ' || m_text[end] == '\t'))
            ++end;
        return m_text.mid(start, end - start);
    }

    // The first indentation in the document, for objects that show none of their own.
    QByteArray documentUnit() const
    {
        // A checked document has no raw line end inside a string, so each '\n' found here is
        // layout. Lines that hold just white space are passed over.
        for (qsizetype at = m_text.indexOf('\n'); at >= 0; at = m_text.indexOf('\n', at + 1)) {
            const QByteArray indent = lineIndent(at + 1);
            const qsizetype next = at + 1 + indent.size();
            if (!indent.isEmpty() && next < m_text.size() && !isSpace(m_text[next]))
                return indent;
        }
        return "  ";
    }

    Layout layoutOf(const ObjectLayout &object, qsizetype rootOpen, qsizetype rootClose) const
    {
        Layout layout;
        layout.newline = m_text.contains("\r\n") ? "\r\n" : "\n";
        const QByteArray outer = lineIndent(object.open);
        if (!object.members.isEmpty()) {
            // The white space between two members where there are two ("a": 1, "b": 2 has
            // none after the brace but one after the comma), else after the brace.
            const QList<Member> &members = object.members;
            QByteArray before = m_text.mid(object.open + 1, members.first().keyStart - object.open - 1);
            if (members.size() > 1) {
                const QByteArray between = m_text.mid(members[0].valueEnd, members[1].keyStart - members[0].valueEnd);
                before = between.mid(between.indexOf(',') + 1);
            }
            const Member &last = members.last();
            const QByteArray colon = m_text.mid(last.keyEnd, last.valueStart - last.keyEnd);
            layout.colon = colon.contains('\n') ? QByteArray(": ") : colon;
            layout.multiline = before.contains('\n');
            if (layout.multiline) {
                layout.indent = before.mid(before.lastIndexOf('\n') + 1);
                // With the object's line at two spaces and its members at six, the unit is four.
                // Members no deeper than that line, or indented with other characters, show no
                // unit, and the document's first indentation serves instead.
                layout.unit = layout.indent.size() > outer.size() && layout.indent.startsWith(outer)
                    ? layout.indent.mid(outer.size())
                    : documentUnit();
            } else {
                layout.space = before;
            }
            return layout;
        }
        const QByteArray inner = m_text.mid(object.open + 1, object.close - object.open - 1);
        layout.multiline = m_text.mid(rootOpen, rootClose - rootOpen).contains('\n');
        layout.unit = documentUnit();
        layout.indent = outer + layout.unit;
        // In a one-line document {} becomes {"b":1}, while { } becomes { "b": 1 }.
        layout.colon = layout.multiline || !inner.isEmpty() ? ": " : ":";
        layout.space = inner.isEmpty() ? "" : " ";
        return layout;
    }

    void insertMember(const ObjectLayout &object, const Layout &layout, const QString &key, const QJsonValue &value)
    {
        const QByteArray member = scalarText(key) + layout.colon + write(value, layout, layout.indent);
        if (!object.members.isEmpty()) {
            const QByteArray gap = layout.multiline ? layout.newline + layout.indent : layout.space;
            // Goes in right behind the last value, so the white space before '}' ends up between
            // the new member and the brace.
            m_text.insert(object.members.last().valueEnd, "," + gap + member);
            return;
        }
        // An empty object keeps the white space it had before its '}'.
        const QByteArray inner = m_text.mid(object.open + 1, object.close - object.open - 1);
        QByteArray piece;
        // A line end already inside the braces still carries the '}', so none is added; for a bare
        // {} the next branch has to bring its own.
        if (inner.contains('\n'))
            piece = layout.newline + layout.indent + member;
        else if (layout.multiline)
            piece = layout.newline + layout.indent + member + layout.newline + lineIndent(object.open);
        else
            piece = layout.space + member;
        m_text.insert(object.open + 1, piece);
    }

    void replaceValue(const ObjectLayout &object, const Layout &layout, int index, const QJsonValue &value)
    {
        const Member &member = object.members[index];
        const QByteArray indent = layout.multiline ? lineIndent(member.keyStart) : QByteArray();
        m_text.replace(member.valueStart, member.valueEnd - member.valueStart, write(value, layout, indent));
    }

    // Takes the member out with the comma and white space that joined it to the others.
    void removeMember(const ObjectLayout &object, int index)
    {
        const QList<Member> &members = object.members;
        qsizetype from = 0;
        qsizetype to = 0;
        // A sole member goes with the white space before it, so { "a": 1 } becomes { }. The first
        // of several goes up to the next key, which takes its place: {"a":1, "b":2} becomes
        // {"b":2}. A later one goes from the end of the value before it, comma included, which
        // leaves {"a":1}.
        if (members.size() == 1) {
            from = object.open + 1;
            to = members[0].valueEnd;
        } else if (index == 0) {
            from = members[0].keyStart;
            to = members[1].keyStart;
        } else {
            from = members[index - 1].valueEnd;
            to = members[index].valueEnd;
        }
        m_text.remove(from, to - from);
    }

private:
    QByteArray &m_text;
};
} // namespace

JSONEditor::JSONEditor(const QByteArray &utf8)
    : m_text(utf8)
{
    // Keys are decoded with fromUtf8(), which turns bad bytes into replacement characters and
    // could make different keys equal, so such text is refused first. Stateless makes a sequence
    // cut off at the end count as an error.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(utf8);
    if (decoder.hasError()) {
        m_error = QStringLiteral("not UTF-8");
        return;
    }
    Scanner scanner(m_text);
    if (!scanner.document())
        m_error = scanner.error;
}

bool JSONEditor::remove(const QStringList &path)
{
    if (!isValid() || path.isEmpty())
        return false;
    bool removed = false;
    for (;;) {
        Scanner scanner(m_text);
        const qsizetype root = *scanner.document();
        QList<Occurrence> found;
        collect(scanner, root, path, 0, true, &found);
        if (found.isEmpty())
            return removed;
        // From {"a":1,"b":2,"a":3} the first turn leaves {"b":2,"a":3} and the second {"b":2}. An
        // object emptied this way stays in the document.
        Edit(m_text).removeMember(found.first().parent, found.first().index);
        removed = true;
    }
}

void JSONEditor::set(const QStringList &path, const QJsonValue &value)
{
    if (!isValid() || path.isEmpty())
        return;
    const QByteArray original = m_text;
    // Every occurrence but the one in effect goes, so that no reader sees an old value.
    for (;;) {
        Scanner scanner(m_text);
        const qsizetype root = *scanner.document();
        QList<Occurrence> found;
        collect(scanner, root, path, 0, true, &found);
        // Only members at the end of the path are removed, not outdated objects on the way:
        // {"a":{"x":1},"a":{"x":2}} keeps both a, the first one empty. At most one occurrence is
        // in effect, so the loop ends with one or none left.
        const auto stale = std::find_if(found.cbegin(), found.cend(), [](const Occurrence &o) { return !o.inEffect; });
        if (stale == found.cend())
            break;
        Edit(m_text).removeMember(stale->parent, stale->index);
    }

    Scanner scanner(m_text);
    const qsizetype root = *scanner.document();
    ObjectLayout object = scanner.object(root);
    // Kept apart because `object` moves down the path while layoutOf() still needs the extent of
    // the root.
    const qsizetype rootClose = object.close;
    Edit edit(m_text);
    // Goes down one key per turn. Both edits leave the loop, so the offsets in `object` and `root`
    // are never used on changed text.
    for (qsizetype depth = 0; depth < path.size(); ++depth) {
        int last = -1;
        for (int i = 0; i < object.members.size(); ++i) {
            if (object.members[i].key == path[depth])
                last = i;
        }
        const Layout layout = edit.layoutOf(object, root, rootClose);
        const QJsonValue rest = nest(path.mid(depth + 1), value);
        if (last < 0) {
            edit.insertMember(object, layout, path[depth], rest);
            break;
        }
        // With the path a, b and the value 1, {"a":5} becomes {"a":{"b":1}}: `rest` already holds
        // the remaining keys, nested.
        if (depth + 1 == path.size() || object.members[last].first != '{') {
            edit.replaceValue(object, layout, last, rest);
            break;
        }
        object = scanner.object(object.members[last].valueStart);
    }

    // What was written must read back; a document that would not is left as it was.
    Scanner check(m_text);
    if (!check.document()) {
        // The error stays set, so isValid() is false from now on and later edits are refused,
        // while text() again returns the document as it was before this call.
        m_error = QStringLiteral("the edited document does not parse: ") + check.error;
        m_text = original;
    }
}
