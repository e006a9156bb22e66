/*
 * Writes a mind map as a ZIP archive of three JSON files. A document is first turned into a node
 * tree, topic() converts that tree recursively into JSON, and archive() places it in a sheet
 * together with theme and metadata. The theme and the single topics draw their branch colours from
 * one shared list. Identifiers and the creation time are made anew on each call, so two exports of
 * the same document differ.
 */
#include "XMindWriter.h"

#include "MindmapOutlineBuilder.h"
#include "StoredZIP.h"
#include "UuidText.h"
#include "VastelVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString newID()
{
    return UuidText::toString(QUuid::createUuid());
}

// Builds the form shared by the sheet style, the topic styles and the theme entries: an identifier
// of its own plus the properties, which may be empty.
QJsonObject styled(const QJsonObject &properties)
{
    return QJsonObject {{QStringLiteral("id"), newID()}, {QStringLiteral("properties"), properties}};
}

// An empty serialization, as a null document gives, becomes an empty object, so the archive entry
// is still valid JSON.
QByteArray json(const QJsonDocument &document)
{
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    return text.isEmpty() ? QByteArray("{}") : text;
}

} // namespace

// Initialized at run time, so static initializers in other source files must not rely on it. The
// list must not become empty, since topic() takes a remainder by its size.
const QStringList XMindWriter::branchColors {QStringLiteral("#0A7AF5"), QStringLiteral("#0FB37A"),
    QStringLiteral("#F08A2E"), QStringLiteral("#E5534B"), QStringLiteral("#8257E6"), QStringLiteral("#00A9C7")};

QByteArray XMindWriter::xmind(const MarkdownDocument &document, const QString &title)
{
    return archive(MindmapOutlineBuilder::mindmap(document, title));
}

// The root title names both the sheet and the central topic.
QByteArray XMindWriter::archive(const MindNode &root)
{
    const QJsonObject sheet {
        {QStringLiteral("id"), newID()},
        {QStringLiteral("class"), QStringLiteral("sheet")},
        {QStringLiteral("title"), root.title},
        {QStringLiteral("rootTopic"), topic(root, 0, 0)},
        {QStringLiteral("theme"), theme()},
        {QStringLiteral("coreVersion"), QStringLiteral("2.74.0")},
        {QStringLiteral("topicPositioning"), QStringLiteral("free")},
        {QStringLiteral("topicOverlapping"), QStringLiteral("none")},
        {QStringLiteral("floatingTopicFlexible"), true},
        {QStringLiteral("compactLayoutModeLevel"), QStringLiteral("Third")},
        {QStringLiteral("relationships"), QJsonArray()},
        {QStringLiteral("extensions"), QJsonArray()},
        {QStringLiteral("legend"), QJsonObject()},
        {QStringLiteral("style"), styled(QJsonObject())},
    };
    const QJsonObject metadata {
        {QStringLiteral("creator"),
            QJsonObject {{QStringLiteral("name"), QStringLiteral("Vastel")}, {QStringLiteral("version"), creatorVersion()}}},
        {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("layoutEngine"), QJsonObject {{QStringLiteral("name"), QStringLiteral("logic")}}},
    };
    // Names the entries that accompany the manifest, so an entry added to the archive below has to
    // be added here too.
    const QJsonObject manifest {
        {QStringLiteral("file-entries"),
            QJsonObject {{QStringLiteral("content.json"), QJsonObject()}, {QStringLiteral("metadata.json"), QJsonObject()}}},
    };
    // content.json holds an array of sheets, here with a single element.
    return StoredZIP::archive({
        {QStringLiteral("content.json"), json(QJsonDocument(QJsonArray {sheet}))},
        {QStringLiteral("metadata.json"), json(QJsonDocument(metadata))},
        {QStringLiteral("manifest.json"), json(QJsonDocument(manifest))},
    });
}

