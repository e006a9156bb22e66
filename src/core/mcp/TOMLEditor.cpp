/*
 * Removes tables and keys from TOML text by marking whole lines as dropped and joining the rest.
 * The constructor splits the text at line feeds and runs Parser over the same text once, which
 * yields statements with key paths and line ranges. remove() turns those ranges into marks in
 * m_dropped, canAppendTable() looks at statements still kept, and text() joins the unmarked lines.
 * The statement list stays as parsed, so later calls depend on the marks and not on a fresh
 * reading.
 */
#include "mcp/TOMLEditor.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
// Compares whole keys: a.b is a prefix of a.b.c but not of a.bc. An empty prefix matches every
// path. The size test comes first because std::equal reads as many elements of path as prefix has.
bool startsWith(const QStringList &path, const QStringList &prefix)
{
    return path.size() >= prefix.size() && std::equal(prefix.cbegin(), prefix.cend(), path.cbegin());
}

bool isBareKeyChar(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// Booleans, integers (decimal, hexadecimal, octal, binary), floats, and offset or
// local dates and times (seconds optional, as newer TOML allows).
const QRegularExpression &scalarPattern()
{
    // An underscore may stand only between two digits, so 1_000 matches while 1__0 and 1_ do not.
    // Dates are checked for their form and not against the calendar.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:true|false"
        "|[+-]?(?:0|[1-9](?:_?[0-9])*)"
        "|0x[0-9A-Fa-f](?:_?[0-9A-Fa-f])*|0o[0-7](?:_?[0-7])*|0b[01](?:_?[01])*"
        "|[+-]?(?:0|[1-9](?:_?[0-9])*)(?:\\.[0-9](?:_?[0-9])*(?:[eE][+-]?[0-9](?:_?[0-9])*)?|[eE][+-]?[0-9](?:_?[0-9])*)"
        "|[+-]?(?:inf|nan)"
        "|[0-9]{4}-[0-9]{2}-[0-9]{2}(?:[Tt ][0-9]{2}:[0-9]{2}(?::[0-9]{2}(?:\\.[0-9]+)?)?(?:[Zz]|[+-][0-9]{2}:[0-9]{2})?)?"
        "|[0-9]{2}:[0-9]{2}(?::[0-9]{2}(?:\\.[0-9]+)?)?"
        ")$"));
    return pattern;
}
} // namespace

// Reads the text in one forward pass with m_pos as the position. Values are walked to find where
// they stop, and their content is thrown away. Errors travel through m_error: fail() moves the
// position to the end, so the loops run dry and callers need no check after each step.
class TOMLEditor::Parser {
public:
    // Holds a reference to the text and a pointer to the list, so both must outlive the parser.
    // m_lineStarts gets one entry per line feed plus one, the same count as the editor's split,
    // which lets line numbers index its lists.
    Parser(const QString &text, QList<Statement> *statements)
        : m_text(text)
        , m_statements(statements)
    {
        m_lineStarts << 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n')
                m_lineStarts << i + 1;
        }
    }

    // Empty when the whole document was read.
    QString run()
    {
        // The path of the latest header, put before the keys under it: after [a], the line b.c = 1
        // has the path a, b, c.
        QStringList table;
        while (m_error.isEmpty()) {
            skipSpaces();
            if (atEnd())
                break;
            if (takeNewline())
                continue;
            if (peek() == u'#') {
                skipComment();
                continue;
            }
            const int firstLine = lineAt(m_pos);
            if (peek() == u'[') {
                // The two brackets must touch: in "[ [a]]" the second one reaches key(), which
                // rejects it.
                const bool array = peek(1) == u'[';
                m_pos += array ? 2 : 1;
                skipSpaces();
                const QStringList path = key();
                skipSpaces();
                expect(u']');
                if (array)
                    expect(u']');
                endOfStatement();
                // After a failure key() may have returned text that is no key, so leave before it
                // becomes the current table.
                if (!m_error.isEmpty())
                    break;
                table = path;
                m_statements->append({array ? Statement::Kind::arrayTable : Statement::Kind::table, path, firstLine, firstLine});
            } else {
                const QStringList path = table + key();
                skipSpaces();
                expect(u'=');
                skipSpaces();
                value(0);
                const int lastLine = lineAt(qMax<qsizetype>(m_pos - 1, 0));
                endOfStatement();
                if (!m_error.isEmpty())
                    break;
                m_statements->append({Statement::Kind::keyValue, path, firstLine, lastLine});
            }
        }
        return m_error;
    }

