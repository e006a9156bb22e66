/*
 * Checks how Word styles, page settings and packages turn into an ExportTemplateStyle, and which
 * error comes back when they can't. Small helpers build the XML text, and importParts() or
 * heading1() passes it to WordTemplateImporter::fromParts, so a test states just the properties it
 * is about. What is absent or unreadable must leave the starting value in place, which is why many
 * expectations repeat defaults. Tests that need a package or a real file write it to a temporary
 * directory and call WordTemplateImporter::read. Tests that install a translator must remove it
 * again, since it changes message text for the whole application.
 */
#include "OfficePeers.h"
#include "office/StoredZIP.h"
#include "office/WordTemplateImporter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// The root element binds the w prefix used by the fragments inside it. The argument is a QString
// while style() returns UTF-8 bytes, so callers convert each style back with fromUtf8 before
// joining them.
QByteArray styles(const QString &inner)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "
                           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">")
        + inner + QStringLiteral("</w:styles>"))
        .toUtf8();
}

// Both values go through one arg() call, so a percent sign followed by a digit inside properties
// is not taken for another placeholder. Neither value is escaped: properties is meant to be XML.
QByteArray style(const QString &id, const QString &properties)
{
    return QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"%1\">%2</w:style>").arg(id, properties).toUtf8();
}

// The background goes before w:body and sectionInner inside the body's w:sectPr, since Word keeps
// page colour and page margins in those two places. With both left empty the part is still
// well-formed but has no page settings to read, which is what importParts() uses by default.
QByteArray document(const QString &sectionInner = QString(), const QString &background = QString())
{
    return (QStringLiteral("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">")
        + background + QStringLiteral("<w:body><w:p/><w:sectPr>") + sectionInner
        + QStringLiteral("</w:sectPr></w:body></w:document>"))
        .toUtf8();
}

// A failed import is recorded with its error text but does not stop the test. The standard
// template is then returned so the caller has something to compare; the EXPECT is what keeps a
// failure visible where the standard values happen to match.
ExportTemplateStyle importParts(const QByteArray &stylesXML, const QByteArray &documentXML = document())
{
    WordTemplateImportError error;
    const auto result = WordTemplateImporter::fromParts(stylesXML, documentXML, &error);
    EXPECT_TRUE(result) << error.localizedDescription().toStdString();
    return result.value_or(ExportTemplateStyle::standard());
}

// Runs a single Heading1 style through the whole import. Index 0 of headings belongs to the id
// Heading1, so index n holds level n + 1.
TemplateTextStyle heading1(const QString &properties)
{
    return importParts(styles(QString::fromUtf8(style(QStringLiteral("Heading1"), properties)))).headings[0];
}

} // namespace

TEST(WordTemplateImporter, NormalAloneReplacesOnlyTheBody)
{
    const ExportTemplateStyle result = importParts(styles(QString::fromUtf8(style(QStringLiteral("Normal"),
        QStringLiteral("<w:rPr><w:sz w:val=\"28\"/></w:rPr>")))));
    // Starting from the standard template and changing one field makes the comparison cover the
    // whole result: a change to the title, a heading or the page would fail too. Word counts w:sz
    // in half-points, so 28 becomes 14.
    ExportTemplateStyle expected = ExportTemplateStyle::standard();
    expected.body.size = 14;
    EXPECT_EQ(result, expected);
}

TEST(WordTemplateImporter, StyleStartsFromTheStartingStyleWithoutInheritance)
{
    // Bold and a size of 20 points are offered by the document defaults, and bold again by Normal,
    // which Heading1 names in basedOn. None of it may reach the heading: its own 32 half-points
    // give 16, and bold stays false.
    const QByteArray xml = styles(QStringLiteral("<w:docDefaults><w:rPrDefault><w:rPr><w:b/><w:sz w:val=\"40\"/>"
                                                 "</w:rPr></w:rPrDefault></w:docDefaults>")
        + QString::fromUtf8(style(QStringLiteral("Normal"), QStringLiteral("<w:rPr><w:b/></w:rPr>")))
        + QString::fromUtf8(style(QStringLiteral("Heading1"),
            QStringLiteral("<w:basedOn w:val=\"Normal\"/><w:rPr><w:sz w:val=\"32\"/></w:rPr>"))));
    const TemplateTextStyle h = importParts(xml).headings[0];
    EXPECT_EQ(h, TemplateTextStyle(QStringLiteral("PingFang SC"), QStringLiteral("Arial"), 16,
                     QStringLiteral("20262E"), false, TemplateAlignment::left, 1.5, 0, 0, 0.5, false, false));
}

