#pragma once

#include "office/MindNode.h"

#include <QList>
#include <QString>

#include <optional>

class MarkdownDocument;
struct DocumentBlock;
struct ListEntry;

// Turns a document into a mind-map outline: the root is the document's single top
// heading (or the default title), branches follow the heading ranks, and lists,
// tables, code and paragraphs hang below the heading they follow.
class MindmapOutlineBuilder {
public:
    static constexpr qsizetype maxLabelLength = 180;
    static constexpr qsizetype maxTableRows = 60;

    explicit MindmapOutlineBuilder(const QString &defaultTitle) : m_defaultTitle(defaultTitle) { }

    // The outline of a document, with `defaultTitle` where it has no single top heading.
    static MindNode mindmap(const MarkdownDocument &document, const QString &defaultTitle);

    MindNode build(const QList<DocumentBlock> &blocks) const;

    // Whitespace runs collapsed to one space; nothing for a blank text; a text over
    // 180 characters cut there and ended with "…".
    static std::optional<QString> label(const QString &text);
    static QString inlineText(const DocumentBlock &block, int depth = 0);

private:
    static QList<MindNode> topics(const QList<DocumentBlock> &blocks, int depth);
    static void appendTopics(const DocumentBlock &block, int depth, QList<MindNode> &out);
    static std::optional<MindNode> topic(const ListEntry &item, int depth);
    static std::optional<MindNode> tableTopic(const DocumentBlock &block);
    MindNode fallback(const QList<DocumentBlock> &blocks) const;

    QString m_defaultTitle;
};
