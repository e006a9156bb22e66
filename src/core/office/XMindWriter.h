#pragma once

#include "office/MindNode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class MarkdownDocument;

// XMind files: a ZIP package of three JSON documents (content, metadata, manifest)
// holding one sheet whose root topic is the outline's root.
class XMindWriter {
public:
    // The six branch colours; the i-th first-level branch takes colour i mod 6.
    static const QStringList branchColors;

    // The XMind file of a document's outline, with `title` where the document has no
    // single top heading.
    static QByteArray xmind(const MarkdownDocument &document, const QString &title);
    static QByteArray archive(const MindNode &root);

private:
    static void topic(QString &out, const MindNode &node, int depth, int branchIndex);
    static QJsonObject theme();
    static QJsonObject topicProperties(const QString &fontSize, const QString &fontWeight);
    static QString creatorVersion();
};