TEST(WordTemplateImporter, RunPropertiesMapToTemplateValues)
{
    // Each row is one run property and the heading values after import. Size 12, colour 20262E and
    // not bold are the starting values, so a row showing them means the property was ignored or
    // switched off. Sizes are whole points from 6 to 72: 13 and 25 half-points are 6.5 and 12.5
    // and give 6 and 12, 11 is 5.5 and gives 6, and 400 would be 200 and gives 72.
    struct Case { QString properties; qint64 size; QString color; bool bold; };
    const Case cases[] = {
        {QStringLiteral("<w:sz w:val=\"11\"/>"), 6, QStringLiteral("20262E"), false},
        {QStringLiteral("<w:sz w:val=\"13\"/>"), 6, QStringLiteral("20262E"), false},
        {QStringLiteral("<w:sz w:val=\"25\"/>"), 12, QStringLiteral("20262E"), false},
        {QStringLiteral("<w:sz w:val=\"400\"/>"), 72, QStringLiteral("20262E"), false}, // clamped
        {QStringLiteral("<w:sz w:val=\"big\"/>"), 12, QStringLiteral("20262E"), false},
        {QStringLiteral("<w:color w:val=\"aa0011\"/>"), 12, QStringLiteral("AA0011"), false},
        {QStringLiteral("<w:color w:val=\"auto\"/>"), 12, QStringLiteral("20262E"), false}, // normalised
        {QStringLiteral("<w:b/>"), 12, QStringLiteral("20262E"), true},
        {QStringLiteral("<w:b w:val=\"1\"/>"), 12, QStringLiteral("20262E"), true},
        {QStringLiteral("<w:b w:val=\"0\"/>"), 12, QStringLiteral("20262E"), false},
        {QStringLiteral("<w:b w:val=\"false\"/>"), 12, QStringLiteral("20262E"), false},
        {QStringLiteral("<w:b w:val=\"off\"/>"), 12, QStringLiteral("20262E"), false},
    };
    // The comparisons are not fatal, and each prints the XML fragment, so one run shows which rows
    // of the table fail.
    for (const Case &c : cases) {
        const TemplateTextStyle h = heading1(QStringLiteral("<w:rPr>") + c.properties + QStringLiteral("</w:rPr>"));
        EXPECT_EQ(h.size, c.size) << c.properties.toStdString();
        EXPECT_EQ(h.colorHex, c.color) << c.properties.toStdString();
        EXPECT_EQ(h.bold, c.bold) << c.properties.toStdString();
    }

    // The East Asian font fills chineseFont. With no w:ascii the Western font falls back to
    // w:hAnsi, and the theme attribute beside it is not taken as a font name.
    const TemplateTextStyle fonts = heading1(QStringLiteral("<w:rPr><w:rFonts w:hAnsi=\"Georgia\" "
                                                            "w:eastAsia=\"SimSun\" w:asciiTheme=\"minorHAnsi\"/></w:rPr>"));
    EXPECT_EQ(fonts.westernFont, QStringLiteral("Georgia"));
    EXPECT_EQ(fonts.chineseFont, QStringLiteral("SimSun"));
    // With both attributes present w:ascii wins over w:hAnsi.
    EXPECT_EQ(heading1(QStringLiteral("<w:rPr><w:rFonts w:ascii=\"A\" w:hAnsi=\"B\"/></w:rPr>")).westernFont,
        QStringLiteral("A"));
}

