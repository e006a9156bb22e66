#include "PromptLines.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

bool PromptLines::isPrompt(const QString &line)
{
    // A shell's: user@host with the working folder ("~", "/..."), or either alone, ending in
    // "$", "#" or "%" (a reading may lose the "@" or the "~": the folder's colon stays),
    // the git branch in brackets after the folder ("(main)$", as git's prompt script sets
    // it), the bracketed form, a bare "$" or a fancy arrow before the command; PowerShell's
    // drive and folder; a database client's name before ">", "=>" or "=#".
    static const QRegularExpression prompt(QStringLiteral(
        R"(^(?:(?:\S+@\S+(?: [~/]\S*)?|\S*:[~/]\S*)(?: \([^()\s]+(?: [^()\s]+)?\))? ?[$#%]|\[\S+@\S+(?: [^\]]*)?\][$#%]|[$❯➜](?= \S)|PS [A-Za-z]:\\[^>]*>)"
        R"(|(?:mysql|MariaDB \[[^\]]*\]|sqlite|[\w-]+=)[>#])(?:\s|$))"));
    return prompt.match(line.trimmed()).hasMatch();
}

PromptLines::Taken PromptLines::takeOut(RecognizedTable &table)
{
    Taken taken;
    int rows = 0;
    for (const RecognizedCell &cell : table.cells)
        rows = std::max(rows, cell.rows.upper + 1);
    // The row's text where every cell of it stands in it alone.
    const auto lineOf = [&](int row) -> QString {
        std::map<int, QString> texts;
        for (const RecognizedCell &cell : table.cells) {
            const bool in = cell.rows.lower <= row && cell.rows.upper >= row;
            if (in && cell.rows.lower != cell.rows.upper)
                return {};
            if (in && !cell.text.isEmpty())
                texts[cell.columns.lower] = cell.text;
        }
        QStringList parts;
        for (const auto &[column, text] : texts)
            parts.append(text);
        return parts.join(u' ');
    };
    const auto remove = [&](int row) {
        table.cells.removeIf([&](const RecognizedCell &cell) { return cell.rows.lower == row; });
        table.unread.removeIf([&](const RecognizedTable::Position &p) { return p.row == row; });
        if (row > 0)
            return;
        for (RecognizedCell &cell : table.cells) {
            --cell.rows.lower;
            --cell.rows.upper;
        }
        for (RecognizedTable::Position &p : table.unread)
            --p.row;
    };
    if (rows > 2) {
        if (const QString line = lineOf(0); isPrompt(line)) {
            taken.above = line;
            remove(0);
            --rows;
        }
    }
    if (rows > 2) {
        if (const QString line = lineOf(rows - 1); isPrompt(line)) {
            taken.below = line;
            remove(rows - 1);
        }
    }
    return taken;
}