// depth is 0 for the root. branchIndex is the colour slot of the main branch that the node belongs
// to, and the root itself makes no use of it. The function calls itself for the children, so the
// call depth follows the depth of the tree.
QJsonObject XMindWriter::topic(const MindNode &node, int depth, int branchIndex)
{
    QJsonObject object {
        {QStringLiteral("id"), newID()},
        {QStringLiteral("class"), QStringLiteral("topic")},
        {QStringLiteral("title"), node.title},
    };
    // The root carries the layout and a position but no colour; the topics below it carry a colour
    // and neither of the others.
    if (depth == 0) {
        object.insert(QStringLiteral("structureClass"), QStringLiteral("org.xmind.ui.logic.right"));
        object.insert(QStringLiteral("position"), QJsonObject {{QStringLiteral("x"), 0}, {QStringLiteral("y"), 0}});
        object.insert(QStringLiteral("extensions"), QJsonArray());
    } else {
        const QString color = branchColors[branchIndex % branchColors.size()];
        // The theme leaves both line colours as "inherited", so the colour of the branch is set on
        // the topic itself.
        object.insert(QStringLiteral("style"),
            styled(QJsonObject {{QStringLiteral("line-color"), color}, {QStringLiteral("border-line-color"), color}}));
    }
    // A leaf gets no "children" key at all, rather than an empty list.
    if (!node.children.isEmpty()) {
        QJsonArray attached;
        // Each child of the root picks a colour slot by its position, and its descendants take
        // that slot over unchanged. With six colours the seventh branch, i = 6, is back at slot 0.
        for (qsizetype i = 0; i < node.children.size(); ++i)
            attached.append(topic(node.children[i], depth + 1, depth == 0 ? int(i % branchColors.size()) : branchIndex));
        object.insert(QStringLiteral("children"), QJsonObject {{QStringLiteral("attached"), attached}});
    }
    return object;
}

// The three topic kinds differ in font size and weight alone; the rest comes from
// topicProperties(), so a change there affects all of them.
QJsonObject XMindWriter::theme()
{
    // Same order as branchColors, so the palette of the theme agrees with the colours that topic()
    // assigns.
    const QString colors = branchColors.join(QLatin1Char(' '));
    return QJsonObject {
        {QStringLiteral("map"),
            styled(QJsonObject {
                {QStringLiteral("svg:fill"), QStringLiteral("#FFFFFF")},
                {QStringLiteral("multi-line-colors"), colors},
                {QStringLiteral("color-list"), colors},
                {QStringLiteral("line-tapered"), QStringLiteral("none")},
            })},
        {QStringLiteral("centralTopic"), styled(topicProperties(QStringLiteral("18pt"), QStringLiteral("600")))},
        {QStringLiteral("mainTopic"), styled(topicProperties(QStringLiteral("16pt"), QStringLiteral("600")))},
        {QStringLiteral("subTopic"), styled(topicProperties(QStringLiteral("15pt"), QStringLiteral("400")))},
    };
}

QJsonObject XMindWriter::topicProperties(const QString &fontSize, const QString &fontWeight)
{
    return QJsonObject {
        {QStringLiteral("fo:font-family"), QStringLiteral("'PingFang SC','Helvetica Neue',sans-serif")},
        {QStringLiteral("fo:font-size"), fontSize},
        {QStringLiteral("fo:font-weight"), fontWeight},
        {QStringLiteral("fo:font-style"), QStringLiteral("normal")},
        {QStringLiteral("fo:color"), QStringLiteral("#1F2328")},
        {QStringLiteral("fo:text-align"), QStringLiteral("left")},
        {QStringLiteral("svg:fill"), QStringLiteral("#FFFFFF")},
        {QStringLiteral("fill-pattern"), QStringLiteral("none")},
        {QStringLiteral("line-width"), QStringLiteral("2pt")},
        {QStringLiteral("line-color"), QStringLiteral("inherited")},
        {QStringLiteral("line-pattern"), QStringLiteral("solid")},
        {QStringLiteral("border-line-color"), QStringLiteral("inherited")},
        {QStringLiteral("border-line-width"), QStringLiteral("0pt")},
        {QStringLiteral("border-line-pattern"), QStringLiteral("solid")},
        {QStringLiteral("shape-class"), QStringLiteral("org.xmind.topicShape.noBorder")},
        {QStringLiteral("line-class"), QStringLiteral("org.xmind.branchConnection.curve")},
        {QStringLiteral("arrow-end-class"), QStringLiteral("org.xmind.arrowShape.none")},
    };
}

// Prefers the version set on the application, then the one built in, then a fixed "1.0.0", so the
// metadata never carries an empty version.
QString XMindWriter::creatorVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        return version;
    // QStringLiteral requires the macro to expand to a string literal, not to a bare number or a
    // variable.
    const QString built = QStringLiteral(VASTEL_VERSION);
    return built.isEmpty() ? QStringLiteral("1.0.0") : built;
}
