/*
 * Builds a tree of titled nodes from a flat list of document blocks. build picks the root title
 * and nests the headings with a stack of mutable Topic objects, while appendTopics turns the
 * blocks between them into finished nodes; freeze then copies everything into plain MindNode
 * values. Lists and quotes recurse with a depth counter, and at BlockFlattener::maxDepth the
 * recursion gives way to a flat list of leaves. Titles taken from the document pass through label,
 * whose empty result tells callers that there is no text to show.
 */
#include "office/MindmapOutlineBuilder.h"

#include "documents/BlockFlattener.h"
#include "documents/MarkdownDocument.h"
#include "settings/Localization.h"
#include "support/TextCut.h"

#include <algorithm>
#include <memory>
#include <set>
#include <variant>

namespace {

const QString cellSeparator = QStringLiteral(" · ");

QString runsText(const QList<TextRun> &runs)
{
    QString text;
    for (const TextRun &run : runs)
        text += run.text;
    return text;
}

QString rowText(const TableRow &row)
{
    QStringList cells;
    cells.reserve(row.size());
    for (const TableCell &cell : row)
        cells.append(runsText(cell));
    return cells.join(cellSeparator);
}

// Removes only spaces and tabs at both ends; other whitespace stays. A blank text ends with from
// equal to to and gives an empty string.
QString trimmedSpacesAndTabs(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// A heading of the outline while it is being built: headings nest by rank and take
// the nodes of the blocks that follow them.
struct Topic {
    QString title;
    // Headings are held by pointer because they still gain children after being placed here;
    // finished nodes are held by value. Sharing one list keeps both in document order.
    QList<std::variant<Topic *, MindNode>> children;
};

// Copies the tree depth first. It follows raw Topic pointers, so it has to run after the last
// block is placed and while the arena in build still owns the topics.
QList<MindNode> freeze(const QList<std::variant<Topic *, MindNode>> &children)
{
    QList<MindNode> out;
    for (const auto &child : children) {
        if (const MindNode *node = std::get_if<MindNode>(&child)) {
            out.append(*node);
            continue;
        }
        const Topic *topic = std::get<Topic *>(child);
        QList<MindNode> frozen = freeze(topic->children);
        // A heading without text leaves no node: what followed it moves up a level.
        if (trimmedSpacesAndTabs(topic->title).isEmpty())
            out.append(frozen);
        else
            out.append(MindNode {topic->title, frozen});
    }
    return out;
}

} // namespace

MindNode MindmapOutlineBuilder::mindmap(const MarkdownDocument &document, const QString &defaultTitle)
{
    return MindmapOutlineBuilder(defaultTitle).build(document.blocks());
}

std::optional<QString> MindmapOutlineBuilder::label(const QString &text)
{
    QString collapsed;
    collapsed.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            // A space is only remembered here and written once another visible character arrives,
            // so whitespace at either end vanishes: "  a \n b " becomes "a b".
            pendingSpace = !collapsed.isEmpty();
            continue;
        }
        if (pendingSpace)
            collapsed += QLatin1Char(' ');
        pendingSpace = false;
        collapsed += c;
    }
    if (collapsed.isEmpty())
        return std::nullopt;
    const QString cut = TextCut::prefix(collapsed, maxLabelLength);
    if (cut.size() == collapsed.size())
        return collapsed;
    // The trim keeps a space at the cut from standing before the ellipsis, which is added on top
    // of the cut text.
    return trimmedSpacesAndTabs(cut) + QStringLiteral("…");
}

