// Word documents checked by the programs that read them: unzip, python3-docx,
// LibreOffice (to PDF, read back with pdftotext) and pandoc.
#include "office/DOCXWriter.h"
#include "documents/MarkdownDocument.h"
#include "OfficePeers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests below hard-code strings taken from this sample, so an edit here means updating the
// python-docx list, the printed pieces, the pandoc lines and the page's document title together.
// The ampersand in the link shows whether the address survives XML escaping.
const QString markdown = QStringLiteral(
    "# 季度报告 Report\n\n"
    "Intro paragraph with **bold**, *italic* and a [link](https://example.com/a?b=1&c=2).\n\n"
    "## Findings\n\n"
    "1. First finding\n"
    "2. Second finding\n"
    "   - nested bullet\n\n"
    "- [x] shipped\n"
    "- [ ] pending\n\n"
    "| 名称 | Count |\n|:---|---:|\n| 苹果 | 3 |\n| Pear | 4 |\n\n"
    "> Quoted remark\n\n"
    "```\nlet x = 1;\n```\n\n"
    "### Closing\n\n"
    "The end.\n");

// The fixed name matters: the LibreOffice test looks for report.pdf beside it after conversion. A
// failed write is reported with EXPECT because a gtest ASSERT cannot be used in a function that
// returns a value. The directory must outlive the use of the returned path.
QString writeDocx(const QTemporaryDir &dir, const ExportTemplateStyle &style = ExportTemplateStyle::standard())
{
    const QString path = dir.filePath(QStringLiteral("report.docx"));
    EXPECT_TRUE(OfficePeers::writeFile(path,
        DOCXWriter::docx(MarkdownDocument(markdown), QStringLiteral("Arial"), TableStyle(), style)));
    return path;
}

// The colour of one pixel of a binary PPM image ("P6").
QString ppmPixel(const QByteArray &ppm, int x, int y)
{
    // Simplifying turns line breaks and runs of spaces into single spaces, so the split gives the
    // magic, width, height and maximum value as the first four entries, whatever whitespace the
    // program put between them.
    const QList<QByteArray> header = ppm.left(64).simplified().split(' ');
    if (header.size() < 4 || header[0] != "P6")
        return QString();
    const int width = header[1].toInt();
    // The header ends after the maximum value and one whitespace byte.
    qsizetype offset = 0;
    // Passes over the same four fields in the raw bytes, since the simplified copy no longer has
    // the original offsets. The loop stops on the whitespace byte after the maximum value, and the
    // pixel data starts one byte later.
    for (int fields = 0; fields < 4; ++fields) {
        while (offset < ppm.size() && QChar(ppm[offset]).isSpace())
            ++offset;
        while (offset < ppm.size() && !QChar(ppm[offset]).isSpace())
            ++offset;
    }
    // Three bytes per pixel, rows from the top. With a width of 83, pixel (1, 1) starts (83 + 1) *
    // 3 = 252 bytes into the pixel data. The cast makes the multiplication use the wide type.
    const qsizetype at = offset + 1 + (qsizetype(y) * width + x) * 3;
    // An image cut short gives an empty string, which then fails the caller's colour comparison
    // instead of reading past the buffer.
    if (at + 3 > ppm.size())
        return QString();
    return QString::asprintf("%02X%02X%02X", uchar(ppm[at]), uchar(ppm[at + 1]), uchar(ppm[at + 2]));
}

// Left-out numbering arguments are stored as JSON null, not omitted. Object comparison looks at
// keys too, so a plain paragraph matches when the dump also carries numId and ilvl as null.
QJsonObject item(const char *style, const QString &text, QJsonValue numId = QJsonValue(), QJsonValue ilvl = QJsonValue())
{
    return QJsonObject {{"style", style}, {"text", text}, {"numId", numId}, {"ilvl", ilvl}};
}

} // namespace

