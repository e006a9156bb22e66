#pragma once

#include "styles/TableStyle.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Finds the first table in copied content and writes a table again in the two forms
// that spreadsheets and word processors paste. A table is a list of rows of cell
// texts; rows may differ in length and the first row is the header. Pure functions,
// safe on any thread.
class TableExtractor {
public:
    using Table = QList<QStringList>;

    // Empty cells that row and column spans may add to one table; spans beyond this
    // budget count as single cells, so crafted spans cannot explode memory.
    static constexpr qsizetype maximumSpanPadding = 250000;

    // The first table found: a Markdown table in the text, else an HTML table in the
    // HTML (UTF-8, invalid sequences replaced), else tab-separated lines of the text.
    static std::optional<Table> rows(const std::optional<QString> &text, const std::optional<QByteArray> &html);

    // Tab-separated lines, one per row, no line feed after the last; tabs and line
    // breaks inside cells become spaces.
    static QString tsv(const Table &table);

    // One HTML table element with inline styles; the first row is the header row.
    // The border colour is normalised again, so a colour assigned to the style by
    // hand never reaches the markup as it stands.
    static QString html(const Table &table, const TableStyle &style);

    // The first top-level table of the Markdown text (one inside a quote or a list is
    // not looked at), each cell as the plain text of its runs.
    static std::optional<Table> markdownRows(const QString &text);

    // The HTML table of the first table element; column and row spans are laid out
    // as a spreadsheet does (the text in the first cell, empty cells for the rest).
    // Runs in linear time on any input.
    static std::optional<Table> htmlRows(QStringView html);

    // At least two non-blank lines, each holding a tab; cells are not trimmed.
    static std::optional<Table> tabRows(const QString &text);

    // The text of an HTML cell's inner markup: line-break tags become spaces, other
    // tags go, character references are decoded once, the ends are trimmed and inner
    // tabs and line breaks become spaces.
    static QString cellText(QStringView markup);
};