TEST(WordTemplateImporter, ParagraphPropertiesMapToTemplateValues)
{
    // Starting values here are left, 1.5 lines, 0 before, 0.5 after and no indent. Automatic line
    // height is in 240ths of a line: 360 gives 1.5, while 100 would give about 0.42 and is raised
    // to 0.5. Spacing is in twentieths of a point, so 240 and 90 become 12 and 4.5. The line and
    // character variants, beforeLines and firstLineChars, are not used in place of a bad or
    // missing value, and a hanging indent does not count as a first-line one.
    struct Case { QString properties; TemplateAlignment alignment; double line; double before; double after; double indent; };
    const Case cases[] = {
        {QStringLiteral("<w:jc w:val=\"center\"/>"), TemplateAlignment::center, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:jc w:val=\"end\"/>"), TemplateAlignment::right, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:jc w:val=\"distribute\"/>"), TemplateAlignment::justified, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:jc w:val=\"start\"/>"), TemplateAlignment::left, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>"), TemplateAlignment::left, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:spacing w:line=\"100\"/>"), TemplateAlignment::left, 0.5, 0, 0.5, 0},
        // An exact line height is in twips, not in 240ths of a line: not read.
        {QStringLiteral("<w:spacing w:line=\"480\" w:lineRule=\"exact\"/>"), TemplateAlignment::left, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:spacing w:before=\"240\" w:after=\"90\"/>"), TemplateAlignment::left, 1.5, 12, 4.5, 0},
        {QStringLiteral("<w:spacing w:before=\"x\" w:beforeLines=\"100\"/>"), TemplateAlignment::left, 1.5, 0, 0.5, 0},
        {QStringLiteral("<w:ind w:firstLine=\"480\"/>"), TemplateAlignment::left, 1.5, 0, 0.5, 2},
        {QStringLiteral("<w:ind w:hanging=\"480\" w:firstLineChars=\"200\"/>"), TemplateAlignment::left, 1.5, 0, 0.5, 0},
    };
    for (const Case &c : cases) {
        const TemplateTextStyle h = heading1(QStringLiteral("<w:pPr>") + c.properties + QStringLiteral("</w:pPr>"));
        EXPECT_EQ(h.alignment, c.alignment) << c.properties.toStdString();
        EXPECT_DOUBLE_EQ(h.lineSpacing, c.line) << c.properties.toStdString();
        EXPECT_DOUBLE_EQ(h.beforeSpacing, c.before) << c.properties.toStdString();
        EXPECT_DOUBLE_EQ(h.afterSpacing, c.after) << c.properties.toStdString();
        EXPECT_DOUBLE_EQ(h.firstLineIndent, c.indent) << c.properties.toStdString();
    }
    // The indent is measured in characters of the style's own size, set after it.
    EXPECT_DOUBLE_EQ(heading1(QStringLiteral("<w:pPr><w:ind w:firstLine=\"480\"/></w:pPr>"
                                             "<w:rPr><w:sz w:val=\"48\"/></w:rPr>"))
                         .firstLineIndent,
        1.0);
}

TEST(WordTemplateImporter, PicksNormalTitleAndThreeHeadingsById)
{
    // Gives each style a different size, so the number found in a result tells which style it came
    // from.
    auto sized = [](const QString &id, int halfPoints) {
        return QString::fromUtf8(style(id, QStringLiteral("<w:rPr><w:sz w:val=\"%1\"/></w:rPr>").arg(halfPoints)));
    };
    // The ids Heading4 and 1 and the style with no id must leave no trace: their sizes would be
    // 10, 25 and 35 points, and none of these may appear. Heading1 occurs twice, and the second
    // size, 44 half-points, gives 22.
    const ExportTemplateStyle result = importParts(styles(sized(QStringLiteral("Title"), 60)
        + sized(QStringLiteral("Heading1"), 40) + sized(QStringLiteral("Heading1"), 44) // the later one wins
        + sized(QStringLiteral("Heading3"), 30) + sized(QStringLiteral("Heading4"), 20)
        + sized(QStringLiteral("1"), 50) // a localised heading id stays unknown
        + QStringLiteral("<w:style w:type=\"paragraph\"><w:rPr><w:sz w:val=\"70\"/></w:rPr></w:style>")));
    EXPECT_EQ(result.title.size, 30);
    EXPECT_EQ(result.headings[0].size, 22);
    // No Heading2 was supplied, so that slot keeps the standard heading although its neighbours on
    // both sides were replaced.
    EXPECT_EQ(result.headings[1], ExportTemplateStyle::standard().headings[1]);
    EXPECT_EQ(result.headings[2].size, 15);
    EXPECT_EQ(result.body, ExportTemplateStyle::standard().body);
}

