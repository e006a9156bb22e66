#pragma once

#include "documents/TextRun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ListEntry;

// One block of a Markdown document. A tagged value: `kind` says which of the fields
// below carry the block's content; the others stay empty. Quotes and list items hold
// further blocks, so the type is recursive.
struct DocumentBlock {
    enum class Kind { paragraph, heading, quote, list, code, table, rule };

    Kind kind = Kind::paragraph;
    // paragraph, heading
    QList<TextRun> runs;
    // heading: 1...6
    int level = 0;
    // quote
    QList<DocumentBlock> blocks;
    // list: absent for a bullet list, else the first number (0 allowed)
    std::optional<qint64> start;
    QList<ListEntry> items;
    // code: the literal text (usually ending in a line feed) and the fence's info string
    QString text;
    std::optional<QString> language;
    // table: row 0 is the header; rows may differ in length. One of "left", "center",
    // "right" per column of the delimiter row.
    QList<TableRow> rows;
    QStringList alignments;

    static DocumentBlock paragraph(QList<TextRun> runs);
    static DocumentBlock heading(int level, QList<TextRun> runs);
    static DocumentBlock quote(QList<DocumentBlock> blocks);
    static DocumentBlock list(std::optional<qint64> start, QList<ListEntry> items);
    static DocumentBlock code(QString text, std::optional<QString> language = std::nullopt);
    static DocumentBlock table(QList<TableRow> rows, QStringList alignments);
    static DocumentBlock rule();

    // The code text without the line breaks at its ends (what plain text and RTF show).
    QStringView trimmedCode() const;

    bool operator==(const DocumentBlock &other) const;
};

// One list item: its blocks (usually a paragraph first, nested lists after it) and,
// for a task item, whether it is checked.
struct ListEntry {
    QList<DocumentBlock> blocks;
    std::optional<bool> checked;

    bool operator==(const ListEntry &other) const = default;
};
