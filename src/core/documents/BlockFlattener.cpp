/*
 * Lists the leaf blocks below quotes and lists in document order, with a stack of its own instead
 * of recursion. Both leaves() overloads fill that stack and hand it to flatten(), which pops a
 * block, replaces a container by its children and outputs any other kind. The results point into
 * the caller's blocks, which must outlive them.
 */
#include "documents/BlockFlattener.h"

#include "documents/DocumentBlock.h"

#include <vector>

namespace {

QList<const DocumentBlock *> flatten(std::vector<const DocumentBlock *> pending)
{
    QList<const DocumentBlock *> out;
    // The back of `pending` is always the next block in document order.
    auto pushReversed = [&](const QList<DocumentBlock> &list) {
        for (qsizetype i = list.size() - 1; i >= 0; --i)
            pending.push_back(&list[i]);
    };
    while (!pending.empty()) {
        const DocumentBlock *block = pending.back();
        pending.pop_back();
        switch (block->kind) {
        case DocumentBlock::Kind::quote:
            pushReversed(block->blocks);
            break;
        case DocumentBlock::Kind::list:
            // Items go on from last to first, so the first item's blocks end on top.
            for (qsizetype i = block->items.size() - 1; i >= 0; --i)
                pushReversed(block->items[i].blocks);
            break;
        default:
            out.append(block);
        }
    }
    return out;
}

} // namespace

QList<const DocumentBlock *> BlockFlattener::leaves(const QList<DocumentBlock> &blocks)
{
    std::vector<const DocumentBlock *> pending;
    pending.reserve(blocks.size());
    for (qsizetype i = blocks.size() - 1; i >= 0; --i)
        pending.push_back(&blocks[i]);
    return flatten(std::move(pending));
}

QList<const DocumentBlock *> BlockFlattener::leaves(const DocumentBlock &block)
{
    return flatten({&block});
}