QString MindmapOutlineBuilder::inlineText(const DocumentBlock &block, int depth)
{
    switch (block.kind) {
    case DocumentBlock::Kind::paragraph:
    case DocumentBlock::Kind::heading:
        return runsText(block.runs);
    case DocumentBlock::Kind::code:
        return block.text;
    case DocumentBlock::Kind::table:
        // The first row alone stands for the table when a title is needed, for example when a
        // table opens a list item.
        return block.rows.isEmpty() ? QString() : rowText(block.rows.first());
    case DocumentBlock::Kind::rule:
        return QString();
    case DocumentBlock::Kind::quote:
    case DocumentBlock::Kind::list:
        break;
    }
    QStringList parts;
    // The depth is passed on unchanged, so the leaves must not themselves be quotes or lists, or
    // they would enter this branch again.
    if (depth >= BlockFlattener::maxDepth) {
        for (const DocumentBlock *leaf : BlockFlattener::leaves(block))
            parts.append(inlineText(*leaf, depth));
    } else if (block.kind == DocumentBlock::Kind::quote) {
        for (const DocumentBlock &child : block.blocks)
            parts.append(inlineText(child, depth + 1));
    } else {
        for (const ListEntry &item : block.items) {
            // topic calls back into inlineText, so the two recurse together, and the raised depth
            // is what bounds them. Only the item's title is used; its children are discarded.
            if (const auto node = topic(item, depth + 1))
                parts.append(node->title);
        }
    }
    return parts.join(QLatin1Char(' '));
}

QList<MindNode> MindmapOutlineBuilder::topics(const QList<DocumentBlock> &blocks, int depth)
{
    QList<MindNode> out;
    for (const DocumentBlock &block : blocks)
        appendTopics(block, depth, out);
    return out;
}

void MindmapOutlineBuilder::appendTopics(const DocumentBlock &block, int depth, QList<MindNode> &out)
{
    if ((block.kind == DocumentBlock::Kind::quote || block.kind == DocumentBlock::Kind::list)
        && depth >= BlockFlattener::maxDepth) {
        for (const DocumentBlock *leaf : BlockFlattener::leaves(block))
            appendTopics(*leaf, depth, out);
        return;
    }
    switch (block.kind) {
    case DocumentBlock::Kind::paragraph:
    case DocumentBlock::Kind::heading:
        // The depth can be left out because paragraphs and headings never recurse in inlineText.
        if (const auto title = label(inlineText(block)))
            out.append(MindNode {*title, {}});
        break;
    case DocumentBlock::Kind::quote:
        for (const DocumentBlock &child : block.blocks)
            appendTopics(child, depth + 1, out);
        break;
    case DocumentBlock::Kind::list:
        for (const ListEntry &item : block.items) {
            if (auto node = topic(item, depth + 1))
                out.append(std::move(*node));
        }
        break;
    case DocumentBlock::Kind::code: {
        // The first line with visible text represents the whole block, and the break below ends
        // the search. With language "cpp", "\nint a;\nint b;" gives the single node "[cpp] int
        // a;".
        for (const QString &line : block.text.split(QLatin1Char('\n'))) {
            if (!label(line))
                continue;
            const bool tagged = block.language && !block.language->isEmpty();
            const QString text = tagged ? QLatin1Char('[') + *block.language + QStringLiteral("] ") + line : line;
            if (const auto title = label(text))
                out.append(MindNode {*title, {}});
            break;
        }
        break;
    }
    case DocumentBlock::Kind::table:
        if (auto node = tableTopic(block))
            out.append(std::move(*node));
        break;
    case DocumentBlock::Kind::rule:
        break;
    }
}

std::optional<MindNode> MindmapOutlineBuilder::topic(const ListEntry &item, int depth)
{
    if (item.blocks.isEmpty())
        return std::nullopt;
    // The item's first block becomes the title and the remaining blocks become children, so an
    // item with a paragraph and a nested list gives a branch with the nested items below it.
    std::optional<QString> title = label(inlineText(item.blocks.first(), depth));
    QList<MindNode> children = topics(item.blocks.mid(1), depth);
    if (title) {
        // checked has three states: unset means an ordinary item without a box. The mark is added
        // after label has run, so it does not count towards the length limit.
        if (item.checked)
            title->prepend(*item.checked ? QStringLiteral("☑ ") : QStringLiteral("☐ "));
        return MindNode {*title, children};
    }
    if (!children.isEmpty())
        return children.first();
    return std::nullopt;
}