TEST(WordTemplateImporter, PageMarginsAndBackground)
{
    // Each side is read by itself: top and left have numbers, bottom is absent and right is not a
    // number, and the last two keep their defaults without failing the import.
    const ExportTemplateStyle margins = importParts(styles(QString()),
        document(QStringLiteral("<w:pgMar w:top=\"1440\" w:left=\"1800\" w:right=\"oops\"/>")));
    // Margins are held in centimetres, at 567 twips to one. 1440 gives about 2.5397, close to the
    // default of 2.54, so the tolerance has to be this tight to tell a value that was read from
    // one that was not.
    EXPECT_NEAR(margins.margins.top, 1440.0 / 567, 1e-12);
    EXPECT_NEAR(margins.margins.left, 1800.0 / 567, 1e-12);
    EXPECT_DOUBLE_EQ(margins.margins.bottom, 2.54);
    EXPECT_DOUBLE_EQ(margins.margins.right, 3.18);
    EXPECT_EQ(margins.background, ExportTemplateStyle::standard().background);

    // The colour is stored in upper case. No margins are given here, so all four sides show their
    // defaults.
    const ExportTemplateStyle coloured
        = importParts(styles(QString()), document(QString(), QStringLiteral("<w:background w:color=\"ffeedd\"/>")));
    EXPECT_EQ(coloured.margins, PageMargins(2.54, 2.54, 3.18, 3.18));
    EXPECT_EQ(coloured.background, PageBackground(PageBackground::Kind::solid, QStringLiteral("FFEEDD")));

    // An automatic colour still makes the background solid, with white as its colour.
    const ExportTemplateStyle automatic
        = importParts(styles(QString()), document(QString(), QStringLiteral("<w:background w:color=\"auto\"/>")));
    EXPECT_EQ(automatic.background.colorHex, QStringLiteral("FFFFFF"));
    EXPECT_EQ(automatic.background.kind, PageBackground::Kind::solid);

    // Neither element: margins and background stay the standard template's.
    EXPECT_EQ(importParts(styles(QString())), ExportTemplateStyle::standard());
}

TEST(WordTemplateImporter, FailuresNameThePartThatCouldNotBeRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.docx"));
    // For packages that must be refused, pairs the bytes with the error kind and the entry to be
    // named. The styles part is reported first when neither can be read, as with bytes that are no
    // ZIP archive. Styles starting with the bytes FF FE count as unreadable, not as malformed XML,
    // while readable text with a wrong end tag is malformed.
    struct Case { QByteArray bytes; WordTemplateImportError::Kind kind; QString entry; };
    const Case cases[] = {
        {QByteArray("plain text, not a package"), WordTemplateImportError::Kind::unreadableEntry,
            QStringLiteral("word/styles.xml")},
        {StoredZIP::archive({{QStringLiteral("word/styles.xml"), styles(QString())}}),
            WordTemplateImportError::Kind::unreadableEntry, QStringLiteral("word/document.xml")},
        {StoredZIP::archive({{QStringLiteral("word/styles.xml"), QByteArray("\xFF\xFE<x/>")},
             {QStringLiteral("word/document.xml"), document()}}),
            WordTemplateImportError::Kind::unreadableEntry, QStringLiteral("word/styles.xml")},
        {StoredZIP::archive({{QStringLiteral("word/styles.xml"), styles(QString())},
             {QStringLiteral("word/document.xml"), QByteArray("<w:document><w:body></w:document>")}}),
            WordTemplateImportError::Kind::malformedXML, QStringLiteral("word/document.xml")},
    };
    // All cases share one path. The write has to succeed before the import runs, or the file left
    // by the previous case would be read instead.
    for (const Case &c : cases) {
        ASSERT_TRUE(OfficePeers::writeFile(path, c.bytes));
        WordTemplateImportError error;
        EXPECT_FALSE(WordTemplateImporter::read(path, &error));
        EXPECT_EQ(error.kind, c.kind) << c.entry.toStdString();
        EXPECT_EQ(error.entry, c.entry);
        EXPECT_TRUE(error.localizedDescription().contains(c.entry));
    }
    // A file that does not exist is reported like a package without styles, naming the first entry
    // wanted. The text is Chinese because that is the source language of the messages.
    WordTemplateImportError missing;
    EXPECT_FALSE(WordTemplateImporter::read(dir.filePath(QStringLiteral("absent.docx")), &missing));
    EXPECT_EQ(missing.localizedDescription(), QStringLiteral("Word 文档缺少可读取的 word/styles.xml"));
}

