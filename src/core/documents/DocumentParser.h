#pragma once

#include "documents/DocumentBlock.h"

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
    // The same text as UTF-8.
    QList<DocumentBlock> parse(QByteArray utf8);

    const QStringList &warnings() const { return m_warnings; }
    // How many lines of long table rows the last parse read cut short and joined again
    // (see WideTableRows); 0 when the text was parsed as it stands.
    qsizetype cutLines() const { return m_cutLines; }

    // Inserts line breaks in `utf8` so that no table holds more cells than `budget`
    // allows (counting generously, before parsing). Returns whether it changed anything.
    static bool limitTableCells(QByteArray &utf8, qsizetype budget);

    // Quote and list markers that open containers on one line: beyond this many, the
    // next marker is escaped and the rest of the line is text. Every later line that
    // continues a paragraph lazily costs the parser one step per open container.
    static constexpr int maximumMarkersPerLine = 40;
    static bool limitLineNesting(QByteArray &utf8, int maximumMarkers);

    // Unclosed image openers ("![") make the parser revisit each of them for every
    // later link in the same paragraph. Where their product in one stretch between
    // blank lines passes this, the image openers there are escaped and stay as text.
    static constexpr qint64 maximumImageLinkWork = 100000000;
    static bool limitImageOpeners(QByteArray &utf8, qint64 maximumWork);

private:
    QStringList m_warnings;
    qsizetype m_cutLines = 0;
};
