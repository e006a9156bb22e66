/*
 * Checks the mind map writer by unpacking what it wrote and reading the JSON parts back.
 * XMindWriter::archive() is fed trees of MindNode built by hand, to test colours, ids and
 * escaping, while XMindWriter::xmind() starts from a Markdown document and a default title. The
 * last test writes the package to a temporary folder and lets Python scripts read it, so that the
 * format is also judged by a reader independent of Qt. It is skipped where Python is not
 * installed.
 */
#include "documents/MarkdownDocument.h"
#include "OfficePeers.h"
#include "office/XMindWriter.h"
#include "office/ZipReader.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the part as an array or an object, whichever it holds. Missing or invalid JSON comes
// back as an empty object, which toArray() turns into an empty array, so the size checks in the
// tests catch it.
QJsonValue entry(const QByteArray &package, const QString &name)
{
    ZipReader reader;
    EXPECT_TRUE(reader.openData(package));
    const QJsonDocument document = QJsonDocument::fromJson(reader.read(name, 1 << 24).value_or(QByteArray()));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

MindNode leaf(const QString &title)
{
    return MindNode {title, {}};
}

} // namespace

TEST(XMindWriter, ContentFollowsTheOutlineWithBranchColours)
{
    MindNode root {QStringLiteral("Root"), {}};
    // Seven branches are one more than the colours the writer goes through, so the last shows what
    // happens when they run out.
    for (int i = 0; i < 7; ++i)
        root.children.append(MindNode {QStringLiteral("b%1").arg(i), {}});
    root.children[1].children = {MindNode {QStringLiteral("child"), {leaf(QStringLiteral("grandchild"))}}};
    const QByteArray package = XMindWriter::archive(root);

    ZipReader reader;
    ASSERT_TRUE(reader.openData(package));
    EXPECT_EQ(reader.entryNames(), (QStringList {"content.json", "metadata.json", "manifest.json"}));

    const QJsonArray content = entry(package, QStringLiteral("content.json")).toArray();
    ASSERT_EQ(content.size(), 1);
    const QJsonObject sheet = content[0].toObject();
    EXPECT_EQ(sheet["title"].toString(), QStringLiteral("Root"));
    const QJsonObject top = sheet["rootTopic"].toObject();
    EXPECT_EQ(top["structureClass"].toString(), QStringLiteral("org.xmind.ui.logic.right"));
    // The root belongs to no branch, so it carries no line colour.
    EXPECT_FALSE(top.contains(u"style"));
    const QJsonArray branches = top["children"].toObject()["attached"].toArray();
    ASSERT_EQ(branches.size(), 7);
    // A missing key anywhere along this chain gives an empty string in the end, so an absent
    // colour fails the comparison without a crash.
    auto color = [](const QJsonValue &topic) {
        return topic.toObject()["style"].toObject()["properties"].toObject()["line-color"].toString();
    };
    EXPECT_EQ(color(branches[0]), QStringLiteral("#0A7AF5"));
    EXPECT_EQ(color(branches[6]), QStringLiteral("#0A7AF5")); // the seventh starts over
    const QJsonObject child = branches[1].toObject()["children"].toObject()["attached"].toArray()[0].toObject();
    const QJsonObject grandchild = child["children"].toObject()["attached"].toArray()[0].toObject();
    // The colour is chosen per main branch and handed down: both levels below b1 have the second
    // colour, and depth does not move on to the next.
    EXPECT_EQ(color(child), QStringLiteral("#0FB37A"));
    EXPECT_EQ(color(grandchild), QStringLiteral("#0FB37A"));
    // A topic without children leaves the key out altogether instead of writing an empty list.
    EXPECT_FALSE(grandchild.contains(u"children"));
    EXPECT_FALSE(grandchild.contains(u"structureClass"));
    EXPECT_NE(child["id"].toString(), grandchild["id"].toString());

    const QJsonObject metadata = entry(package, QStringLiteral("metadata.json")).toObject();
    EXPECT_EQ(metadata["creator"].toObject()["name"].toString(), QStringLiteral("Vastel"));
    // The time differs on each run, so only its form is checked: UTC with three digits of
    // milliseconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                    .match(metadata["created"].toString())
                    .hasMatch());
}

