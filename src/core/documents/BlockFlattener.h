#pragma once

#include <QList>

struct DocumentBlock;

// The writers descend into quotes and list items recursively, which is safe for the
// nesting a parsed document can hold. A model built by hand can nest deeper; past
// `maxDepth` the writers take the leaf blocks of what is left through here, without
// recursion, so no input can exhaust the stack.
class BlockFlattener {
public:
    static constexpr int maxDepth = 64;

    // Paragraphs, headings, code blocks, tables and rules of `blocks`, in document
    // order, with the quotes and lists around them dropped. The pointers point into
    // the given blocks.
    static QList<const DocumentBlock *> leaves(const QList<DocumentBlock> &blocks);
    static QList<const DocumentBlock *> leaves(const DocumentBlock &block);
};
