#pragma once

#include <QList>
#include <QString>

#include <optional>

// One span of inline text with uniform formatting. A soft break is a single space and
// a hard line break a single line feed inside `text`.
struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool code = false;
    // The destination exactly as written; only http, https and mailto links get here.
    std::optional<QString> link;

    TextRun() = default;
    explicit TextRun(const QString &text) : text(text) {}

    bool operator==(const TextRun &other) const = default;
};

// A table cell is the runs of its text.
using TableCell = QList<TextRun>;
using TableRow = QList<TableCell>;