std::optional<MindNode> MindmapOutlineBuilder::tableTopic(const DocumentBlock &block)
{
    if (block.rows.isEmpty())
        return std::nullopt;
    MindNode node {label(rowText(block.rows.first())).value_or(Localization::text(QT_TRANSLATE_NOOP("Vastel", "表格"))), {}};
    // Row 0 is already the title, hence the extra one: a table of 100 rows stops before row 61 and
    // gives at most 60 children. Blank rows add no node but still use up the allowance.
    const qsizetype last = std::min<qsizetype>(block.rows.size(), maxTableRows + 1);
    for (qsizetype r = 1; r < last; ++r) {
        if (const auto title = label(rowText(block.rows[r])))
            node.children.append(MindNode {*title, {}});
    }
    return node;
}

// Used when there are no headings. A single childless node becomes the root itself, so a document
// holding just the paragraph "Hello" gives the root "Hello" and not a default title with one
// child.
MindNode MindmapOutlineBuilder::fallback(const QList<DocumentBlock> &blocks) const
{
    QList<MindNode> nodes = topics(blocks, 0);
    if (nodes.size() == 1 && nodes.first().children.isEmpty())
        return MindNode {nodes.first().title, {}};
    return MindNode {m_defaultTitle, nodes};
}

MindNode MindmapOutlineBuilder::build(const QList<DocumentBlock> &blocks) const
{
    if (blocks.isEmpty())
        return MindNode {m_defaultTitle, {}};
    // The set sorts the levels and drops duplicates, so its first element is the highest heading
    // level in use, whatever number that is.
    std::set<int> levelSet;
    for (const DocumentBlock &block : blocks) {
        if (block.kind == DocumentBlock::Kind::heading)
            levelSet.insert(block.level);
    }
    if (levelSet.empty())
        return fallback(blocks);

    const int top = *levelSet.begin();
    qsizetype topCount = 0;
    qsizetype topIndex = -1;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind == DocumentBlock::Kind::heading && blocks[i].level == top) {
            ++topCount;
            topIndex = i;
        }
    }
    QString rootTitle = m_defaultTitle;
    qsizetype skipped = -1;
    if (topCount == 1) {
        // A sole top heading with blank text is not promoted: the default title stays, and the
        // heading goes through the main loop like the others.
        if (const auto title = label(inlineText(blocks[topIndex]))) {
            rootTitle = *title;
            skipped = topIndex;
            // With the root's level gone, the next level gets rank 1 and hangs directly below the
            // root.
            levelSet.erase(top);
        }
    }
    const std::vector<int> levels(levelSet.begin(), levelSet.end());
    // Turns a level into its position among the levels in use, counting from 1. With levels 2 and
    // 4, level 2 has rank 1 and level 4 has rank 2, so a skipped level adds no extra nesting.
    auto rank = [&](int level) {
        return qsizetype(std::lower_bound(levels.begin(), levels.end(), level) - levels.begin()) + 1;
    };

    // Owns the topics. Each is allocated separately so that the pointers in the stack and in the
    // children lists stay valid when the vector grows.
    std::vector<std::unique_ptr<Topic>> arena;
    Topic root {rootTitle, {}};
    QList<Topic *> stack {&root};
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (i == skipped)
            continue;
        const DocumentBlock &block = blocks[i];
        if (block.kind == DocumentBlock::Kind::heading) {
            const qsizetype r = rank(block.level);
            // Closes headings of the same or a deeper rank. With the root, a rank 1 and a rank 2
            // heading open, a new rank 1 heading cuts the stack from 3 to 1 and attaches to the
            // root. Ranks start at 1, so the root is never removed.
            while (stack.size() > r)
                stack.removeLast();
            arena.push_back(std::make_unique<Topic>(Topic {label(inlineText(block)).value_or(QString()), {}}));
            stack.last()->children.append(arena.back().get());
            stack.append(arena.back().get());
        } else {
            QList<MindNode> nodes;
            appendTopics(block, 0, nodes);
            for (MindNode &node : nodes)
                stack.last()->children.append(std::move(node));
        }
    }
    return MindNode {rootTitle, freeze(root.children)};
}