TEST(DOCXPeer, PackageIsValid)
{
    if (!OfficePeers::has(QStringLiteral("unzip")) || !QFile::exists(OfficePeers::python))
        GTEST_SKIP() << "unzip or python3 missing";
    ExportTemplateStyle coloured = ExportTemplateStyle::standard();
    coloured.background = PageBackground(PageBackground::Kind::solid, QStringLiteral("FFE0C0"));
    // A solid background adds a settings part to the package, so both shapes of the package go
    // through the checks. The directory is made anew inside the loop, which keeps the two files
    // with the same name apart.
    for (const ExportTemplateStyle &style : {ExportTemplateStyle::standard(), coloured}) {
        QTemporaryDir dir;
        const QString path = writeDocx(dir, style);
        const auto tested = OfficePeers::run(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
        EXPECT_TRUE(tested.ok() && tested.out.contains("No errors detected")) << tested.out.toStdString();
        const auto checked = OfficePeers::pythonScript(QStringLiteral("check_package.py"), {path});
        EXPECT_TRUE(checked.ok()) << checked.out.toStdString();
    }
}

TEST(DOCXPeer, PythonDocxReadsStylesNumberingAndTables)
{
    if (!OfficePeers::pythonHas(QStringLiteral("docx")))
        GTEST_SKIP() << "python3-docx is not installed";
    QTemporaryDir dir;
    const auto result = OfficePeers::pythonScript(QStringLiteral("dump_docx.py"), {writeDocx(dir)});
    // Stops here on failure, because parsing the output of a failed script would just bury its
    // error message under a long comparison.
    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    const QJsonObject dump = QJsonDocument::fromJson(result.out).object();
    // One entry per body element, in document order. The ordered list is numId 1 and the nested
    // bullets are a list of their own, numId 2 at level 1. Task items carry a box character in
    // their text instead of a number, and the empty Normal entry is the paragraph written after a
    // table.
    const QJsonArray expected {
        item("DocumentTitle", QStringLiteral("季度报告 Report")),
        item("Normal", QStringLiteral("Intro paragraph with bold, italic and a link.")),
        item("Heading2", QStringLiteral("Findings")),
        item("Normal", QStringLiteral("First finding"), 1, 0),
        item("Normal", QStringLiteral("Second finding"), 1, 0),
        item("Normal", QStringLiteral("nested bullet"), 2, 1),
        item("Normal", QStringLiteral("☑ shipped")),
        item("Normal", QStringLiteral("☐ pending")),
        QJsonObject {{"table", QJsonArray {QJsonArray {"名称", "Count"}, QJsonArray {"苹果", "3"}, QJsonArray {"Pear", "4"}}}},
        item("Normal", QString()),
        item("Normal", QStringLiteral("Quoted remark")),
        item("Code", QStringLiteral("let x = 1;")),
        item("Heading3", QStringLiteral("Closing")),
        item("Normal", QStringLiteral("The end.")),
    };
    EXPECT_EQ(dump["body"].toArray(), expected);
    // Margins are in twips, 1440 to the inch: 2.54 cm gives 1440 and 3.18 cm rounds to 1803.
    EXPECT_EQ(dump["margins"].toArray(), (QJsonArray {1440, 1803, 1440, 1803}));
    // The title is the document's plain text cut at 60 characters: 11 for the heading, 2 line
    // breaks, 45 for the paragraph and 2 more line breaks make exactly 60, so "Findings" no longer
    // fits.
    EXPECT_EQ(dump["title"].toString(), QStringLiteral("季度报告 Report\n\nIntro paragraph with bold, italic and a link.\n\n"));
}

TEST(DOCXPeer, LibreOfficePrintsTheTextInOrder)
{
    if (!OfficePeers::has(QStringLiteral("soffice")) || !OfficePeers::has(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "LibreOffice or pdftotext missing";
    QTemporaryDir dir;
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    style.background = PageBackground(PageBackground::Kind::solid, QStringLiteral("FFE0C0"));
    const QString path = writeDocx(dir, style);
    const auto converted = OfficePeers::soffice(QStringLiteral("pdf"), {path}, dir.path());
    ASSERT_TRUE(converted.ok()) << converted.err.toStdString();
    const auto text = OfficePeers::run(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), dir.filePath(QStringLiteral("report.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.ok());
    const QString printed = QString::fromUtf8(text.out);
    // Each search starts where the last match ended, which is what turns a test for presence into
    // a test of order. A missing piece leaves the position alone, so the pieces after it are still
    // judged on their own.
    qsizetype at = 0;
    for (const QString &piece : {QStringLiteral("季度报告 Report"), QStringLiteral("Intro paragraph"),
             QStringLiteral("Findings"), QStringLiteral("1. First finding"), QStringLiteral("2. Second finding"),
             QStringLiteral("• nested bullet"), QStringLiteral("☑ shipped"), QStringLiteral("名称"),
             QStringLiteral("苹果"), QStringLiteral("Pear"), QStringLiteral("Quoted remark"),
             QStringLiteral("let x = 1;"), QStringLiteral("Closing"), QStringLiteral("The end.")}) {
        const qsizetype found = printed.indexOf(piece, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << piece.toStdString() << "\n" << printed.toStdString();
        if (found >= 0)
            at = found + piece.size();
    }

    // The template's page colour is painted, not just stored.
    const auto image = OfficePeers::run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
            QStringLiteral("1"), dir.filePath(QStringLiteral("report.pdf"))});
    ASSERT_TRUE(image.ok());
    // At 10 dots per inch this pixel lies 0.1 to 0.2 inch from the top and left edges, well inside
    // the one-inch top margin. No text reaches it, so it shows the bare page colour.
    EXPECT_EQ(ppmPixel(image.out, 1, 1), QStringLiteral("FFE0C0"));
}

TEST(DOCXPeer, PandocGivesBackHeadingsListsAndTable)
{
    if (!OfficePeers::has(QStringLiteral("pandoc")))
        GTEST_SKIP() << "pandoc is not installed";
    QTemporaryDir dir;
    const auto result = OfficePeers::run(QStringLiteral("pandoc"),
        {QStringLiteral("-f"), QStringLiteral("docx"), QStringLiteral("-t"), QStringLiteral("gfm"), writeDocx(dir)});
    ASSERT_TRUE(result.ok()) << result.err.toStdString();
    const QString text = QString::fromUtf8(result.out);
    // These lines are matched with pandoc's own spacing, which pads list markers to four columns
    // and indents the nested item by four. The link is matched from its closing bracket on, so the
    // label does not matter but the unescaped address does.
    for (const QString &line : {QStringLiteral("## Findings"), QStringLiteral("### Closing"),
             QStringLiteral("1.  First finding"), QStringLiteral("2.  Second finding"),
             QStringLiteral("    -   nested bullet"), QStringLiteral("](https://example.com/a?b=1&c=2)")}) {
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n--- pandoc said:\n" << text.toStdString();
    }
    // The table comes back as a table, header first (pandoc marks the bold header).
    for (const char *row : {"\\|\\s*\\**名称\\**\\s*\\|\\s*\\**Count\\**\\s*\\|", "\\|\\s*苹果\\s*\\|\\s*3\\s*\\|",
             "\\|\\s*Pear\\s*\\|\\s*4\\s*\\|"})
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(row)))) << row << "\n" << text.toStdString();
}