// A Word file written by python-docx, and the same file saved again by LibreOffice,
// give the values their styles were given.
TEST(WordTemplateImporter, ReadsFilesWrittenByPythonDocxAndLibreOffice)
{
    // The file is made by a Python script that needs this module, so without it there is nothing
    // to import.
    if (!OfficePeers::pythonHas(QStringLiteral("docx")))
        GTEST_SKIP() << "python3-docx is not installed";
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.docx"));
    const auto result = OfficePeers::pythonScript(QStringLiteral("make_template_docx.py"), {made});
    ASSERT_TRUE(result.ok()) << result.err.toStdString();

    // LibreOffice is optional: without it the loop below checks the python-docx file alone.
    QStringList files {made};
    if (OfficePeers::has(QStringLiteral("soffice"))) {
        // The converted file keeps the name made.docx, so it goes to a directory of its own and
        // does not replace the source.
        const QString outDir = dir.filePath(QStringLiteral("lo"));
        QDir().mkpath(outDir);
        const auto converted = OfficePeers::soffice(QStringLiteral("docx:MS Word 2007 XML"), {made}, outDir);
        ASSERT_TRUE(converted.ok()) << converted.err.toStdString();
        files.append(outDir + QStringLiteral("/made.docx"));
    }

    // Both files must meet the same expectations, and the trace tells which one failed. The
    // numbers have to agree with those set in make_template_docx.py.
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        WordTemplateImportError error;
        const auto imported = WordTemplateImporter::read(file, &error);
        // Fatal, because the optional is dereferenced on the next line.
        ASSERT_TRUE(imported) << error.localizedDescription().toStdString();
        const ExportTemplateStyle &s = *imported;
        EXPECT_EQ(s.body.westernFont, QStringLiteral("Georgia"));
        EXPECT_EQ(s.body.chineseFont, QStringLiteral("Noto Serif CJK SC"));
        EXPECT_EQ(s.body.size, 11);
        EXPECT_EQ(s.body.colorHex, QStringLiteral("112233"));
        EXPECT_EQ(s.body.alignment, TemplateAlignment::justified);
        // Spacing, indents and margins are compared with a small tolerance because files store
        // them as whole numbers in Word's units, and saving again may round them. Sizes, colours
        // and alignments must match exactly.
        EXPECT_NEAR(s.body.lineSpacing, 1.25, 0.01);
        EXPECT_NEAR(s.body.beforeSpacing, 3, 0.05);
        EXPECT_NEAR(s.body.afterSpacing, 9, 0.05);
        EXPECT_NEAR(s.body.firstLineIndent, 2, 0.01);

        EXPECT_EQ(s.title.size, 28);
        EXPECT_EQ(s.title.colorHex, QStringLiteral("004488"));
        EXPECT_TRUE(s.title.bold);
        EXPECT_EQ(s.title.alignment, TemplateAlignment::center);

        EXPECT_EQ(s.headings[0].size, 20);
        EXPECT_EQ(s.headings[0].colorHex, QStringLiteral("AA0011"));
        EXPECT_TRUE(s.headings[0].bold);
        EXPECT_NEAR(s.headings[0].beforeSpacing, 18, 0.05);
        EXPECT_NEAR(s.headings[0].afterSpacing, 6, 0.05);
        EXPECT_EQ(s.headings[1].size, 15);
        EXPECT_FALSE(s.headings[1].bold);
        EXPECT_EQ(s.headings[1].colorHex, QStringLiteral("226622"));
        EXPECT_EQ(s.headings[1].alignment, TemplateAlignment::right);

        EXPECT_NEAR(s.margins.top, 2.0, 0.01);
        EXPECT_NEAR(s.margins.bottom, 3.0, 0.01);
        EXPECT_NEAR(s.margins.left, 1.5, 0.01);
        EXPECT_NEAR(s.margins.right, 2.5, 0.01);
        EXPECT_EQ(s.background.kind, PageBackground::Kind::solid);
        EXPECT_EQ(s.background.colorHex, QStringLiteral("FFF8E0"));
    }
}

