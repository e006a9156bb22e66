/*
 * Builds the tagged blocks that the parser's walker puts together into a document tree. Each
 * factory starts from a default block and sets its kind with the fields that kind uses, so the
 * others keep their defaults and equality can compare them all.
 */
#include "documents/DocumentBlock.h"

DocumentBlock DocumentBlock::paragraph(QList<TextRun> runs)
{
    DocumentBlock b;
    b.kind = Kind::paragraph;
    b.runs = std::move(runs);
    return b;
}

// The level is stored unchecked; keeping it within 1...6 is up to the caller.
DocumentBlock DocumentBlock::heading(int level, QList<TextRun> runs)
{
    DocumentBlock b;
    b.kind = Kind::heading;
    b.level = level;
    b.runs = std::move(runs);
    return b;
}

DocumentBlock DocumentBlock::quote(QList<DocumentBlock> blocks)
{
    DocumentBlock b;
    b.kind = Kind::quote;
    b.blocks = std::move(blocks);
    return b;
}

DocumentBlock DocumentBlock::list(std::optional<qint64> start, QList<ListEntry> items)
{
    DocumentBlock b;
    b.kind = Kind::list;
    b.start = start;
    b.items = std::move(items);
    return b;
}

DocumentBlock DocumentBlock::code(QString text, std::optional<QString> language)
{
    DocumentBlock b;
    b.kind = Kind::code;
    b.text = std::move(text);
    b.language = std::move(language);
    return b;
}

DocumentBlock DocumentBlock::table(QList<TableRow> rows, QStringList alignments)
{
    DocumentBlock b;
    b.kind = Kind::table;
    b.rows = std::move(rows);
    b.alignments = std::move(alignments);
    return b;
}

DocumentBlock DocumentBlock::rule()
{
    DocumentBlock b;
    b.kind = Kind::rule;
    return b;
}

// The view points into `text`, so it must not outlive the block or a change to that string. Spaces
// stay, which keeps the first line's indentation: "\n  a\r\n" gives "  a", and line breaks alone
// give an empty view.
QStringView DocumentBlock::trimmedCode() const
{
    auto isLineBreak = [](QChar c) {
        switch (c.unicode()) {
        case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
            return true;
        default:
            return false;
        }
    };
    QStringView view(text);
    while (!view.isEmpty() && isLineBreak(view.front()))
        view = view.mid(1);
    while (!view.isEmpty() && isLineBreak(view.back()))
        view.chop(1);
    return view;
}

// A field added to the struct must be added here too, or blocks differing only in it compare
// equal. Quotes and list items recurse through their own blocks.
bool DocumentBlock::operator==(const DocumentBlock &other) const
{
    return kind == other.kind && runs == other.runs && level == other.level && blocks == other.blocks
        && start == other.start && items == other.items && text == other.text
        && language == other.language && rows == other.rows && alignments == other.alignments;
}
