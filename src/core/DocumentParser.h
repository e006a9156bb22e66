#pragma once

#include "DocumentBlock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Maps the node tree of cmark-gfm (CommonMark with the GitHub table, strikethrough and
// task-list extensions, smart punctuation on) to document blocks. One parser value
// per document; it collects the warnings it meets, in order, duplicates included.
class DocumentParser {
public:
    // Containers (quotes and lists) nested deeper than this are flattened into their
    // parent: their blocks stay, in order, without further nesting.
    static constexpr int maximumNesting = 32;
    // Table cells one document may hold; a table that would pass it keeps the rows
    // that fit, and its further lines stay as paragraph text.
    static constexpr qsizetype maximumTableCells = 200000;

    QList<DocumentBlock> parse(const QString &normalizedText);

    const QStringList &warnings() const { return m_warnings; }

    // Inserts line breaks in `utf8` so that no table holds more cells than `budget`
    // allows (counting generously, before parsing). Returns whether it changed anything.
    static bool limitTableCells(QByteArray &utf8, qsizetype budget);

private:
    QStringList m_warnings;
};
