/*
 * Builds Word packages in memory, from Markdown or from hand-made blocks, and checks the XML
 * inside them. Package bytes go through a helper that unzips one part to text; others then cut out
 * the body or a single style, or collect one attribute from the matching elements in document
 * order. Many expectations are exact strings, so a change in element order, attribute order or
 * spacing in the writer shows up here even when the document would look the same. Lengths are
 * compared in the units the format stores: twips (a twentieth of a point) for distances and
 * half-points for font sizes. The tests share no state and can run in any order.
 */
#include "office/DOCXWriter.h"
#include "OfficePeers.h"
#include "documents/MarkdownDocument.h"
#include "office/ZipReader.h"
#include "styles/DocumentStyle.h"

#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Puts the arguments in the order tests vary them, with the font last. Its default, Helvetica, is
// the name that StylesComeFromTheTemplate expects where the template's body font is empty.
QByteArray docx(const MarkdownDocument &document, const ExportTemplateStyle &style = ExportTemplateStyle::standard(),
    const TableStyle &table = TableStyle(), const QString &font = QStringLiteral("Helvetica"))
{
    return DOCXWriter::docx(document, font, table, style);
}

// Parses the text as Markdown first. Tests that need exact runs or unusual nesting build blocks
// themselves and use the overload above.
QByteArray docx(const QString &markdown, const ExportTemplateStyle &style = ExportTemplateStyle::standard(),
    const TableStyle &table = TableStyle())
{
    return docx(MarkdownDocument(markdown), style, table);
}

// A part that is not in the package comes back as an empty string without a failure here. A test
// that something is absent from a part should therefore also make sure that the part was found.
QString part(const QByteArray &package, const QString &name)
{
    ZipReader reader;
    EXPECT_TRUE(reader.openData(package));
    return QString::fromUtf8(reader.read(name, 1 << 28).value_or(QByteArray()));
}

// The content of w:body without the section properties.
QString body(const QByteArray &package)
{
    const QString document = part(package, QStringLiteral("word/document.xml"));
    // The 8 is the length of the opening body tag, so the tag must be written without attributes.
    // The text ends at the first section properties element.
    const qsizetype start = document.indexOf(u"<w:body>") + 8;
    return document.mid(start, document.indexOf(u"<w:sectPr>") - start);
}

// Returns one whole style element, from its opening tag through its closing tag. The quote closing
// the searched id keeps a longer id with the same beginning from matching.
QString styleXML(const QString &styles, const QString &id)
{
    const qsizetype start = styles.indexOf(QStringLiteral("w:styleId=\"") + id + QLatin1Char('"'));
    if (start < 0)
        return QString();
    // The match lies inside the opening tag, so the search goes backwards to where that tag
    // starts. The space after the tag name keeps the enclosing w:styles element from matching, and
    // the 10 is the length of the closing tag.
    const qsizetype open = styles.lastIndexOf(u"<w:style ", start);
    return styles.mid(open, styles.indexOf(u"</w:style>", start) + 10 - open);
}

// Adds an entry for every matching element, even when the attribute is missing, in which case the
// entry is empty. Lists for different attributes of the same element thus stay aligned, and the
// size of the list can serve as an element count.
QStringList attributeValues(const QString &xmlText, const QString &qualifiedName, const QString &attribute)
{
    QStringList out;
    // Body fragments have many top-level elements: give them one root.
    QXmlStreamReader xml(xmlText.startsWith(u"<?xml") ? xmlText : QStringLiteral("<root>") + xmlText + QStringLiteral("</root>"));
    // Fragments lack the declarations of prefixes such as w:, which would be an error with
    // namespaces on. With them off, names are also compared exactly as written, prefix included.
    xml.setNamespaceProcessing(false);
    // Malformed XML ends the loop early and gives a shorter list, with no failure of its own.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == qualifiedName)
            out.append(xml.attributes().value(attribute).toString());
    }
    return out;
}

// The flags are positional: bold, italic, strike, code. A link left out is no value at all, which
// differs from an empty address.
TextRun run(const QString &text, bool bold = false, bool italic = false, bool strike = false, bool code = false,
    std::optional<QString> link = std::nullopt)
{
    TextRun r(text);
    r.bold = bold;
    r.italic = italic;
    r.strike = strike;
    r.code = code;
    r.link = link;
    return r;
}

} // namespace

