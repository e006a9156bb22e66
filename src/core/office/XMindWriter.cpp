/*
 * Turns a tree of outline nodes into the bytes of an XMind package. The document is first reduced
 * to a MindNode tree, then archive() builds three JSON texts from it and hands them to StoredZIP.
 * Small fixed objects go through Qt's JSON classes, while the topic tree is appended recursively
 * to one string and spliced into the sheet's text afterwards. The branch colour list is shared:
 * the theme lists it whole, and each topic below the root names its own colour from it. Ids are
 * made afresh on every run, so two exports of the same outline differ in their bytes.
 */
#include "office/XMindWriter.h"

#include "office/MindmapOutlineBuilder.h"
#include "office/StoredZIP.h"
#include "support/Clock.h"
#include "support/UuidText.h"
#include "support/VastelVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The result must need no JSON escaping, because topic() puts it between quotes as it stands.
QString newID()
{
    return UuidText::toString(QUuid::createUuid());
}

// Gives a property map the id-and-properties shape used by the sheet style and the theme. topic()
// writes the same shape by hand as text, so a change here has to be repeated there.
QJsonObject styled(const QJsonObject &properties)
{
    return QJsonObject {{QStringLiteral("id"), newID()}, {QStringLiteral("properties"), properties}};
}

QByteArray json(const QJsonDocument &document)
{
    const QByteArray text = document.toJson(QJsonDocument::Compact);
    // A null document serialises to empty text, which would leave an invalid JSON part in the
    // package; an empty object stands in for it.
    return text.isEmpty() ? QByteArray("{}") : text;
}

// A JSON string literal. The topic tree of a long document has tens of thousands of
// nodes, and Qt's JSON objects copy every subtree into its parent, so the topics are
// written as text; the small objects around them still go through QJsonDocument.
void appendJsonString(QString &out, QStringView text)
{
    out += QLatin1Char('"');
    // Works on UTF-16 units, not code points, so surrogates have to be paired up here.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '"': out += QLatin1StringView("\\\""); break;
        case '\\': out += QLatin1StringView("\\\\"); break;
        case '\n': out += QLatin1StringView("\\n"); break;
        case '\r': out += QLatin1StringView("\\r"); break;
        case '\t': out += QLatin1StringView("\\t"); break;
        default:
            if (c.unicode() < 0x20) {
                out += QString::asprintf("\\u%04x", unsigned(c.unicode()));
            } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                // Both halves are copied in one step and the index moves past the second;
                // otherwise the next round would take the low half for a lone one and replace it.
                out += c;
                out += text[++i];
            } else if (c.isSurrogate()) {
                out += QChar(QChar::ReplacementCharacter); // UTF-8 cannot carry a lone half
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
}

} // namespace

// Must not be empty: topic() takes indexes modulo its size.
const QStringList XMindWriter::branchColors {QStringLiteral("#0A7AF5"), QStringLiteral("#0FB37A"),
    QStringLiteral("#F08A2E"), QStringLiteral("#E5534B"), QStringLiteral("#8257E6"), QStringLiteral("#00A9C7")};

QByteArray XMindWriter::xmind(const MarkdownDocument &document, const QString &title)
{
    return archive(MindmapOutlineBuilder::mindmap(document, title));
}

QByteArray XMindWriter::archive(const MindNode &root)
{
    const QJsonObject sheet {
        {QStringLiteral("id"), newID()},
        {QStringLiteral("class"), QStringLiteral("sheet")},
        {QStringLiteral("title"), root.title},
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
        {QStringLiteral("created"), Clock::now().toString(Qt::ISODateWithMs)},
        {QStringLiteral("layoutEngine"), QJsonObject {{QStringLiteral("name"), QStringLiteral("logic")}}},
    };
    // The entry names must match those given to StoredZIP below. The manifest does not list
    // itself.
    const QJsonObject manifest {
        {QStringLiteral("file-entries"),
            QJsonObject {{QStringLiteral("content.json"), QJsonObject()}, {QStringLiteral("metadata.json"), QJsonObject()}}},
    };
    // The sheet's other members, then the root topic spliced in as its first member.
    const QByteArray members = json(QJsonDocument(sheet));
    // Stays a separate string because topic() only appends, and the finished tree is inserted into
    // the sheet's text in one go.
    QString rootTopic;
    topic(rootTopic, root, 0, 0);
    // Dropping the opening brace of the members lets them follow the topic: {"class":"sheet",...}
    // becomes [{"rootTopic":{...},"class":"sheet",...}]. A text of two bytes is a bare {}, which
    // has no members to follow a comma, so only the closing brace is added.
    const QByteArray content = QByteArrayLiteral("[{\"rootTopic\":") + rootTopic.toUtf8()
        + (members.size() > 2 ? ',' + members.mid(1) : QByteArray("}")) + ']';
    return StoredZIP::archive({
        {QStringLiteral("content.json"), content},
        {QStringLiteral("metadata.json"), json(QJsonDocument(metadata))},
        {QStringLiteral("manifest.json"), json(QJsonDocument(manifest))},
    });
}

// Appends one complete topic object, children included, and calls itself once per child, so the
// call stack grows with the depth of the outline. branchIndex has no effect at depth 0.
void XMindWriter::topic(QString &out, const MindNode &node, int depth, int branchIndex)
{
    out += QLatin1StringView("{\"id\":\"") + newID() + QLatin1StringView("\",\"class\":\"topic\",\"title\":");
    appendJsonString(out, node.title);
    // The root carries the layout and position and gets no colour; other topics carry the colour
    // of their branch.
    if (depth == 0) {
        out += QLatin1StringView(",\"structureClass\":\"org.xmind.ui.logic.right\",\"position\":{\"x\":0,\"y\":0},"
                                 "\"extensions\":[]");
    } else {
        const QString &color = branchColors[branchIndex % branchColors.size()];
        out += QLatin1StringView(",\"style\":{\"id\":\"") + newID()
            + QLatin1StringView("\",\"properties\":{\"line-color\":\"") + color
            + QLatin1StringView("\",\"border-line-color\":\"") + color + QLatin1StringView("\"}}");
    }
    if (!node.children.isEmpty()) {
        out += QLatin1StringView(",\"children\":{\"attached\":[");
        for (qsizetype i = 0; i < node.children.size(); ++i) {
            // The comma goes before each child but the first, since JSON allows no trailing comma.
            if (i > 0)
                out += QLatin1Char(',');
            // Only the root's children choose a colour; deeper topics pass theirs on unchanged.
            // The root's eighth child (i = 7) gets 7 mod 6 = 1, #0FB37A, and so does everything
            // beneath it.
            topic(out, node.children[i], depth + 1, depth == 0 ? int(i % branchColors.size()) : branchIndex);
        }
        out += QLatin1StringView("]}");
    }
    out += QLatin1Char('}');
}

QJsonObject XMindWriter::theme()
{
    // Both colour properties of the map take the list as one string separated by spaces, in the
    // order topic() uses.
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

// The three topic levels of the theme share all of these properties except font size and weight.
// The line colours are left as inherited here, while topic() writes explicit ones on each topic
// below the root.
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

// The version set on the running application wins, then the one compiled in, then a fixed value,
// so the metadata never holds an empty version.
QString XMindWriter::creatorVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    if (!version.isEmpty())
        return version;
    // VASTEL_VERSION has to be a string literal, as QStringLiteral accepts nothing else.
    const QString built = QStringLiteral(VASTEL_VERSION);
    return built.isEmpty() ? QStringLiteral("1.0.0") : built;
}