private:
    static constexpr int maximumNesting = 100;

    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Past the end this gives a null character, so look-ahead needs no length check of its
        // own.
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    bool lookingAt(QLatin1StringView s) const { return QStringView(m_text).mid(m_pos).startsWith(s); }

    int lineAt(qsizetype position) const
    {
        return int(std::upper_bound(m_lineStarts.cbegin(), m_lineStarts.cend(), position) - m_lineStarts.cbegin()) - 1;
    }

    void fail(const char *what)
    {
        // The first error wins, as the jump to the end makes callers fail again. The position can
        // already lie past the end after an escape cut off there, hence qMin.
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(lineAt(qMin(m_pos, m_text.size())) + 1).arg(QLatin1String(what));
        m_pos = m_text.size();
    }

    void expect(QChar c)
    {
        if (peek() == c)
            ++m_pos;
        else
            fail("unexpected character");
    }

    void skipSpaces()
    {
        while (peek() == u' ' || peek() == u'\t')
            ++m_pos;
    }

    bool takeNewline()
    {
        if (peek() == u'\n') {
            ++m_pos;
            return true;
        }
        if (peek() == u'\r' && peek(1) == u'\n') {
            m_pos += 2;
            return true;
        }
        return false;
    }

    void skipComment()
    {
        while (!atEnd() && peek() != u'\n' && !(peek() == u'\r' && peek(1) == u'\n'))
            ++m_pos;
    }

    // Spaces, comments and line breaks, as allowed between the elements of an array.
    void skipBlank()
    {
        for (;;) {
            skipSpaces();
            if (peek() == u'#')
                skipComment();
            if (!takeNewline())
                return;
        }
    }

    void endOfStatement()
    {
        skipSpaces();
        if (peek() == u'#')
            skipComment();
        if (!atEnd() && !takeNewline())
            fail("expected the end of the line");
    }

    QStringList key()
    {
        QStringList path;
        for (;;) {
            skipSpaces();
            path << simpleKey();
            skipSpaces();
            if (peek() != u'.')
                return path;
            ++m_pos;
        }
    }

    QString simpleKey()
    {
        // Quoted keys are decoded, so "name" and name compare equal in remove().
        if (peek() == u'"')
            return basicString();
        if (peek() == u'\'')
            return literalString();
        const qsizetype start = m_pos;
        while (isBareKeyChar(peek()))
            ++m_pos;
        if (m_pos == start)
            fail("expected a key");
        return m_text.mid(start, m_pos - start);
    }

    // One-line basic string; returns its decoded text (keys need it).
    QString basicString()
    {
        ++m_pos;
        QString out;
        for (;;) {
            if (atEnd() || peek() == u'\n' || peek() == u'\r') {
                fail("unterminated string");
                return out;
            }
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return out;
            if (c != u'\\') {
                out += c;
                continue;
            }
            const QChar escaped = peek();
            // Moves on even at the end of the text, where the null character from peek() lands in
            // the default case and is reported.
            ++m_pos;
            switch (escaped.unicode()) {
            case 'b': out += u'\b'; break;
            case 't': out += u'\t'; break;
            case 'n': out += u'\n'; break;
            case 'f': out += u'\f'; break;
            case 'r': out += u'\r'; break;
            case 'e': out += QChar(0x1B); break;
            case '"': out += u'"'; break;
            case '\\': out += u'\\'; break;
            case 'x': out += hexCharacter(2); break;
            case 'u': out += hexCharacter(4); break;
            case 'U': out += hexCharacter(8); break;
            default: fail("invalid escape"); return out;
            }
        }
    }

    QString hexCharacter(int digits)
    {
        bool ok = false;
        const uint code = m_text.mid(m_pos, digits).toUInt(&ok, 16);
        // mid() returns fewer characters near the end of the text, so the length is tested apart
        // from the conversion. Surrogates are refused because they are not characters by
        // themselves.
        if (!ok || m_pos + digits > m_text.size() || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            fail("invalid escape");
            return {};
        }
        m_pos += digits;
        const char32_t scalar = code;
        return QString::fromUcs4(&scalar, 1);
    }

    QString literalString()
    {
        const qsizetype start = ++m_pos;
        while (!atEnd() && peek() != u'\'' && peek() != u'\n' && peek() != u'\r')
            ++m_pos;
        if (peek() != u'\'') {
            fail("unterminated string");
            return {};
        }
        return m_text.mid(start, m_pos++ - start);
    }

    // """...""" or '''...''': may span lines; up to two quotes may stand right before
    // the closing three.
    void multiLineString(QChar quote)
    {
        m_pos += 3;
        for (;;) {
            if (atEnd()) {
                fail("unterminated string");
                return;
            }
            // A backslash takes the next character with it, so an escaped quote cannot count
            // towards the closing three. Literal strings have no escapes and skip this.
            if (quote == u'"' && peek() == u'\\') {
                m_pos += 2;
                continue;
            }
            if (peek() == quote && peek(1) == quote && peek(2) == quote) {
                m_pos += 3;
                for (int extra = 0; extra < 2 && peek() == quote; ++extra)
                    ++m_pos;
                return;
            }
            ++m_pos;
        }
    }

    void value(int depth)
    {
        // Bounds the recursion. A statement's own value has depth 0 and each array or inline table
        // adds 1, so depth 100 is read and 101 refused.
        if (depth > maximumNesting) {
            fail("values nested too deeply");
            return;
        }
        const QChar c = peek();
        if (c == u'"') {
            if (lookingAt(QLatin1StringView("\"\"\"")))
                multiLineString(u'"');
            else
                basicString();
        } else if (c == u'\'') {
            if (lookingAt(QLatin1StringView("'''")))
                multiLineString(u'\'');
            else
                literalString();
        } else if (c == u'[') {
            ++m_pos;
            for (;;) {
                skipBlank();
                if (peek() == u']') {
                    ++m_pos;
                    return;
                }
                value(depth + 1);
                skipBlank();
                // After a comma the loop comes back to the bracket test, so a trailing comma is
                // accepted. After a failed element neither character is found and the loop ends.
                if (peek() == u',')
                    ++m_pos;
                else if (peek() != u']')
                    return fail("expected , or ] in an array");
            }
        } else if (c == u'{') {
            ++m_pos;
            for (;;) {
                skipBlank();
                if (peek() == u'}') {
                    ++m_pos;
                    return;
                }
                // Keys in an inline table are checked but not recorded: a = { b = 1 } is one
                // statement with the path a.
                key();
                skipSpaces();
                expect(u'=');
                skipSpaces();
                value(depth + 1);
                skipBlank();
                if (peek() == u',')
                    ++m_pos;
                else if (peek() != u'}')
                    return fail("expected , or } in an inline table");
            }
        } else {
            scalar();
        }
    }

    void scalar()
    {
        static const QString stops = QStringLiteral(" \t\r\n,]}#");
        const qsizetype start = m_pos;
        auto run = [&] {
            while (!atEnd() && !stops.contains(peek()))
                ++m_pos;
        };
        run();
        // A date and a time may be separated by one space.
        static const QRegularExpression dateOnly(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
        // In 1979-05-27 07:32 the first run stops at the space; two digits and a colon behind it
        // show that a time follows, so the value goes on.
        if (peek() == u' ' && peek(1).isDigit() && peek(2).isDigit() && peek(3) == u':'
            && dateOnly.match(QStringView(m_text).mid(start, m_pos - start)).hasMatch()) {
            ++m_pos;
            run();
        }
        if (!scalarPattern().match(QStringView(m_text).mid(start, m_pos - start)).hasMatch())
            fail("expected a value");
    }

    const QString &m_text;
    QList<Statement> *m_statements;
    QList<qsizetype> m_lineStarts;
    qsizetype m_pos = 0;
    QString m_error;
};