TEST(DOCXWriter, PackageHoldsTheNinePartsInOrder)
{
    const QByteArray package = docx(QStringLiteral("Hello"));
    ZipReader reader;
    ASSERT_TRUE(reader.openData(package));
    EXPECT_EQ(reader.entryNames(),
        (QStringList {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
            "word/numbering.xml", "word/_rels/document.xml.rels", "word/header1.xml", "word/footer1.xml",
            "docProps/core.xml"}));
    EXPECT_TRUE(part(package, QStringLiteral("word/document.xml"))
                    .startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "));
    EXPECT_TRUE(part(package, QStringLiteral("word/styles.xml")).startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:styles "));
    // The numbering part is written even without a list, as an empty root element, so the list of
    // parts stays the same.
    EXPECT_EQ(part(package, QStringLiteral("word/numbering.xml")),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:numbering "
                       "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"></w:numbering>"));
    // The same input must give the same bytes twice, so nothing such as the current time or a
    // random id may enter the package.
    EXPECT_EQ(package, docx(QStringLiteral("Hello")));
    // A document style without a template gives the body the style's font.
    const DocumentStyle style(QStringLiteral("Menlo"), 14, TableStyle());
    // Font sizes are stored in half-points, so 14 becomes 28.
    EXPECT_TRUE(part(DOCXWriter::docx(MarkdownDocument(QStringLiteral("Hello")), style), QStringLiteral("word/styles.xml"))
                    .contains(u"<w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\" w:eastAsia=\"Menlo\"/><w:color w:val=\"20262E\"/><w:sz w:val=\"28\"/>"));
}

// Word rejects property elements out of the schema's sequence (LibreOffice does not),
// so every w:rPr and w:pPr of every part is checked against it.
TEST(DOCXWriter, PropertyElementsFollowTheSchemaOrder)
{
    // The position in these lists is what gets compared: within one properties element, the
    // children must have strictly rising indexes. A repeated element fails just as a misplaced one
    // does.
    const QStringList runOrder {"rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike",
        "outline", "shadow", "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing",
        "w", "kern", "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl",
        "cs", "em", "lang", "eastAsianLayout", "specVanish", "oMath"};
    const QStringList paragraphOrder {"pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl",
        "numPr", "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
        "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid",
        "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap", "jc", "textDirection",
        "textAlignment", "textboxTightWrap", "outlineLvl", "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"};

    // The settings here and the blocks below are picked to bring out many different properties at
    // once: a bold title, a first-line indent, a page number, a run with every flag and a link,
    // code inside a quote, a numbered list with a task item, and an aligned table.
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    style.title.bold = true;
    style.body.firstLineIndent = 2;
    TemplateHeaderFooter footer = style.headerFooter;
    footer.pageNumber = TemplateHeaderFooter::PageNumber::right;
    style.headerFooter = footer;
    QList<DocumentBlock> blocks {
        DocumentBlock::heading(1, {run(QStringLiteral("Title"))}),
        DocumentBlock::heading(2, {run(QStringLiteral("Section"))}),
        DocumentBlock::paragraph({run(QStringLiteral("all"), true, true, true, true, QStringLiteral("https://a.example")),
            run(QStringLiteral("link"), true, false, true, false, QStringLiteral("https://b.example"))}),
        DocumentBlock::quote({DocumentBlock::code(QStringLiteral("x\n"))}),
        DocumentBlock::list(3, {ListEntry {{DocumentBlock::paragraph({run(QStringLiteral("n"))})}, std::nullopt},
                                   ListEntry {{DocumentBlock::paragraph({run(QStringLiteral("t"))})}, true}}),
        DocumentBlock::table({{{run(QStringLiteral("h"))}}, {{run(QStringLiteral("c"))}}}, {QStringLiteral("right")}),
        DocumentBlock::rule(),
    };
    const QByteArray package = docx(MarkdownDocument::fromBlocks(blocks), style);

    int checked = 0;
    for (const QString name : {"word/document.xml", "word/styles.xml", "word/numbering.xml", "word/footer1.xml", "word/header1.xml"}) {
        QXmlStreamReader xml(part(package, name));
        // Works as a stack whose number has three meanings: -1 is a properties element with no
        // child seen yet, 0 or more is the index of its last child, and -2 is an element whose
        // children are not checked. Elements outside any properties element are not pushed.
        QList<QPair<QString, int>> open; // properties element and last child index
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QString local = xml.name().toString();
                // For a w:rPr holding w:rFonts and then w:b, the indexes are 1 and 2, and both
                // rise from the starting -1. Written the other way round, w:rFonts would compare 1
                // with 2 and fail.
                if (!open.isEmpty() && xml.qualifiedName().count(u':') == 1 && open.last().second != -2) {
                    const QStringList &order = open.last().first == QLatin1StringView("rPr") ? runOrder : paragraphOrder;
                    const int index = int(order.indexOf(local));
                    // An element missing from the list has index -1 and fails here with its name,
                    // so a newly written property has to be added to the order list at its schema
                    // position.
                    EXPECT_GE(index, 0) << name.toStdString() << ": " << local.toStdString() << " in " << open.last().first.toStdString();
                    EXPECT_GT(index, open.last().second) << name.toStdString() << ": " << local.toStdString() << " out of order";
                    open.last().second = index;
                    ++checked;
                }
                // This comes after the check above because w:rPr can itself be a child of w:pPr:
                // it is first judged by its place in the paragraph order, then opened with an
                // order of its own.
                if (local == QLatin1StringView("rPr") || local == QLatin1StringView("pPr"))
                    open.append({local, -1});
                else if (!open.isEmpty())
                    open.append({local, -2}); // a child's own children are not properties
            } else if (xml.isEndElement() && !open.isEmpty()) {
                // While the stack is not empty every start element is pushed, so the top entry
                // always belongs to the element that is closing.
                open.removeLast();
            }
        }
        EXPECT_FALSE(xml.hasError()) << name.toStdString() << xml.errorString().toStdString();
    }
    // Guards against passing without having compared anything, for instance if the element names
    // stopped matching.
    EXPECT_GT(checked, 40);
}

// Readers paint a page colour only when the settings ask for it.
TEST(DOCXWriter, SolidBackgroundAddsTheSettingsThatShowIt)
{
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    style.background = PageBackground(PageBackground::Kind::solid, QStringLiteral("FFE0C0"));
    const QByteArray package = docx(QStringLiteral("[a](https://a.example)"), style);
    ZipReader reader;
    ASSERT_TRUE(reader.openData(package));
    // The settings part joins the usual nine, placed just before the core properties.
    EXPECT_EQ(reader.entryNames(),
        (QStringList {"[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
            "word/numbering.xml", "word/_rels/document.xml.rels", "word/header1.xml", "word/footer1.xml",
            "word/settings.xml", "docProps/core.xml"}));
    EXPECT_TRUE(part(package, QStringLiteral("word/settings.xml")).contains(u"<w:displayBackgroundShape/>"));
    EXPECT_TRUE(part(package, QStringLiteral("[Content_Types].xml")).contains(u"PartName=\"/word/settings.xml\""));
    // The new part needs both a content type and a relationship. Its relationship comes after the
    // four fixed ones and before the links, whose own numbering still starts at link1.
    const QString relationships = part(package, QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_EQ(attributeValues(relationships, QStringLiteral("Relationship"), QStringLiteral("Id")),
        (QStringList {"styles", "numbering", "header", "footer", "settings", "link1"}));
}

TEST(DOCXWriter, PageSetupConversions)
{
    // Centimetres become twips as cm / 2.54 * 1440, rounded: 2.5 gives 1417.3 and so 1417, and
    // 1.905 gives 1080. A margin that is not a number falls back to 1440, and the upper limit of 8
    // cm gives 4535.
    struct Case { double top; QString twips; };
    // A margin past the template range is written at its end, 8 cm.
    for (const Case &c : {Case {2.54, "1440"}, Case {2.5, "1417"}, Case {1.905, "1080"}, Case {NAN, "1440"},
             Case {1e300, "4535"}}) {
        ExportTemplateStyle style = ExportTemplateStyle::standard();
        style.margins.top = c.top;
        const QString document = part(docx(QStringLiteral("x"), style), QStringLiteral("word/document.xml"));
        EXPECT_EQ(attributeValues(document, QStringLiteral("w:pgMar"), QStringLiteral("w:top")), QStringList {c.twips}) << c.top;
    }
    // The page is A4: 210 mm is 11905.5 twips and 297 mm is 16837.8, rounded to 11906 and 16838.
    const QString standard = part(docx(QStringLiteral("x")), QStringLiteral("word/document.xml"));
    EXPECT_TRUE(standard.contains(u"<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:right=\"1803\" "
                                  u"w:bottom=\"1440\" w:left=\"1803\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/>"));
    EXPECT_TRUE(standard.contains(u"<w:background w:color=\"FFFFFF\"/>"));

    // A solid colour loses its leading # and is written in capitals. For the kinds image and none
    // the page is white, even though a colour is stored with them.
    struct Background { PageBackground background; QString color; };
    for (const Background &b : {Background {PageBackground(PageBackground::Kind::solid, QStringLiteral("#ffeedd")), "FFEEDD"},
             Background {PageBackground(PageBackground::Kind::image, QStringLiteral("112233"), QByteArray("png")), "FFFFFF"},
             Background {PageBackground(PageBackground::Kind::none, QStringLiteral("112233")), "FFFFFF"}}) {
        ExportTemplateStyle style = ExportTemplateStyle::standard();
        style.background = b.background;
        EXPECT_EQ(attributeValues(part(docx(QStringLiteral("x"), style), QStringLiteral("word/document.xml")),
                      QStringLiteral("w:background"), QStringLiteral("w:color")),
            QStringList {b.color});
    }
}

TEST(DOCXWriter, StylesComeFromTheTemplate)
{
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    style.body.size = 12;
    style.body.firstLineIndent = 2;
    style.body.lineSpacing = 1.5;
    style.body.beforeSpacing = 3.5;
    style.body.afterSpacing = 6;
    style.body.alignment = TemplateAlignment::justified;
    // Empty body fonts make the document defaults fall back: the western name to the font passed
    // to the writer, the Chinese one to PingFang SC.
    style.body.westernFont.clear();
    style.body.chineseFont.clear();
    style.title.westernFont.clear();
    style.title.chineseFont.clear();
    style.headings[0].colorHex = QStringLiteral("A1B2C3");
    style.headings[0].westernFont.clear();
    style.headings[1].size = 200; // assigned past the constructor: clamped when written
    const QString styles = part(docx(QStringLiteral("x"), style), QStringLiteral("word/styles.xml"));

    // The numbers follow from the settings above: size 12 is 24 half-points, 3.5 and 6 points of
    // spacing are 70 and 120 twips, and line spacing 1.5 is 360 because a single line counts as
    // 240. The first-line indent is in characters, so 2 * 12 points * 20 gives 480.
    EXPECT_TRUE(styles.contains(u"<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Helvetica\" "
                                u"w:hAnsi=\"Helvetica\" w:eastAsia=\"PingFang SC\"/><w:color w:val=\"20262E\"/>"
                                u"<w:sz w:val=\"24\"/><w:lang w:val=\"en-US\" w:eastAsia=\"zh-CN\"/></w:rPr></w:rPrDefault>"
                                u"<w:pPrDefault><w:pPr><w:spacing w:before=\"70\" w:after=\"120\" w:line=\"360\" "
                                u"w:lineRule=\"auto\"/><w:ind w:firstLine=\"480\"/><w:jc w:val=\"both\"/></w:pPr>"))
        << styles.toStdString();
    // The title takes the body's font names as stored, here empty.
    EXPECT_TRUE(styleXML(styles, QStringLiteral("DocumentTitle"))
                    .contains(u"<w:rPr><w:rFonts w:ascii=\"\" w:hAnsi=\"\" w:eastAsia=\"\"/><w:b/><w:color w:val=\"20262E\"/><w:sz w:val=\"44\"/></w:rPr>"));
    // An emptied western font stays empty in a heading, with no fallback as in the document
    // defaults, while the untouched Chinese name is kept. The outline level counts from zero, so
    // Heading1 has level 0.
    EXPECT_EQ(styleXML(styles, QStringLiteral("Heading1")),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/><w:pPr><w:keepNext/>"
                       "<w:spacing w:before=\"20\" w:after=\"10\"/><w:jc w:val=\"left\"/><w:outlineLvl w:val=\"0\"/>"
                       "</w:pPr><w:rPr><w:rFonts w:ascii=\"\" w:hAnsi=\"\" w:eastAsia=\"PingFang SC\"/><w:b/>"
                       "<w:color w:val=\"A1B2C3\"/><w:sz w:val=\"36\"/></w:rPr></w:style>"));
    // The assigned 200 points come out as 144 half-points, the limit of 72 points.
    EXPECT_TRUE(styleXML(styles, QStringLiteral("Heading2")).contains(u"<w:sz w:val=\"144\"/>"));
    // Heading5 sets no font, size or spacing of its own. It inherits them from Normal and adds
    // just the outline level and the rule that keeps it with the next paragraph.
    EXPECT_EQ(styleXML(styles, QStringLiteral("Heading5")),
        QStringLiteral("<w:style w:type=\"paragraph\" w:styleId=\"Heading5\"><w:name w:val=\"heading 5\"/>"
                       "<w:basedOn w:val=\"Normal\"/><w:pPr><w:keepNext/><w:outlineLvl w:val=\"4\"/></w:pPr></w:style>"));
    EXPECT_FALSE(styleXML(styles, QStringLiteral("Code")).isEmpty());
    // The complete list in its written order: a style added to or dropped from the writer has to
    // be changed here too.
    EXPECT_EQ(attributeValues(styles, QStringLiteral("w:style"), QStringLiteral("w:styleId")),
        (QStringList {"Normal", "DocumentTitle", "Heading1", "Heading2", "Heading3", "Heading4", "Heading5", "Heading6", "Code"}));
}

TEST(DOCXWriter, HeaderFooterAndCoreProperties)
{
    // The place of the page number also decides the footer's alignment. Without a page number the
    // footer is centred.
    struct Case { TemplateHeaderFooter::PageNumber number; QString alignment; bool field; };
    for (const Case &c : {Case {TemplateHeaderFooter::PageNumber::none, "center", false},
             Case {TemplateHeaderFooter::PageNumber::left, "left", true},
             Case {TemplateHeaderFooter::PageNumber::right, "right", true}}) {
        ExportTemplateStyle style = ExportTemplateStyle::standard();
        style.headerFooter = TemplateHeaderFooter(QStringLiteral("Head <1>"), QStringLiteral("Foot & co"), c.number,
            QStringLiteral("PingFang SC"), 9);
        const QByteArray package = docx(QStringLiteral("x"), style);
        const QString footer = part(package, QStringLiteral("word/footer1.xml"));
        // The footer text is followed by a space inside its own run, which sets it off from the
        // page number. The space is there in the case without a number as well.
        EXPECT_TRUE(footer.contains(QStringLiteral("<w:jc w:val=\"") + c.alignment
            + QStringLiteral("\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Foot &amp; co </w:t></w:r>")));
        EXPECT_EQ(footer.contains(u"<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>"), c.field);
        EXPECT_TRUE(part(package, QStringLiteral("word/header1.xml"))
                        .contains(u"<w:jc w:val=\"center\"/></w:pPr><w:r><w:t xml:space=\"preserve\">Head &lt;1&gt;</w:t>"));
    }
    // A text of 100 characters: three that need escaping and 97 letters. The title keeps 60 of
    // them, 3 + 57, so the cut is made before escaping, when the first three have not yet grown
    // into 13 characters.
    const QString hundred = QStringLiteral("<&>") + QString(97, QLatin1Char('a'));
    const QString core = part(docx(MarkdownDocument::fromBlocks({DocumentBlock::paragraph({run(hundred)})})),
        QStringLiteral("docProps/core.xml"));
    EXPECT_TRUE(core.contains(QStringLiteral("<dc:creator>Vastel</dc:creator><dc:title>&lt;&amp;&gt;")
        + QString(57, QLatin1Char('a')) + QStringLiteral("</dc:title>")));
}

// Font names, header and footer texts and colours come from templates a person edits or
// a Word file brings: whatever they hold, every part stays well-formed XML and the
// names and texts read back as they were (control characters dropped).
TEST(DOCXWriter, TemplateTextsFontNamesAndColoursCannotBreakTheXML)
{
    // Closes the attribute, opens an element and contains a ready-made entity. That entity must
    // read back as the five characters typed, not as a single ampersand, which shows that existing
    // entities are escaped again.
    const QString font = QStringLiteral("Evil\" w:b=\"1\"/><w:i/>&amp;<x>");
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    for (TemplateTextStyle *text : {&style.body, &style.title, &style.headings[0]}) {
        text->westernFont = font;
        text->chineseFont = font;
        text->colorHex = QStringLiteral("\"/><w:vanish/><x a=\""); // assigned past the constructor
    }
    // Built with a valid colour and then overwritten, so that the bad value reaches the writer
    // itself and is not dealt with by the constructor.
    style.background = PageBackground(PageBackground::Kind::solid, QStringLiteral("FFFFFF"));
    style.background.colorHex = QStringLiteral("\"/></w:document>");
    // The hex escape ends at the < because that is not a hex digit. A following letter from a to
    // f, or a digit, would be read as part of the escape and change the character.
    style.headerFooter = TemplateHeaderFooter(QStringLiteral("</w:t></w:r><w:r><w:t>head & \x01<tail>"),
        QStringLiteral("]]><!-- foot \"q\" 'a' -->"), TemplateHeaderFooter::PageNumber::center, font, 10);
    const QByteArray package = docx(QStringLiteral("# Title\n\ntext"), style);
    // The settings part can be expected here because the background is solid. An unknown part
    // would be empty and stop the test at the next check.
    for (const char *name : {"word/document.xml", "word/styles.xml", "word/header1.xml", "word/footer1.xml",
             "word/settings.xml"}) {
        const QString xml = part(package, QString::fromLatin1(name));
        ASSERT_FALSE(xml.isEmpty()) << name;
        QXmlStreamReader reader(xml);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << name << ": " << reader.errorString().toStdString();
    }
    const QString styles = part(package, QStringLiteral("word/styles.xml"));
    // The first w:rFonts in the part is the one in the document defaults. Comparing the decoded
    // value with the input shows that nothing was lost or added by the escaping.
    EXPECT_EQ(attributeValues(styles, QStringLiteral("w:rFonts"), QStringLiteral("w:ascii")).value(0), font);
    EXPECT_EQ(attributeValues(styles, QStringLiteral("w:color"), QStringLiteral("w:val")).value(0),
        QStringLiteral("20262E")); // the fallback of a colour that is none
    EXPECT_FALSE(styles.contains(u"<w:vanish/>"));
    // The page colour has a fallback of its own: a value that is no colour is written as white.
    EXPECT_EQ(attributeValues(part(package, QStringLiteral("word/document.xml")), QStringLiteral("w:background"),
                  QStringLiteral("w:color")),
        QStringList {QStringLiteral("FFFFFF")});
    // Joins the character data of the whole part. The comparison thus also shows that the tags
    // inside the header text stayed text and that the part holds no other text.
    QXmlStreamReader header(part(package, QStringLiteral("word/header1.xml")));
    QString headerText;
    while (!header.atEnd()) {
        if (header.readNext() == QXmlStreamReader::Characters)
            headerText += header.text();
    }
    EXPECT_EQ(headerText, QStringLiteral("</w:t></w:r><w:r><w:t>head & <tail>"));
}

TEST(DOCXWriter, LinksBecomeOneRelationshipEach)
{
    const QByteArray none = docx(QStringLiteral("plain"));
    const QString noLinks = part(none, QStringLiteral("word/_rels/document.xml.rels"));
    // The four fixed relationships are there without any link. The checks below skip them with
    // mid(4).
    EXPECT_EQ(attributeValues(noLinks, QStringLiteral("Relationship"), QStringLiteral("Target")),
        (QStringList {"styles.xml", "numbering.xml", "header1.xml", "footer1.xml"}));

    // The first two links share an address on purpose: they still get a relationship each, with no
    // merging of equal targets.
    const QByteArray linked = docx(QStringLiteral("[a](https://x.example/?a=1&b=2) [b](https://x.example/?a=1&b=2) [c](mailto:c@example.com)"));
    const QString relationships = part(linked, QStringLiteral("word/_rels/document.xml.rels"));
    EXPECT_EQ(attributeValues(relationships, QStringLiteral("Relationship"), QStringLiteral("Id")),
        (QStringList {"styles", "numbering", "header", "footer", "link1", "link2", "link3"}));
    EXPECT_EQ(attributeValues(relationships, QStringLiteral("Relationship"), QStringLiteral("Target")).mid(4),
        (QStringList {"https://x.example/?a=1&b=2", "https://x.example/?a=1&b=2", "mailto:c@example.com"}));
    // The fixed relationships are internal, while a link needs the External mode because its
    // target lies outside the package.
    EXPECT_EQ(attributeValues(relationships, QStringLiteral("Relationship"), QStringLiteral("TargetMode")).mid(4),
        (QStringList {"External", "External", "External"}));
    // The ids in the body must be the same as in the relationships part, in the same order. A
    // mismatch would leave a link pointing to the wrong address or to none.
    EXPECT_EQ(attributeValues(body(linked), QStringLiteral("w:hyperlink"), QStringLiteral("r:id")),
        (QStringList {"link1", "link2", "link3"}));
    EXPECT_TRUE(body(linked).contains(u"<w:hyperlink r:id=\"link1\"><w:r><w:rPr><w:color w:val=\"247B8A\"/><w:u w:val=\"single\"/></w:rPr>"));
}

TEST(DOCXWriter, ParagraphsHeadingsRunsAndCode)
{
    // The heading that opens the document is written as DocumentTitle although its level is 2; the
    // next one of the same level becomes Heading2. The empty paragraph and the empty run are there
    // to show that both are kept in the output.
    const QList<DocumentBlock> blocks {
        DocumentBlock::heading(2, {run(QStringLiteral("Doc"))}),
        DocumentBlock::heading(2, {run(QStringLiteral("Two"))}),
        DocumentBlock::paragraph({}),
        DocumentBlock::paragraph({run(QStringLiteral("a\tb\nc")), run(QString())}),
        DocumentBlock::code(QStringLiteral("x\n\ny\n"), QStringLiteral("html")),
        DocumentBlock::quote({DocumentBlock::quote({DocumentBlock::paragraph({run(QStringLiteral("deep"))})})}),
    };
    const QString xml = body(docx(MarkdownDocument::fromBlocks(blocks)));
    const QString expected = QStringLiteral(
        "<w:p><w:pPr><w:pStyle w:val=\"DocumentTitle\"/></w:pPr><w:r><w:rPr/><w:t xml:space=\"preserve\">Doc</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:rPr/><w:t xml:space=\"preserve\">Two</w:t></w:r></w:p>"
        "<w:p><w:pPr/></w:p>"
        "<w:p><w:pPr/><w:r><w:rPr/><w:t xml:space=\"preserve\">a</w:t><w:tab/><w:t xml:space=\"preserve\">b</w:t><w:br/>"
        "<w:t xml:space=\"preserve\">c</w:t></w:r><w:r><w:rPr/><w:t xml:space=\"preserve\"/></w:r></w:p>");
    // Code runs name their font and size directly, on top of the Code paragraph style; 20
    // half-points are 10 points.
    const QString codeRun = QStringLiteral("<w:rPr><w:rFonts w:ascii=\"Menlo\" w:hAnsi=\"Menlo\"/><w:sz w:val=\"20\"/></w:rPr>");
    // Code is written as one paragraph per line. The sample gives x, an empty line and y; the line
    // break at the end adds no fourth paragraph.
    const QString code = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Code\"/></w:pPr><w:r>") + codeRun
        + QStringLiteral("<w:t xml:space=\"preserve\">x</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Code\"/></w:pPr><w:r>")
        + codeRun + QStringLiteral("<w:t xml:space=\"preserve\"/></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"Code\"/></w:pPr><w:r>")
        + codeRun + QStringLiteral("<w:t xml:space=\"preserve\">y</w:t></w:r></w:p>");
    // Quotes add 420 twips of indent per level, so two nested ones give 840.
    const QString quote = QStringLiteral("<w:p><w:pPr><w:ind w:left=\"840\"/></w:pPr><w:r><w:rPr/><w:t xml:space=\"preserve\">deep</w:t></w:r></w:p>");
    EXPECT_EQ(xml, expected + code + quote);

    // Run properties, and characters XML cannot carry dropped.
    const QString styled = body(docx(MarkdownDocument::fromBlocks({DocumentBlock::paragraph({run(QStringLiteral("b"), true),
        run(QStringLiteral("s\x01<"), false, true, true)})})));
    EXPECT_TRUE(styled.contains(u"<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">b</w:t></w:r>"
                                u"<w:r><w:rPr><w:i/><w:strike/></w:rPr><w:t xml:space=\"preserve\">s&lt;</w:t></w:r>"));
}