TEST(XMindWriter, TitlesAreValidJsonStrings)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // These are the characters JSON needs escaped, control characters among them, a valid
    // surrogate pair, and half of one. The lone half cannot be encoded in UTF-8 and is expected
    // back as the replacement character U+FFFD.
    const QStringList titles {QStringLiteral("quote \" and \\ backslash"), QStringLiteral("tab\tline\nbell") + QChar(0x07),
        QStringLiteral("中文 ") + emoji, QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" half")};
    MindNode root {titles[0], {}};
    for (const QString &title : titles.mid(1))
        root.children.append(MindNode {title, {}});
    const QJsonArray content = entry(XMindWriter::archive(root), QStringLiteral("content.json")).toArray();
    ASSERT_EQ(content.size(), 1);
    const QJsonObject top = content[0].toObject()["rootTopic"].toObject();
    EXPECT_EQ(top["title"].toString(), titles[0]);
    // The root's title is written in two places, as the sheet's title and as the topic's, and both
    // need the escaping.
    EXPECT_EQ(content[0].toObject()["title"].toString(), titles[0]);
    const QJsonArray children = top["children"].toObject()["attached"].toArray();
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children[0].toObject()["title"].toString(), titles[1]);
    EXPECT_EQ(children[1].toObject()["title"].toString(), titles[2]);
    EXPECT_EQ(children[2].toObject()["title"].toString(), QStringLiteral("lone \uFFFD half"));
}

// Python's json module reads every part with the documented structure, and the
// outline it finds follows the heading ranks of the document.
TEST(XMindWriter, PythonReadsTheDocumentedStructure)
{
    if (!QFile::exists(OfficePeers::python))
        GTEST_SKIP() << "python3 missing";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.xmind"));
    const QString markdown = QStringLiteral("# 计划 Plan\n\nintro\n\n## A\n\n- one\n- [x] two\n  - deeper\n\n### a1\n\n"
                                            "## B\n\n| k | v |\n|---|---|\n| x | 1 |\n");
    ASSERT_TRUE(OfficePeers::writeFile(path, XMindWriter::xmind(MarkdownDocument(markdown), QStringLiteral("Clip"))));
    const auto checked = OfficePeers::pythonScript(QStringLiteral("check_xmind.py"), {path});
    ASSERT_TRUE(checked.ok()) << checked.out.toStdString() << checked.err.toStdString();
    // Builds the shape the script prints. The children key is present even when empty, because the
    // comparison of JSON objects also compares their keys.
    auto node = [](const char *title, QJsonArray children = {}) {
        return QJsonObject {{"title", QString::fromUtf8(title)}, {"children", children}};
    };
    // The single top heading becomes the root, replacing the default title "Clip". Lower headings
    // nest by rank, list items hang under the heading before them, and a table becomes a topic of
    // its header cells joined by a dot, with its rows below.
    const QJsonObject expected = node("计划 Plan",
        {node("intro"), node("A", {node("one"), node("☑ two", {node("deeper")}), node("a1")}),
            node("B", {node("k · v", {node("x · 1")})})});
    EXPECT_EQ(QJsonDocument::fromJson(checked.out).object(), expected);

    // An empty document is still a map: the default title alone.
    ASSERT_TRUE(OfficePeers::writeFile(path, XMindWriter::xmind(MarkdownDocument(QString()), QStringLiteral("Clip"))));
    const auto empty = OfficePeers::pythonScript(QStringLiteral("check_xmind.py"), {path});
    ASSERT_TRUE(empty.ok()) << empty.out.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(empty.out).object(), node("Clip"));
    const auto valid = OfficePeers::pythonScript(QStringLiteral("check_package.py"), {path});
    EXPECT_TRUE(valid.ok()) << valid.out.toStdString();
    // An extra check where the tool exists: unzip -t unpacks the entries and compares their
    // checksums.
    if (OfficePeers::has(QStringLiteral("unzip"))) {
        const auto tested = OfficePeers::run(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
        EXPECT_TRUE(tested.ok() && tested.out.contains("No errors detected")) << tested.out.toStdString();
    }
}