TOMLEditor::TOMLEditor(const QString &text)
    : m_lines(text.split(u'\n'))
{
    m_dropped.fill(false, m_lines.size());
    m_inStatement.fill(false, m_lines.size());
    // The parser lives for this expression only. After an error m_statements holds what was read
    // before it, and isValid() keeps remove() and canAppendTable() from using that.
    m_error = Parser(text, &m_statements).run();
    for (const Statement &statement : std::as_const(m_statements)) {
        for (int line = statement.firstLine; line <= statement.lastLine; ++line)
            m_inStatement[line] = true;
    }
}

bool TOMLEditor::remove(const QStringList &path)
{
    if (!isValid())
        return false;
    bool removed = false;
    auto drop = [&](int from, int to) {
        for (int line = from; line <= to; ++line)
            m_dropped[line] = true;
        removed = removed || from <= to;
    };

    for (qsizetype i = 0; i < m_statements.size(); ++i) {
        const Statement &statement = m_statements[i];
        if (statement.kind == Statement::Kind::keyValue) {
            if (startsWith(statement.path, path))
                drop(statement.firstLine, statement.lastLine);
            continue;
        }
        if (!startsWith(statement.path, path))
            continue;
        // Our table runs to the next table that is not ours.
        qsizetype next = i + 1;
        while (next < m_statements.size()
               && (m_statements[next].kind == Statement::Kind::keyValue || startsWith(m_statements[next].path, path)))
            ++next;
        // Without a later table the range runs to the last line, including the empty piece that
        // split leaves after a final line feed.
        int last = int(m_lines.size()) - 1;
        if (next < m_statements.size()) {
            last = m_statements[next].firstLine - 1;
            // Comment lines directly above the next table describe that table.
            while (last > statement.lastLine && !m_inStatement[last] && m_lines[last].trimmed().startsWith(u'#'))
                --last;
        }
        drop(statement.firstLine, last);
        // The keys in between went with the table, so the loop goes on at next.
        i = next - 1;
    }
    return removed;
}

bool TOMLEditor::canAppendTable(const QStringList &path) const
{
    if (!isValid())
        return false;
    for (const Statement &statement : m_statements) {
        // Only shorter paths can be parents. A statement is judged by its first line, since
        // remove() drops its lines together.
        if (m_dropped[statement.firstLine] || statement.path.size() >= path.size() || !startsWith(path, statement.path))
            continue;
        // A parent that is a plain table may gain a subtable. A key such as a = { b = 1 } blocks
        // a.c, and so does [[a]].
        if (statement.kind != Statement::Kind::table)
            return false;
    }
    return true;
}

QString TOMLEditor::text() const
{
    QStringList kept;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (!m_dropped[i])
            kept << m_lines[i];
    }
    // Splitting took away line feeds only, so lines that ended in a carriage return still have it.
    return kept.join(u'\n');
}