TEST(DOCXWriter, ListsAndTheirNumbering)
{
    // Three lists come out of this: the ordered one starting at 3, the bullets inside its second
    // item, and the task list.
    const QByteArray package = docx(QStringLiteral("3. three\n4. four\n   - inner\n\n     second paragraph\n\n"
                                                   "- [x] done\n- [ ] open\n"));
    const QString xml = body(package);
    // Just three paragraphs carry a number: the two ordered items and the inner bullet. The second
    // paragraph of the inner item and the task items have none.
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:numId"), QStringLiteral("w:val")), (QStringList {"1", "1", "2"}));
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:ilvl"), QStringLiteral("w:val")), (QStringList {"0", "0", "1"}));
    // The inner item's second paragraph sits one level deeper, without a number.
    EXPECT_TRUE(xml.contains(u"<w:p><w:pPr><w:ind w:left=\"840\"/></w:pPr><w:r><w:rPr/><w:t xml:space=\"preserve\">second paragraph</w:t>"));
    // Task items are set with an indent and a hanging first line, and the box is a run of its own
    // before the text.
    EXPECT_TRUE(xml.contains(u"<w:p><w:pPr><w:ind w:left=\"420\" w:hanging=\"240\"/></w:pPr><w:r><w:rPr/>"
                             u"<w:t xml:space=\"preserve\">☑ </w:t></w:r><w:r><w:rPr/><w:t xml:space=\"preserve\">done</w:t>"));
    EXPECT_TRUE(xml.contains(u"<w:t xml:space=\"preserve\">☐ </w:t>"));

    const QString numbering = part(package, QStringLiteral("word/numbering.xml"));
    // A list gets its own definition and instance in document order. The task list has them too,
    // as number 3, although its items do not refer to it.
    EXPECT_EQ(attributeValues(numbering, QStringLiteral("w:abstractNum"), QStringLiteral("w:abstractNumId")),
        (QStringList {"1", "2", "3"}));
    EXPECT_EQ(attributeValues(numbering, QStringLiteral("w:num"), QStringLiteral("w:numId")), (QStringList {"1", "2", "3"}));
    const QStringList starts = attributeValues(numbering, QStringLiteral("w:start"), QStringLiteral("w:val"));
    // A definition has nine levels, so the first nine entries belong to the ordered list and the
    // next nine to the bullets. The start value is repeated on every level of its list.
    EXPECT_EQ(starts.mid(0, 9), QStringList(9, QStringLiteral("3")));
    EXPECT_EQ(starts.mid(9, 9), QStringList(9, QStringLiteral("1")));
    const QStringList texts = attributeValues(numbering, QStringLiteral("w:lvlText"), QStringLiteral("w:val"));
    EXPECT_EQ(texts.mid(0, 9), (QStringList {"%1.", "%2.", "%3.", "%4.", "%5.", "%6.", "%7.", "%8.", "%9."}));
    EXPECT_EQ(texts.mid(9, 9), QStringList(9, QStringLiteral("•")));
    // Level 2 is the third one, so its indent is 3 * 420 = 1260 twips, and its text counts from
    // one as %3.
    EXPECT_TRUE(numbering.contains(u"<w:lvl w:ilvl=\"2\"><w:start w:val=\"3\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%3.\"/>"
                                   u"<w:lvlJc w:val=\"left\"/><w:pPr><w:tabs><w:tab w:val=\"num\" w:pos=\"1260\"/></w:tabs>"
                                   u"<w:ind w:left=\"1260\" w:hanging=\"240\"/></w:pPr></w:lvl>"));

    // Ten nested lists: the deepest still uses level 8.
    DocumentBlock nested = DocumentBlock::list(std::nullopt, {ListEntry {{DocumentBlock::paragraph({run(QStringLiteral("leaf"))})}, std::nullopt}});
    // Nine wraps around the first list make ten. Levels run from 0 to 8 in a definition, so the
    // tenth list has to share level 8 with the ninth; a level of 9 would have no definition.
    for (int i = 0; i < 9; ++i)
        nested = DocumentBlock::list(std::nullopt, {ListEntry {{DocumentBlock::paragraph({run(QStringLiteral("l"))}), nested}, std::nullopt}});
    const QStringList levels = attributeValues(body(docx(MarkdownDocument::fromBlocks({nested}))), QStringLiteral("w:ilvl"), QStringLiteral("w:val"));
    EXPECT_EQ(levels, (QStringList {"0", "1", "2", "3", "4", "5", "6", "7", "8", "8"}));
}