// A part that declares a document type is refused before any entity of it is expanded,
// and no message carries the XML reader's English words into either language.
TEST(WordTemplateImporter, DeclarationsAndBrokenXMLAreRefusedInOurOwnWords)
{
    // Each entity repeats the one before it ten times: a is 10 characters, b 100, and f a million.
    // The eight uses of f would make a name of eight million characters, so the refusal has to
    // come from the declaration, not from a limit reached while expanding.
    const QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE w:styles ["
                              "<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                              "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                              "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                              "<w:style w:styleId=\"Normal\"><w:name w:val=\"&f;&f;&f;&f;&f;&f;&f;&f;\"/></w:style></w:styles>";
    // Names an outside file as its document type. It declares no entity, so the DOCTYPE alone must
    // be enough for the refusal.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE w:document SYSTEM \"file:///etc/passwd\">"
                                "<w:document><w:body/></w:document>";
    struct Case {
        const char *name;
        QByteArray stylesXML, documentXML;
        WordTemplateImportError::Kind kind;
        QString chinese, english;
    };
    const Case cases[] = {
        {"entities in the styles", laughs, document(), WordTemplateImportError::Kind::declaresDocumentType,
         QStringLiteral("Word 文档中的 word/styles.xml 含有文档类型或实体声明，为安全起见没有读取。"),
         QStringLiteral("word/styles.xml in the Word document declares a document type or entities; it was not read, "
                        "for safety.")},
        {"an outside document type", styles(QString()), external, WordTemplateImportError::Kind::declaresDocumentType,
         QStringLiteral("Word 文档中的 word/document.xml 含有文档类型或实体声明，为安全起见没有读取。"),
         QStringLiteral("word/document.xml in the Word document declares a document type or entities; it was not "
                        "read, for safety.")},
        {"an element left open", styles(QString()), "<w:document>\n<w:body>\n</w:document>",
         WordTemplateImportError::Kind::malformedXML,
         QStringLiteral("Word 文档中的 word/document.xml 不是有效的 XML（第 3 行），无法读取。"),
         QStringLiteral("word/document.xml in the Word document is not valid XML (line 3) and could not be read.")},
        {"an undeclared entity", "<w:styles>&bogus;</w:styles>", document(), WordTemplateImportError::Kind::malformedXML,
         QStringLiteral("Word 文档中的 word/styles.xml 不是有效的 XML（第 1 行），无法读取。"),
         QStringLiteral("word/styles.xml in the Word document is not valid XML (line 1) and could not be read.")},
    };
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/office_en.qm")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WordTemplateImportError error;
        EXPECT_FALSE(WordTemplateImporter::fromParts(c.stylesXML, c.documentXML, &error));
        EXPECT_EQ(error.kind, c.kind);
        // The same error object is asked before and after the translator is installed, so the
        // message must be put together on each call and not kept as text inside the error.
        EXPECT_EQ(error.localizedDescription(), c.chinese);
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(error.localizedDescription(), c.english);
        // Needed before the next round, whose first message is expected in Chinese. The checks in
        // between are not fatal, so a mismatch can't leave the loop with the translator still
        // installed.
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST(WordTemplateImporter, MessagesHaveEnglishTranslations)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/office_en.qm")));
    QCoreApplication::installTranslator(&translator);
    // Paired by index with the expected texts below. The detail text boom must not show up in the
    // message, while the line number 7 must.
    const WordTemplateImportError cases[] = {
        {WordTemplateImportError::Kind::unreadableEntry, QStringLiteral("word/styles.xml"), QString()},
        {WordTemplateImportError::Kind::entryTooLarge, QStringLiteral("word/document.xml"), QString()},
        {WordTemplateImportError::Kind::malformedXML, QStringLiteral("word/document.xml"), QStringLiteral("boom"), 7},
    };
    const QString expected[] = {
        QStringLiteral("The Word document has no readable word/styles.xml"),
        QStringLiteral("word/document.xml in the Word document is too large to read"),
        QStringLiteral("word/document.xml in the Word document is not valid XML (line 7) and could not be read."),
    };
    // The bound is the length of both arrays and has to grow with them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cases[i].localizedDescription(), expected[i]);
    QCoreApplication::removeTranslator(&translator);
}
