#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Edits a TOML document line by line while leaving everything it does not touch
// byte for byte as it was (comments, layout, other tables). It reads the document's
// structure (table headers, keys, and the extent of every value, multi-line strings
// and arrays included) so that a line inside a string is never taken for a header,
// and it refuses a document it cannot read rather than guess.
class TOMLEditor {
public:
    explicit TOMLEditor(const QString &text);

    bool isValid() const { return m_error.isEmpty(); }
    // Line number and what was expected there, for the log; never the file's content.
    QString error() const { return m_error; }

    // Drops every table whose header path begins with `path`, with everything up to the
    // next table that is not one of them (comment lines directly above that table stay
    // with it), and every key whose full path begins with `path`, wherever it is
    // written. Returns whether anything was dropped.
    bool remove(const QStringList &path);

    // Whether a table with this path can be added at the end: nothing left in the
    // document defines one of its parents as a plain value or an array of tables.
    bool canAppendTable(const QStringList &path) const;

    // The remaining lines joined with line feeds.
    QString text() const;

private:
    struct Statement {
        enum class Kind { table, arrayTable, keyValue };
        Kind kind;
        QStringList path; // full key path (a key's path includes its table's)
        int firstLine;
        int lastLine;
    };

    class Parser;

    QStringList m_lines;
    QList<Statement> m_statements;
    QList<bool> m_dropped;
    QList<bool> m_inStatement;
    QString m_error;
};