TEST(DOCXWriter, TablesFollowTheTableStyle)
{
    // The second row has one cell and the alignments cover two columns of three. The row is filled
    // up to the width of the header, and the third column falls back to left.
    const DocumentBlock table = DocumentBlock::table(
        {{{run(QStringLiteral("a"))}, {run(QStringLiteral("b"))}, {run(QStringLiteral("c"))}}, {{run(QStringLiteral("1"))}}},
        {QStringLiteral("center"), QStringLiteral("right")});
    ExportTemplateStyle style = ExportTemplateStyle::standard();
    // The cell padding is read from the template style and not from the table style passed beside
    // it: 4.5 points are 90 twips.
    style.table.cellPadding = 4.5;
    const QString xml = body(docx(MarkdownDocument::fromBlocks({DocumentBlock::paragraph({run(QStringLiteral("p"))}), table}), style,
        TableStyle(true, TableStyle::Weight::thick, QStringLiteral("#aa0011"), true, true, false)));
    // The columns share the width equally: 9072 twips over three columns is 3024.
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:gridCol"), QStringLiteral("w:w")), QStringList(3, QStringLiteral("3024")));
    // The attribute name is empty because just the number of elements matters: two rows of three
    // cells.
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:tc"), QString()).size(), 6);
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:jc"), QStringLiteral("w:val")),
        (QStringList {"center", "right", "left", "center", "right", "left"}));
    EXPECT_TRUE(xml.contains(u"<w:tblBorders><w:top w:val=\"single\" w:sz=\"12\" w:color=\"AA0011\"/>"));
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:tblCellMar"), QString()).size(), 1);
    // The table borders also have a w:left element, which has no w:w and so gives an empty entry.
    // The last entry is the one from the cell margins.
    EXPECT_EQ(attributeValues(xml, QStringLiteral("w:left"), QStringLiteral("w:w")).last(), "90");
    EXPECT_EQ(xml.count(u"<w:tblHeader/>"), 1);
    // Shading and bold are counted as three, one for each header cell, so they must not spread to
    // the second row.
    EXPECT_EQ(xml.count(u"w:fill=\"EEF3F3\""), 3);
    EXPECT_EQ(xml.count(u"<w:b/>"), 3);
    // An empty paragraph follows the table. Word would otherwise join two tables that directly
    // follow each other.
    EXPECT_TRUE(xml.endsWith(u"</w:tbl><w:p/>"));

    const QString plain = body(docx(MarkdownDocument::fromBlocks({table}), style,
        TableStyle(false, TableStyle::Weight::thin, QStringLiteral("404040"), false, false, false)));
    // With borders off, the four outer sides and the two inner directions are written as nil
    // instead of being left out.
    EXPECT_EQ(plain.count(u"w:val=\"nil\""), 6);
    EXPECT_EQ(plain.count(u"EEF3F3"), 0);
    EXPECT_EQ(plain.count(u"<w:b/>"), 0);
    // The first row stays marked as a header row even when its shading and bold are turned off.
    EXPECT_EQ(plain.count(u"<w:tblHeader/>"), 1);
}

TEST(DOCXWriter, DeepNestingIsWrittenWithoutExhaustingTheStack)
{
    DocumentBlock deep = DocumentBlock::paragraph({run(QStringLiteral("bottom"))});
    // Alternates lists for even steps and quotes for odd ones, 2500 of each, so both ways of
    // nesting are stretched. Copying, writing and destroying the blocks all have to cope with this
    // depth, and running out of stack would end the whole test program, not just fail this test.
    for (int i = 0; i < 5000; ++i)
        deep = i % 2 ? DocumentBlock::quote({deep}) : DocumentBlock::list(std::nullopt, {ListEntry {{deep}, std::nullopt}});
    // The body is cut out by text search and not parsed, so the check itself does not depend on
    // the depth.
    const QString xml = body(docx(MarkdownDocument::fromBlocks({deep})));
    EXPECT_TRUE(xml.contains(u">bottom</w:t>"));
}
